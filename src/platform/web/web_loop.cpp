#include "platform/web/web_loop.hpp"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <memory>

namespace heartfill::web {

namespace {

struct Loop {
  std::function<bool()> frame;
  bool ended = false;
  void run() {
    if (ended) return;
    const double start = emscripten_get_now();
    const bool more = frame();
    EM_ASM({ (window.heartfillFrames = window.heartfillFrames || []).push($0); },
           emscripten_get_now() - start);
    if (!more) {
      ended = true;
      emscripten_cancel_main_loop();
    }
  }
};

void run_loop(void* loop) {
  static_cast<Loop*>(loop)->run();
}

EM_BOOL on_mouse_up(int, const EmscriptenMouseEvent*, void* loop) {
  static_cast<Loop*>(loop)->run();
  return EM_FALSE;
}

EM_BOOL on_touch_end(int, const EmscriptenTouchEvent*, void* loop) {
  static_cast<Loop*>(loop)->run();
  return EM_FALSE;
}

EM_BOOL on_key_up(int, const EmscriptenKeyboardEvent*, void* loop) {
  static_cast<Loop*>(loop)->run();
  return EM_FALSE;
}

}  // namespace

void run_frames(std::function<bool()> frame) {
  // Lives as long as the page: the loop never returns to main's caller.
  auto* loop = new Loop{std::move(frame)};
  // On the window, so that they run after SDL's own listeners on the canvas and the document.
  emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, loop, EM_FALSE, on_mouse_up);
  emscripten_set_touchend_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, loop, EM_FALSE, on_touch_end);
  emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, loop, EM_FALSE, on_key_up);
  // 0: the page's animation frames; true: main does not return (its locals stay).
  emscripten_set_main_loop_arg(run_loop, loop, 0, true);
}

struct AppShown {
  std::function<std::string()> state;
  std::function<std::string(const std::string&)> keys;
  std::string last;  // what heartfill_state or heartfill_keys returned last
};

void show_app(std::function<std::string()> state,
              std::function<std::string(const std::string& text)> keys) {
  // Lives as long as the page; the page keeps its address to hand back.
  auto* shown = new AppShown{std::move(state), std::move(keys), {}};
  EM_ASM({ Module.hfAppShown = $0; }, shown);
}

void set_exit_status(int status) {
  EM_ASM({ window.heartfillExit = $0; }, status);
}

void mark(const char* name) {
  EM_ASM(
      {
        const marks = (window.heartfillMarks = window.heartfillMarks || {});
        const name = UTF8ToString($0);
        if (!(name in marks)) {
          marks[name] = performance.now();
          marks[name + "Frame"] = (window.heartfillFrames || []).length;
        }
      },
      name);
}

Size viewport_pixels() {
  const double ratio = emscripten_get_device_pixel_ratio();
  const double w = EM_ASM_DOUBLE({ return window.innerWidth; });
  const double h = EM_ASM_DOUBLE({ return window.innerHeight; });
  return {static_cast<double>(static_cast<int>(w * ratio)),
          static_cast<double>(static_cast<int>(h * ratio))};
}

}  // namespace heartfill::web

// The page passes back what show_app gave it (Module.hfAppShown). Each result is valid until
// the next call of either.
extern "C" EMSCRIPTEN_KEEPALIVE const char* heartfill_state(heartfill::web::AppShown* shown) {
  shown->last = shown->state();
  return shown->last.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* heartfill_keys(heartfill::web::AppShown* shown,
                                                           const char* text) {
  shown->last = shown->keys(text);
  return shown->last.c_str();
}
