#include "ui/letter.hpp"

#include "state/globals.hpp"
#include "ui/text_field.hpp"

namespace heartfill {

void o_letter::on_create() {
  o_k_button::on_create();
  myLetter = 0;
  // Every letter key writes the whole alphabet table again; the values never change.
  Globals& g = globals(rt());
  for (int i = 0; i < 26; ++i) g.arr[i] = std::string(1, static_cast<char>('A' + i));
}

void o_letter::on_tap_released() {
  o_k_button::on_tap_released();
  NameField* field = target();
  const int place = static_cast<int>(myLetter);
  if (!field || place < 0 || place >= 26) return;
  field->myTXT += globals(rt()).arr[place];
}

void o_letter::take_face() {
  sprite_index = rt().sprite("s_alphabet");
  image_index = myLetter;
  image_speed = 0;
}

}  // namespace heartfill
