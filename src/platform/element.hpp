// The element: one instance of an element kind, with the runtime's built-in properties and a
// virtual handler per event. Kinds are C++ classes; a kind that runs "the inherited behaviour"
// calls its base class's handler first.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string_view>

#include "platform/async.hpp"
#include "platform/types.hpp"

namespace heartfill {

class Runtime;
class Canvas;

using ElementId = std::uint64_t;
inline constexpr ElementId no_element = 0;
using SpriteId = int;
inline constexpr SpriteId no_sprite = -1;
inline constexpr int timer_count = 12;

// Declares a kind's name, used by scripts (`tap KIND`) and by `state`. Every kind class puts
// HF_KIND(its_name, its_base) in its public section; is_kind() answers for the whole chain, so
// "tap o_k_button" finds letter keys too.
#define HF_KIND(NAME, BASE)                              \
  static constexpr std::string_view kind_static = #NAME; \
  std::string_view kind_name() const override {          \
    return kind_static;                                  \
  }                                                      \
  bool is_kind(std::string_view k) const override {      \
    return k == kind_static || BASE::is_kind(k);         \
  }

class Element {
 public:
  virtual ~Element() = default;
  Element() = default;
  Element(const Element&) = delete;
  Element& operator=(const Element&) = delete;

  static constexpr std::string_view kind_static = "element";
  virtual std::string_view kind_name() const { return kind_static; }
  virtual bool is_kind(std::string_view k) const { return k == kind_static; }

  // Built-in properties. Positions are in layout units; angle in degrees, counter-clockwise on
  // screen (y grows downwards); depth orders drawing: lower depths are drawn later, on top.
  double x = 0;
  double y = 0;
  double depth = 0;
  SpriteId sprite_index = no_sprite;
  double image_index = 0;
  double image_speed = 1;  // frames advanced per step after the step phase
  double image_xscale = 1;
  double image_yscale = 1;
  double image_angle = 0;
  Colour image_blend = c_white;
  double image_alpha = 1;
  bool visible = true;
  bool persistent = false;
  // Whether the element takes every tap under it: the elements beneath it (drawn before it)
  // are served neither the press nor the release over them. A modal panel's shield sets it;
  // releases anywhere still reach every element.
  bool catches_taps = false;

  ElementId id() const { return id_; }
  bool alive() const { return alive_; }
  bool active() const { return active_; }
  Runtime& rt() const { return *rt_; }

  // Countdown timers in steps. A timer set to n > 0 runs its handler in the timer phase of the
  // n-th following step; 0 or less stops it. timer(n) is -1 while stopped.
  void set_timer(int n, int steps);
  int timer(int n) const { return timers_.at(static_cast<std::size_t>(n)); }

  // Handlers, in event order. All default to nothing but on_draw, which draws the sprite.
  virtual void on_create() {}
  virtual void on_step() {}
  virtual void on_timer(int /*n*/) {}
  virtual void on_tap_pressed() {}
  virtual void on_tap_released() {}     // released over this element, wherever it began
  virtual void on_global_released() {}  // released anywhere on the screen
  virtual void on_pointer_left() {}
  virtual void on_key(int /*code*/) {}
  virtual void on_user(int /*n*/) {}
  virtual void on_async(AsyncKind /*kind*/, const AsyncRecord& /*record*/) {}
  virtual void on_draw(Canvas& canvas);
  virtual void on_draw_end(Canvas& /*canvas*/) {}
  virtual void on_destroy() {}

 private:
  friend class Runtime;
  Runtime* rt_ = nullptr;
  ElementId id_ = no_element;
  bool alive_ = true;
  bool active_ = true;
  std::array<int, timer_count> timers_{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  // Async results that arrived while this element was deactivated, oldest first; they reach
  // it once it is active again (Runtime::run_async).
  std::deque<std::pair<AsyncKind, AsyncRecord>> held_async_;
};

}  // namespace heartfill
