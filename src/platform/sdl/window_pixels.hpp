// The window's pixels where the host writes them itself (window_blit.hpp): the surface it writes
// and the sending of the rectangles it changed to the display. On a desktop that is SDL's window
// surface. In a browser SDL's window surface has the canvas's size in CSS pixels, a quarter of
// the canvas's own pixels on a screen of two device pixels to one, and SDL puts the whole of it
// into the canvas whatever rectangles it is given; there the browser host keeps a surface of the
// canvas's size in device pixels and puts only the rectangles into the canvas. Internal to the
// SDL host.
#pragma once

#include <SDL.h>

namespace heartfill::sdl {

class WindowPixels {
 public:
  WindowPixels() = default;
  ~WindowPixels();
  WindowPixels(const WindowPixels&) = delete;
  WindowPixels& operator=(const WindowPixels&) = delete;

  // The surface to write for `window`, of its size in pixels: a new one (a new address) when
  // that size changed since the last call; nullptr when none can be had.
  SDL_Surface* surface(SDL_Window* window);
  // Sends the rectangles of the surface last given to the display.
  void send(SDL_Window* window, const SDL_Rect* rects, int count);

 private:
  SDL_Surface* own_ = nullptr;  // the browser's surface of the canvas's pixels
};

}  // namespace heartfill::sdl
