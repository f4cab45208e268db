#include "ui/keyboard.hpp"

#include "platform/canvas.hpp"
#include "state/globals.hpp"
#include "ui/back.hpp"
#include "ui/letter.hpp"
#include "ui/ok.hpp"
#include "ui/space.hpp"
#include "ui/ui_layout.hpp"

namespace heartfill {

namespace {
constexpr int caret_timer = 0;
}  // namespace

void o_keyboard::on_create() {
  depth = ui::depth_keyboard;
  Runtime& r = rt();
  const Ref<o_keyboard> self = r.ref(*this);
  for (const ui::KeySpot& spot : ui::key_table) {
    switch (spot.kind) {
      case ui::KeyKind::letter:
        r.create<o_letter>(spot.x, spot.y, ui::depth_key).myLetter = spot.letter - 'A';
        break;
      case ui::KeyKind::back:
        r.create<o_back>(spot.x, spot.y, ui::depth_key).parent = self;
        break;
      case ui::KeyKind::space:
        r.create<o_space>(spot.x, spot.y, ui::depth_key).parent = self;
        break;
      case ui::KeyKind::ok:
        r.create<o_ok>(spot.x, spot.y, ui::depth_key).parent = self;
        break;
    }
  }
  // The letter keys learn their keyboard and take their faces only once all keys exist.
  r.each<o_letter>([&self](o_letter& key) {
    key.parent = self;
    key.take_face();
  });
  kparent.reset();
  caret_shown = true;
  set_timer(caret_timer, ui::caret_blink_steps);
}

void o_keyboard::on_step() {
  const NameField* field = kparent.get();
  if (!field || field->myTXT == typed_) return;
  typed_ = field->myTXT;
  caret_shown = true;
  set_timer(caret_timer, ui::caret_blink_steps);
}

void o_keyboard::on_timer(int n) {
  if (n != caret_timer) return;
  caret_shown = !caret_shown;
  set_timer(caret_timer, ui::caret_blink_steps);
}

void o_keyboard::on_draw(Canvas& canvas) {
  const Globals& g = globals(rt());
  canvas.sprite(rt().sprite("VOKs_white_block"), 0, g.bLeftX, g.bUpY,
                g.bWidth / ui::keyboard_panel_block, g.bHeight / ui::keyboard_panel_block, 0,
                ui::colour_shade, ui::keyboard_panel_alpha);
  if (NameField* field = kparent.get()) field->draw_typing(canvas, caret_shown);
}

}  // namespace heartfill
