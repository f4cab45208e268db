// VOKo_common_button: the feel shared by the app's buttons. A button pops in when it appears,
// grows and turns red while a finger holds it, and settles back when the finger lifts anywhere.
// What a button does when tapped belongs to the kind that takes this behaviour on.
//
// The press flags `clicked` form one app-wide protocol: at most one shared button has clicked 1
// (the one pressed last), and any release anywhere settles that button and clears them all.
//
//   state    event                                   next state
//   idle     tap pressed on it, no keyboard open     pressed (red, grows to 1.2)
//   idle     tap pressed on it, keyboard open        idle (nothing happens)
//   pressed  tap pressed on another shared button    idle (its flag cleared, no settling)
//   pressed  tap released anywhere                   idle (settles to scale 1, angle 0,
//                                                    unless its kind stays out of the settle)
#pragma once

#include "platform/element.hpp"
#include "platform/runtime.hpp"

namespace heartfill {

class VOKo_common_button : public Element {
 public:
  HF_KIND(VOKo_common_button, Element)

  double clicked = 0;

  void on_create() override;
  void on_step() override;
  void on_tap_pressed() override;
  void on_global_released() override;

  // Whether the shared release settles this button (scale 1, angle 0). A kind whose angle is
  // its own (the wobbling share button) stays out, since the settle would fight its motion.
  virtual bool settles_on_release() const { return true; }

 protected:
  // Makes this button the pressed one: clears `clicked` on every shared button, then sets its
  // own. Kinds with their own press handling (the heart, the share button) call it.
  void take_press();
};

// Animation figures of the shared behaviour, in seconds and scale factors.
namespace button_motion {
inline constexpr double pop_in_seconds = 0.2;
inline constexpr double pop_in_extra_seconds = 0.3;  // uniform random extra, so a row staggers
inline constexpr double press_scale = 1.2;
inline constexpr double press_seconds = 0.2;
inline constexpr double settle_seconds = 0.2;
}  // namespace button_motion

}  // namespace heartfill
