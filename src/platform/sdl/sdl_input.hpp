// The SDL host's input: SDL's events, read once a frame. The mouse's left button and the first
// finger down are the one touch, Escape and the back key are the back key, S and R are
// themselves; pointer places come in pixels of the reported window, and every event goes into
// the host's one input path. The window's own events say what else the host must do: end, or
// show the next frame even if it equals the last.
#pragma once

#include <SDL.h>

#include <functional>

#include "platform/input_event.hpp"
#include "platform/types.hpp"

namespace heartfill::sdl {

class SdlInput {
 public:
  // Where pointer input lands.
  struct Window {
    // A point of the real window (in window points) as a pixel of the reported window.
    std::function<void(double x, double y, double& ax, double& ay)> to_app;
    // The real window's size in points: finger places are fractions of it.
    std::function<void(int& w, int& h)> size;
  };
  // What the events asked of the host besides input.
  struct Asked {
    bool end = false;     // the window was closed, or the app asked to quit
    bool redraw = false;  // the window's contents may be gone or need a new scale
  };

  // Reads every waiting event; input goes to `route`.
  Asked poll(const Window& window, const std::function<void(const InputEvent&)>& route);

 private:
  // The first finger, followed until it lifts.
  bool finger_active_ = false;
  SDL_FingerID finger_ = 0;
};

}  // namespace heartfill::sdl
