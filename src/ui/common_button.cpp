#include "ui/common_button.hpp"

#include "ui/keyboard.hpp"
#include "ui/ui_layout.hpp"

namespace heartfill {

void VOKo_common_button::on_create() {
  clicked = 0;
  image_blend = ui::colour_idle;
  image_xscale = 0;
  image_yscale = 0;
  rt().tween(*this, TweenProperty::scale, 1,
             button_motion::pop_in_seconds + rt().random(button_motion::pop_in_extra_seconds),
             Curve::elastic);
}

void VOKo_common_button::on_step() {
  image_blend = clicked == 1 ? ui::colour_pressed : ui::colour_idle;
}

void VOKo_common_button::on_tap_pressed() {
  if (rt().exists<o_keyboard>()) return;
  take_press();
  rt().tween(*this, TweenProperty::scale, button_motion::press_scale, button_motion::press_seconds,
             Curve::elastic);
}

void VOKo_common_button::on_global_released() {
  // Every shared button receives the release; the first one to run settles the pressed button
  // and clears all flags, so the others find nothing left to do.
  rt().each<VOKo_common_button>([](VOKo_common_button& b) {
    if (b.clicked != 1 || !b.settles_on_release()) return;
    b.rt().tween(b, TweenProperty::scale, 1, button_motion::settle_seconds, Curve::expo_out);
    b.rt().tween(b, TweenProperty::angle, 0, button_motion::settle_seconds, Curve::expo_out);
  });
  rt().each<VOKo_common_button>([](VOKo_common_button& b) { b.clicked = 0; });
}

void VOKo_common_button::take_press() {
  rt().each<VOKo_common_button>([](VOKo_common_button& b) { b.clicked = 0; });
  clicked = 1;
}

}  // namespace heartfill
