/*
 * Closes the keyboard by destroying its panel, then all keys, this one included.
 */
#include "ui/ok.hpp"

#include "ui/keyboard.hpp"

namespace heartfill {

void o_ok::on_create() {
  o_k_button::on_create();
  sprite_index = rt().sprite("s_ok");
}

void o_ok::on_tap_released() {
  rt().destroy_all<o_keyboard>();
  rt().destroy_all<o_k_button>();
}

}  // namespace heartfill
