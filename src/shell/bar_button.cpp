#include "shell/bar_button.hpp"

#include <string>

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
  y = bar_y(globals(rt()));
}

void BarButton::on_step() {
  VOKo_common_button::on_step();
  y = bar_y(globals(rt()));
}

void BarButton::on_tap_released() {
  if (rt().exists<o_keyboard>()) return;
  act();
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
