#include "shell/bar_button.hpp"

#include <string>

#include "platform/sprites.hpp"
#include "shell/settings_io.hpp"
#include "shell/shell_layout.hpp"
#include "state/globals.hpp"
#include "ui/keyboard.hpp"

namespace heartfill {

double bar_y(const Globals& g) {
  return g.bDownY - shell_layout::bar_above_bottom - g.banner_layout_height;
}

void BarButton::on_create() {
  VOKo_common_button::on_create();
  sprite_index = rt().sprite(art());
  place();
}

void BarButton::on_step() {
  VOKo_common_button::on_step();
  place();
}

void BarButton::on_tap_pressed() {
  pressed_while_typing_ = rt().exists<o_keyboard>();
  VOKo_common_button::on_tap_pressed();
}

void BarButton::on_tap_released() {
  if (pressed_while_typing_ || rt().exists<o_keyboard>()) return;
  act();
}

void BarButton::on_global_released() {
  VOKo_common_button::on_global_released();
  pressed_while_typing_ = false;
}

void BarButton::on_destroy() {
  globals(rt()).bar_top.reset();
}

void BarButton::place() {
  Globals& g = globals(rt());
  y = bar_y(g);
  // The art at rest: a press grows the button about its centre for a moment.
  const SpriteInfo* s = rt().sprites().get(sprite_index);
  g.bar_top = y - (s ? s->yorigin : 0);
}

void BarButton::save_and_open(const std::string& url) {
  VOK_save_data(rt());
  // Links are set by the start-up element; a main screen started without it has none.
  if (url.empty()) {
    rt().log(std::string(kind_name()) + ": no link is set; nothing is opened");
    return;
  }
  rt().host().open_url(url);
}

}  // namespace heartfill
