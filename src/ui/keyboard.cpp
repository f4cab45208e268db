#include "ui/keyboard.hpp"

#include "platform/canvas.hpp"
#include "state/globals.hpp"
#include "ui/back.hpp"
#include "ui/clear_of_bar.hpp"
#include "ui/k_button.hpp"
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
  lift = clear_of_bar(globals(r), ui::keys_bottom);
  for (const ui::KeySpot& spot : ui::key_table) {
    const double y = spot.y - lift;
    switch (spot.kind) {
      case ui::KeyKind::letter:
        r.create<o_letter>(spot.x, y, ui::depth_key).myLetter = spot.letter - 'A';
        break;
      case ui::KeyKind::back:
        r.create<o_back>(spot.x, y, ui::depth_key).parent = self;
        break;
      case ui::KeyKind::space:
        r.create<o_space>(spot.x, y, ui::depth_key).parent = self;
        break;
      case ui::KeyKind::ok:
        r.create<o_ok>(spot.x, y, ui::depth_key).parent = self;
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
  follow_bar();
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

void o_keyboard::follow_bar() {
  const double now = clear_of_bar(globals(rt()), ui::keys_bottom);
  if (now == lift) return;
  // A held key stays under the finger: its release acts on the key it ends on, so keys that
  // moved between the press and the release would type a neighbour, or nothing. The keys
  // follow the bar at the first step with no key held.
  bool held = false;
  rt().each<o_k_button>([&](const o_k_button& key) {
    if (key.parent.get() == this && key.pressed == 1) held = true;
  });
  if (held) return;
  rt().each<o_k_button>([&](o_k_button& key) {
    if (key.parent.get() == this) key.y += lift - now;
  });
  lift = now;
}

void o_keyboard::on_draw(Canvas& canvas) {
  const Globals& g = globals(rt());
  canvas.sprite(rt().sprite("VOKs_white_block"), 0, g.bLeftX, g.bUpY,
                g.bWidth / ui::keyboard_panel_block, g.bHeight / ui::keyboard_panel_block, 0,
                ui::colour_shade, ui::keyboard_panel_alpha);
  if (NameField* field = kparent.get()) field->draw_typing(canvas, caret_shown);
}

}  // namespace heartfill
