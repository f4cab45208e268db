// o_share_button: the share button that wobbles on the main screen until a calculation starts.
// Each step its angle moves by `inc`, which grows by half each step and turns back once the
// angle passes 20 degrees either way. It takes part in the shared press flags, but runs none of
// the shared creation or step behaviour (no pop-in, no red tint), stays out of the shared
// release's settle (an angle tween towards 0 would jerk its wobble) and has no tap action.
#pragma once

#include "ui/common_button.hpp"

namespace heartfill {

class o_share_button : public VOKo_common_button {
 public:
  HF_KIND(o_share_button, VOKo_common_button)

  double inc = 0.5;  // the change of the angle in the next step, in degrees

  void on_create() override;
  void on_step() override;
  void on_tap_pressed() override;
  bool settles_on_release() const override { return false; }
};

namespace share_wobble {
inline constexpr double start_inc = 0.5;
inline constexpr double growth = 1.5;
inline constexpr double turn_angle = 20;
}  // namespace share_wobble

}  // namespace heartfill
