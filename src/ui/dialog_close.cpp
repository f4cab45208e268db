/*
 * Closes the dialog on a release that still finds `selected` at 1 from the inherited press
 * handling.
 */
#include "ui/dialog_close.hpp"

#include "ui/dialog_window.hpp"
#include "ui/ui_layout.hpp"

namespace heartfill {

void VOKo_dialog_close::on_create() {
  VOKo_common_button_zop::on_create();
  sprite_index = rt().sprite("VOKs_close");
  // Set after the base creation, which stores its own tint here.
  image_blend = ui::colour_close_tint;
}

void VOKo_dialog_close::on_tap_released() {
  if (selected == 1) {
    if (Element* owner = myParrent.get()) rt().destroy(*owner);
    rt().destroy_all<VOKo_dialog_window>();
    rt().destroy(*this);
  }
  selected = 0;
}

}  // namespace heartfill
