// The window's pixels where the host draws the window itself (window_output.hpp): how a frame's
// changed areas of the rendering surface reach the display. On a desktop they are scaled into
// SDL's window surface (window_blit.hpp) and only those rectangles are sent. In a browser SDL's
// window surface has the canvas's size in CSS pixels, a quarter of the canvas's own pixels on a
// screen of two device pixels to one, and SDL puts the whole of it into the canvas whatever
// rectangles it is given; there the browser host puts the changed areas, unscaled, into a canvas
// of the surface's size and lets the browser's own drawing scale them into the page's canvas.
// Internal to the SDL host.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/window_blit.hpp"

namespace heartfill::sdl {

class WindowPixels {
 public:
  // Whether the host can show frames in `window` this way.
  static bool writable(SDL_Window* window);

  // The window, just opened and writable(), shown black (desktop; in a browser nothing). The
  // first time a window's pixels are written and sent costs their every page, on both sides:
  // the program's (some 3 ms for a phone-sized window) and the display server's, which the
  // program waits for (some 4 ms under Xvfb, where a later whole window takes 0.5). Paid here,
  // as the window opens, rather than by the first frame; and the window shows the start-up
  // screen's black rather than what lay under it until then.
  void open(SDL_Window* window);

  // Shows the areas of `surface` (its pixels) that a frame drew again, or the whole of it when
  // `whole`, the window's size changed or it is the first frame shown, at the fit of the surface
  // into the window's pixels, bars around it black. The number of window pixels sent.
  std::uint64_t show(SDL_Window* window, SDL_Surface* surface, const std::vector<SDL_Rect>& areas,
                     bool whole);
  // The window's pixels as the host last wrote them (desktop), for tests; nullptr before, and
  // where the display keeps them itself (a browser).
  SDL_Surface* shown() const { return shown_; }
  // The window is gone: the next frame is shown whole.
  void forget() { shown_ = nullptr, w_ = h_ = surface_w_ = surface_h_ = 0; }

 private:
  WindowBlit blitter_;
  SDL_Surface* shown_ = nullptr;
  int w_ = 0, h_ = 0;                   // the window's pixels last shown in (browser)
  int surface_w_ = 0, surface_h_ = 0;   // and the surface's size then
  std::vector<std::uint32_t> staging_;  // a band of an area, reordered for the page (browser)
};

}  // namespace heartfill::sdl
