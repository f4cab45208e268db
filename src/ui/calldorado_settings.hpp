// o_calldorado_settings: the blinking settings icon of the caller-id service. It is a shared
// button (it pops in, turns red while held and settles on release) whose badge, frame img_ind
// of sprite16 drawn above it, switches between its two frames every 15 steps. A tap on it (a
// press it took, so none while the keyboard is open) opens the About panel in the dialog panel.
#pragma once

#include "ui/common_button.hpp"

namespace heartfill {

class o_calldorado_settings : public VOKo_common_button {
 public:
  HF_KIND(o_calldorado_settings, VOKo_common_button)

  double img_ind = 0;  // the badge's frame, 0 or 1

  void on_create() override;
  void on_timer(int n) override;
  void on_tap_released() override;
  void on_draw(Canvas& canvas) override;
};

}  // namespace heartfill
