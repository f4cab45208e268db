#include "platform/sdl/window_pixels.hpp"

namespace heartfill::sdl {

WindowPixels::~WindowPixels() = default;

SDL_Surface* WindowPixels::surface(SDL_Window* window) {
  return SDL_GetWindowSurface(window);
}

void WindowPixels::send(SDL_Window* window, const SDL_Rect* rects, int count) {
  SDL_UpdateWindowSurfaceRects(window, rects, count);
}

}  // namespace heartfill::sdl
