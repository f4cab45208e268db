#include "platform/sdl/sdl_input.hpp"

#include <optional>

namespace heartfill::sdl {

namespace {

std::optional<int> app_key(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return key_back;
    case SDLK_s:
      return key_s;
    case SDLK_r:
      return key_r;
    default:
      return std::nullopt;
  }
}

}  // namespace

SdlInput::Asked SdlInput::poll(const Window& window,
                               const std::function<void(const InputEvent&)>& route) {
  Asked asked;
  const auto pointer = [&](InputEvent::Type type, double x, double y) {
    double ax, ay;
    window.to_app(x, y, ax, ay);
    route({type, ax, ay, 0});
  };
  SDL_Event ev;
  while (SDL_PollEvent(&ev)) {
    switch (ev.type) {
      case SDL_QUIT:
        asked.end = true;
        break;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE) asked.end = true;
        // The window's contents may be gone or need a new scale: the next frame is shown
        // even if it equals the last.
        if (ev.window.event == SDL_WINDOWEVENT_EXPOSED ||
            ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
            ev.window.event == SDL_WINDOWEVENT_SHOWN || ev.window.event == SDL_WINDOWEVENT_RESTORED)
          asked.redraw = true;
        break;
      case SDL_RENDER_TARGETS_RESET:
      case SDL_RENDER_DEVICE_RESET:
        asked.redraw = true;
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
          pointer(InputEvent::Type::press, ev.button.x, ev.button.y);
        break;
      case SDL_MOUSEMOTION:
        // A mouse that moves with its button up is no touch.
        if (ev.motion.which != SDL_TOUCH_MOUSEID && (ev.motion.state & SDL_BUTTON_LMASK) != 0)
          pointer(InputEvent::Type::move, ev.motion.x, ev.motion.y);
        break;
      case SDL_MOUSEBUTTONUP:
        if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
          pointer(InputEvent::Type::release, ev.button.x, ev.button.y);
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // The first finger down is the first touch until it lifts; other fingers are not
        // followed. Finger positions are fractions of the window.
        if (ev.type == SDL_FINGERDOWN && !finger_active_) {
          finger_active_ = true;
          finger_ = ev.tfinger.fingerId;
        } else if (!finger_active_ || ev.tfinger.fingerId != finger_) {
          break;
        }
        int ww = 0, wh = 0;
        window.size(ww, wh);
        const auto type = ev.type == SDL_FINGERDOWN ? InputEvent::Type::press
                          : ev.type == SDL_FINGERUP ? InputEvent::Type::release
                                                    : InputEvent::Type::move;
        pointer(type, ev.tfinger.x * ww, ev.tfinger.y * wh);
        if (ev.type == SDL_FINGERUP) finger_active_ = false;
        break;
      }
      case SDL_KEYDOWN: {
        if (ev.key.repeat) break;
        if (const auto code = app_key(ev.key.keysym.sym))
          route({InputEvent::Type::key, 0, 0, *code});
        break;
      }
      default:
        break;
    }
  }
  return asked;
}

}  // namespace heartfill::sdl
