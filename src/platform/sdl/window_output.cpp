#include "platform/sdl/window_output.hpp"

#include <string_view>

#include "platform/sdl/page_gl.hpp"
#include "platform/sdl/window_shape.hpp"
#include "platform/surface_fit.hpp"

namespace heartfill::sdl {

namespace {

constexpr const char* window_title = "Heartfill";

// Whether the renderer is SDL's GL renderer on a GL that rasterises on the CPU (Mesa's
// llvmpipe and softpipe, as a virtual X display has), asked of the renderer's current context.
bool gl_on_cpu(const SDL_RendererInfo& info) {
  if (std::string_view(info.name).rfind("opengl", 0) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int gl_renderer = 0x1F01;
  const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const auto* name = get ? reinterpret_cast<const char*>(get(gl_renderer)) : nullptr;
  if (!name) return false;
  const std::string_view n(name);
  return n.find("llvmpipe") != n.npos || n.find("softpipe") != n.npos;
}

}  // namespace

AppWindow::~AppWindow() {
  close();
}

void AppWindow::close() {
  if (window_) SDL_DestroyWindow(window_);
  window_ = nullptr;
  pixels_.forget();
}

bool AppWindow::open(const std::optional<Size>& display, Size& reported, SDL_Renderer*& renderer,
                     std::string& error) {
  // With no display SDL falls back to video drivers that show nothing; a window there would run
  // unseen and never end.
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string name = driver ? driver : "";
  if (name.empty() || name == "offscreen" || name == "dummy" || name == "evdev") {
    error = "no display to open a window on (SDL found only the '" + name +
            "' video driver); run with --offscreen to run without a window";
    return false;
  }
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
    error = std::string("no display to open a window on (") + SDL_GetError() +
            "); run with --offscreen to run without a window";
    return false;
  }
  SDL_Rect usable{0, 0, mode.w, mode.h};
  SDL_GetDisplayUsableBounds(0, &usable);
  const Size usable_size{static_cast<double>(usable.w), static_cast<double>(usable.h)};
  // Without --display the window is phone-shaped and stands for the display; with it, the
  // window takes the given display's shape. Either way a resized window letterboxes the fit.
  reported = display.value_or(phone_window_size(usable_size));
  const Size window = display ? display_window_size(*display, usable_size) : reported;
  const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  // A window SDL draws in software (below) sends its pixels to the X server itself, rather
  // than through a GL texture of the whole window, which a software GL (a virtual display's)
  // turns into several threads' work a frame. Only X has a way of its own (Wayland's window
  // surface is a GL texture); the environment's setting still wins.
  if (const char* video = SDL_GetCurrentVideoDriver(); video && std::string_view(video) == "x11")
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  const int ww = static_cast<int>(window.w), wh = static_cast<int>(window.h);
  window_ =
      SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww, wh, flags);
  if (!window_) {
    error = std::string("cannot open a window (") + SDL_GetError() +
            "); run with --offscreen to run without a window";
    return false;
  }
  // No vsync: the host's timer paces the loop alone (wait_for_frame), so that a frame that
  // shows nothing new can skip presenting without the loop losing its pace.
  // Where the GL is known to rasterise on the CPU, SDL's software renderer from the start: the
  // host then draws the window itself (below).
  if (!gl_known_on_cpu(window_))
    renderer =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (!renderer) renderer = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return false;
  }
  // SDL's software renderer in a window scales the whole surface into it and sends the whole
  // window to the display every frame (two thirds of a frame's cost); drawn on a surface of
  // ours instead, a frame is sent only where it changed. So is a GL renderer that rasterises
  // on the CPU (a virtual display's): it does the same work on several threads a frame.
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) == 0) {
    const bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (software || gl_on_cpu(info)) {
      // A window's surface and a GL renderer do not go together: the GL one goes first, and
      // comes back if the surface cannot be had.
      if (!software) {
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
      }
      if (WindowPixels::writable(window_)) {
        if (renderer) SDL_DestroyRenderer(renderer);
        renderer = nullptr;
        blit_ = true;
      } else if (!renderer) {
        renderer =
            SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
        if (!renderer) {
          error = std::string("cannot draw in the window: ") + SDL_GetError();
          return false;
        }
      }
    }
  }
  // The events of its opening (its mapping, exposure and focus, each with SDL's round trips to
  // the display) taken in now, into SDL's queue, rather than by the first frame's input.
  SDL_PumpEvents();
  return true;
}

void AppWindow::show_black() {
  if (blit_) pixels_.open(window_);
}

void AppWindow::output_size(SDL_Renderer* renderer, int& w, int& h) const {
  if (blit_) {
    SDL_GetWindowSizeInPixels(window_, &w, &h);
  } else {
    SDL_GetRendererOutputSize(renderer, &w, &h);
  }
}

void AppWindow::to_reported(double x, double y, SDL_Renderer* renderer, Size display, Size surface,
                            double& ax, double& ay) const {
  if (!window_ || (!renderer && !blit_)) {
    ax = x;
    ay = y;
    return;
  }
  int ww = 0, wh = 0, ow = 0, oh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  output_size(renderer, ow, oh);
  const double px = ww > 0 ? x * ow / ww : x;
  const double py = wh > 0 ? y * oh / wh : y;
  const SurfaceFit real =
      fit_surface(Size{static_cast<double>(ow), static_cast<double>(oh)}, surface);
  const SurfaceFit reported = fit_surface(display, surface);
  const double sx = (px - real.x) / real.scale;
  const double sy = (py - real.y) / real.scale;
  ax = reported.x + sx * reported.scale;
  ay = reported.y + sy * reported.scale;
}

void AppWindow::show_changed(SDL_Surface* surface, const std::vector<SDL_Rect>& areas, bool whole) {
  pixels_sent_ += pixels_.show(window_, surface, areas, whole);
}

void AppWindow::present_target(SDL_Renderer* renderer, SDL_Texture* target, int w, int h) {
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_RenderSetClipRect(renderer, nullptr);
  SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
  SDL_RenderClear(renderer);
  int ow = 0, oh = 0;
  output_size(renderer, ow, oh);
  const SurfaceFit fit = fit_surface(Size{static_cast<double>(ow), static_cast<double>(oh)},
                                     Size{static_cast<double>(w), static_cast<double>(h)});
  const SDL_FRect dst{static_cast<float>(fit.x), static_cast<float>(fit.y),
                      static_cast<float>(w * fit.scale), static_cast<float>(h * fit.scale)};
  SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
  SDL_RenderCopyF(renderer, target, nullptr, &dst);
  SDL_RenderPresent(renderer);
}

}  // namespace heartfill::sdl
