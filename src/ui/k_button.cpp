#include "ui/k_button.hpp"

#include "platform/canvas.hpp"
#include "platform/sprites.hpp"
#include "ui/keyboard.hpp"
#include "ui/ui_layout.hpp"

namespace heartfill {

void o_k_button::on_create() {
  pressed = 0;
  parent.reset();
}

void o_k_button::on_step() {
  if (!parent) rt().destroy(*this);
}

void o_k_button::on_tap_pressed() {
  rt().each<o_k_button>([](o_k_button& key) {
    key.image_blend = ui::colour_idle;
    key.pressed = 0;
  });
  image_blend = ui::colour_key_held;
  pressed = 1;
  // The tap is the keyboard's: nothing beneath the keys (the heart, a bar button) acts on it,
  // and its release types on the key it ends on, or on none.
  rt().claim_tap<o_k_button>();
}

void o_k_button::on_global_released() {
  if (pressed != 1) return;
  pressed = 0;
  image_blend = ui::colour_idle;
}

void o_k_button::on_draw(Canvas& canvas) {
  canvas.self(*this);
}

void o_k_button::on_draw_end(Canvas& canvas) {
  if (pressed != 1) return;
  const SpriteInfo* art = rt().sprites().get(sprite_index);
  if (!art) return;
  const double w = art->width * image_xscale;
  canvas.sprite(sprite_index, static_cast<int>(image_index), x - w / 2, y - ui::key_preview_rise,
                image_xscale * ui::key_preview_scale, image_yscale * ui::key_preview_scale,
                image_angle, ui::colour_idle, image_alpha);
}

NameField* o_k_button::target() const {
  o_keyboard* keyboard = parent.get();
  return keyboard ? keyboard->kparent.get() : nullptr;
}

}  // namespace heartfill
