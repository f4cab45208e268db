#include "ui/about_link.hpp"

#include "platform/canvas.hpp"
#include "ui/ui_layout.hpp"

namespace heartfill {

void o_about_link::on_create() {
  VOKo_common_button_zop::on_create();
  // The plain block gives the row its size (a top-left origin): it is what taps hit.
  sprite_index = rt().sprite("VOKs_white_block");
}

void o_about_link::place(double left, double top, double w, double h) {
  x = left;
  y = top;
  image_xscale = w / ui::dialog_block_size;
  image_yscale = h / ui::dialog_block_size;
}

void o_about_link::on_tap_released() {
  if (selected == 1) {
    const std::string url = address();
    if (url.empty()) {
      rt().log(std::string(kind_name()) + ": no address is set; nothing is opened");
    } else {
      rt().host().open_url(url);
    }
  }
  selected = 0;
}

void o_about_link::on_draw(Canvas& canvas) {
  // A flat row in the panel's blocks, brighter while held, its label centred in it.
  canvas.sprite(sprite_index, 0, x, y, image_xscale, image_yscale, 0,
                selected == 1 ? ui::colour_about_link_held : ui::colour_about_link,
                ui::about_link_alpha);
  canvas.set_font(font_button);
  canvas.set_colour(ui::colour_about_text);
  canvas.set_halign(HAlign::center);
  canvas.set_valign(VAlign::middle);
  canvas.text(x + image_xscale * ui::dialog_block_size / 2,
              y + image_yscale * ui::dialog_block_size / 2, myText);
  canvas.set_valign(VAlign::top);
  canvas.set_halign(HAlign::left);
}

}  // namespace heartfill
