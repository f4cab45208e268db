// Window output: the app's window on a desktop, opened at the display's shape, the choice of
// how frames reach it, and their showing. SDL's renderer draws on a target texture that is scaled
// into the window; where SDL would draw in software (its software renderer, or a GL one that
// rasterises on the CPU, as a virtual display has), the host draws on a surface of its own instead
// and sends the window only what changed (window_blit.hpp).
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdl/window_pixels.hpp"
#include "platform/types.hpp"

namespace heartfill::sdl {

// The app's window and how it shows frames. The renderer open_window makes is the host's to
// keep (off-screen there is a renderer and no window).
class AppWindow {
 public:
  AppWindow() = default;
  ~AppWindow();
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  // Closes the window (before SDL's video stops); the destructor does too.
  void close();
  SDL_Window* window() const { return window_; }
  // The host writes the window's pixels itself (WindowBlit): its renderer draws on a surface.
  bool blit() const { return blit_; }

  // Opens the window (SDL's video started) for `display` (--display; none: a phone-shaped window
  // that stands for the display), sets `reported` to the display size the host reports and
  // `renderer` to the window's renderer (none when blit). False, with the reason, when there is
  // no display to open it on or it cannot be drawn in.
  bool open(const std::optional<Size>& display, Size& reported, SDL_Renderer*& renderer,
            std::string& error);

  // Blit: the window, just opened, shown black, its pixels' first use paid for
  // (WindowPixels::open). Nothing otherwise.
  void show_black();

  // A point of the real window (in window points) as a pixel of the reported window
  // (`display`): out of the real window's fit of the rendering surface (`surface` pixels), into
  // the reported window's. `renderer` is the window's when not blit.
  void to_reported(double x, double y, SDL_Renderer* renderer, Size display, Size surface,
                   double& ax, double& ay) const;
  // Blit: the areas of `surface` the frame drew again, scaled into the window and sent (the
  // whole surface when `whole` or the window's surface is new).
  void show_changed(SDL_Surface* surface, const std::vector<SDL_Rect>& areas, bool whole);
  // Not blit: the rendering surface `target` (w x h) scaled into the window, bars around, and
  // shown.
  void present_target(SDL_Renderer* renderer, SDL_Texture* target, int w, int h);

  // The window's surface last written (blit), for tests; nullptr before.
  SDL_Surface* shown() const { return pixels_.shown(); }
  // Window pixels sent to the display by the host itself.
  std::uint64_t pixels_sent() const { return pixels_sent_; }

 private:
  // The real window's size in pixels.
  void output_size(SDL_Renderer* renderer, int& w, int& h) const;

  SDL_Window* window_ = nullptr;
  WindowPixels pixels_;  // blit: what the window shows
  bool blit_ = false;
  std::uint64_t pixels_sent_ = 0;
};

}  // namespace heartfill::sdl
