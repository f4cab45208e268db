/*
 * Swings the button by growing steps that restart small at each turn.
 */
#include "ui/share_button.hpp"

namespace heartfill {

void o_share_button::on_create() {
  sprite_index = rt().sprite("s_share");
  inc = share_wobble::start_inc;
}

void o_share_button::on_step() {
  image_angle += inc;
  inc *= share_wobble::growth;
  // From angle 0 the eighth step reaches about 24.6; the angle then falls by 0.5 a step until it
  // is below 20.
  if (image_angle >= share_wobble::turn_angle) inc = -share_wobble::start_inc;
  if (image_angle <= -share_wobble::turn_angle) inc = share_wobble::start_inc;
}

void o_share_button::on_tap_pressed() {
  take_press();
}

}  // namespace heartfill
