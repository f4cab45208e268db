/*
 * Fetches SDL's window surface anew on each call, has the blitter scale the changed areas into it,
 * and sends SDL just the rectangles the blitter wrote.
 */
#include "platform/sdl/window_pixels.hpp"

#include "platform/surface_fit.hpp"

namespace heartfill::sdl {

bool WindowPixels::writable(SDL_Window* window) {
  return WindowBlit::writes(SDL_GetWindowSurface(window));
}

void WindowPixels::open(SDL_Window* window) {
  SDL_Surface* shown = SDL_GetWindowSurface(window);
  if (!shown) return;
  SDL_FillRect(shown, nullptr, SDL_MapRGB(shown->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window);
}

std::uint64_t WindowPixels::show(SDL_Window* window, SDL_Surface* surface,
                                 const std::vector<SDL_Rect>& areas, bool whole) {
  SDL_Surface* shown = SDL_GetWindowSurface(window);
  if (!shown || !surface || !WindowBlit::writes(shown)) return 0;
  const SurfaceFit fit =
      fit_surface(Size{static_cast<double>(shown->w), static_cast<double>(shown->h)},
                  Size{static_cast<double>(surface->w), static_cast<double>(surface->h)});
  // A surface pointer other than the last one written forces a whole blit, since this frame's
  // areas alone would not fill it; after forget() the pointer is null, which has the same effect.
  const std::vector<SDL_Rect> rects =
      blitter_.show(surface, shown, fit, areas, whole || shown != shown_);
  shown_ = shown;
  std::uint64_t sent = 0;
  for (const SDL_Rect& r : rects)
    sent += static_cast<std::uint64_t>(r.w) * static_cast<std::uint64_t>(r.h);
  if (!rects.empty())
    SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
  return sent;
}

}  // namespace heartfill::sdl
