#include "ui/dialog_window.hpp"

#include "platform/canvas.hpp"
#include "ui/dialog_close.hpp"

namespace heartfill {

void VOKo_dialog_window::on_create() {
  full_xs = ui::dialog_full_scale;
  full_ys = ui::dialog_full_scale;
  body_colour = ui::colour_dialog_body;
  // The close button stands at the panel's own depth, created after it and so on top of it,
  // above whatever the panel shields.
  VOKo_dialog_close& button = rt().create<VOKo_dialog_close>(x, y, depth);
  rt().set_active(button, false);
  close = rt().ref(button);
}

void VOKo_dialog_window::centre_for_scale() {
  // The whole layout, not the visible part of it.
  const RoomDef& room = rt().current_room();
  x = (room.width - ui::dialog_block_size * xs) / 2;
  y = (room.height - ui::dialog_block_size * ys) / 2;
}

void VOKo_dialog_window::on_step() {
  if (!stepped) {
    stepped = true;
    xs = full_xs / 2;
    ys = full_ys / 2;
    grow_x = (full_xs - xs) / 10;
    grow_y = (full_ys - ys) / 10;
  }
  if (grown) return;
  centre_for_scale();
  if (xs < full_xs) xs += grow_x;
  if (ys < full_ys) ys += grow_y;
  if (xs >= full_xs) {
    xs = full_xs;
    ys = full_ys;
    centre_for_scale();
    grown = true;
    if (VOKo_dialog_close* button = close.get()) {
      rt().set_active(*button, true);
      button->x = x + ui::dialog_block_size * xs;
      button->y = y;
    }
  }
}

void VOKo_dialog_window::on_key(int code) {
  if (code == key_back) rt().destroy(*this);
}

void VOKo_dialog_window::on_draw(Canvas& canvas) {
  if (!stepped) return;
  const SpriteId block = rt().sprite("VOKs_white_block");
  canvas.sprite(block, 0, x + ui::dialog_shadow_offset, y + ui::dialog_shadow_offset, xs, ys, 0,
                ui::colour_shade, ui::dialog_shadow_alpha);
  // The rim block is 0.1 larger (10 units) and sits 5 units up and left: a 5-unit rim all round.
  const double rim_scale = 2 * ui::dialog_rim / ui::dialog_block_size;
  canvas.sprite(block, 0, x - ui::dialog_rim, y - ui::dialog_rim, xs + rim_scale, ys + rim_scale, 0,
                ui::colour_dialog_rim, ui::dialog_rim_alpha);
  canvas.sprite(block, 0, x, y, xs, ys, 0, body_colour, ui::dialog_body_alpha);
}

void VOKo_dialog_window::on_destroy() {
  if (VOKo_dialog_close* button = close.get()) rt().destroy(*button);
}

}  // namespace heartfill
