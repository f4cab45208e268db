/*
 * Types a blank through the inherited field lookup, and nothing when the keyboard or field is
 * gone.
 */
#include "ui/space.hpp"

#include "ui/text_field.hpp"

namespace heartfill {

void o_space::on_create() {
  o_k_button::on_create();
  sprite_index = rt().sprite("s_space");
}

void o_space::on_tap_released() {
  o_k_button::on_tap_released();
  if (NameField* field = target()) field->myTXT += ' ';
}

}  // namespace heartfill
