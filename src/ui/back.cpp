#include "ui/back.hpp"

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
  std::size_t end = s.size() - 1;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  s.erase(end);
}

}  // namespace heartfill
