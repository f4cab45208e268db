#include "ui/back.hpp"

#include "core/utf8.hpp"
#include "ui/text_field.hpp"

namespace heartfill {

void o_back::on_create() {
  o_k_button::on_create();
  sprite_index = rt().sprite("s_back");
}

void o_back::on_tap_released() {
  o_k_button::on_tap_released();
  NameField* field = target();
  if (!field || field->myTXT.empty()) return;
  // One character, not one byte: continuation bytes of a UTF-8 sequence go with it.
  std::string& s = field->myTXT;
  s.erase(core::previous_boundary(s, s.size()));
}

}  // namespace heartfill
