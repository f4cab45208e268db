/*
 * Keeps a badge blinking with a timer that sets itself again, and opens the About panel on
 * release.
 */
#include "ui/calldorado_settings.hpp"

#include <cmath>

#include "platform/canvas.hpp"
#include "ui/about.hpp"
#include "ui/ui_layout.hpp"

namespace heartfill {

namespace {
constexpr int blink_timer = 0;
}  // namespace

void o_calldorado_settings::on_create() {
  VOKo_common_button::on_create();
  sprite_index = rt().sprite("s_settings");
  img_ind = 0;
  set_timer(blink_timer, ui::settings_blink_steps);
}

void o_calldorado_settings::on_timer(int n) {
  if (n != blink_timer) return;
  // The frame wraps within 0 and 1: from 1, fmod(2, 2) gives 0.
  img_ind = std::fmod(img_ind + 1, 2);
  // Set again on each run, or the blinking would stop.
  set_timer(blink_timer, ui::settings_blink_steps);
}

void o_calldorado_settings::on_tap_released() {
  // Only a press it took (none while the keyboard is open) opens the panel.
  if (clicked == 1) o_about::open(rt());
}

void o_calldorado_settings::on_draw(Canvas& canvas) {
  // The icon is drawn first so that the badge lies over it.
  canvas.self(*this);
  canvas.sprite(rt().sprite("sprite16"), static_cast<int>(img_ind), x, y + ui::settings_badge_dy,
                image_xscale, image_yscale, image_angle, c_white, image_alpha);
}

}  // namespace heartfill
