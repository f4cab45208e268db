/*
 * Tracks a press through `selected`, which the press sets, the pointer's leaving clears and
 * drawing reads; kinds built on it can test the flag at the release.
 */
#include "ui/common_button_zop.hpp"

#include "platform/canvas.hpp"
#include "ui/ui_layout.hpp"

namespace heartfill {

void VOKo_common_button_zop::on_create() {
  selected = 0;
  alp = 0.7;
  myText.clear();
  myParrent.reset();
  image_blend = ui::colour_zop_tint;
}

void VOKo_common_button_zop::on_tap_pressed() {
  // Clearing the flag on every such button first leaves this one as the only one selected.
  rt().each<VOKo_common_button_zop>([](VOKo_common_button_zop& b) { b.selected = 0; });
  selected = 1;
}

void VOKo_common_button_zop::on_pointer_left() {
  selected = 0;
}

void VOKo_common_button_zop::on_draw(Canvas& canvas) {
  const int frame = static_cast<int>(image_index);
  canvas.sprite(sprite_index, frame, x + ui::zop_shadow_offset, y + ui::zop_shadow_offset,
                image_xscale, image_yscale, image_angle, ui::colour_shade, ui::zop_shadow_alpha);
  canvas.sprite(sprite_index, frame, x, y, image_xscale, image_yscale, image_angle,
                selected == 1 ? ui::colour_idle : image_blend, 1);
  if (myText.empty()) return;
  canvas.set_font(font_button);
  canvas.set_colour(c_white);
  // With the initial `alp` of 0.7 the label is drawn at alpha 0.35.
  canvas.set_alpha(alp / 2);
  canvas.set_halign(HAlign::center);
  canvas.text(x, y + ui::zop_label_dy, myText);
  // Alignment and alpha are canvas state, so they go back to left and 1 for later drawing.
  canvas.set_halign(HAlign::left);
  canvas.set_alpha(1);
}

}  // namespace heartfill
