#include "shell/language_button.hpp"

#include "core/language_table.hpp"
#include "platform/canvas.hpp"
#include "shell/settings_io.hpp"
#include "shell/shell_layout.hpp"
#include "state/globals.hpp"
#include "ui/center_heart.hpp"
#include "ui/text_field_her.hpp"
#include "ui/text_field_his.hpp"

namespace heartfill {

int next_language(int row) {
  int next = row + 1;
  while (next == 1 || next == 2 || next == 5 || next == 6) ++next;
  if (next >= core::language_count) next = 0;
  return next;
}

void o_language_button::on_draw(Canvas& canvas) {
  VOKo_common_button::on_draw(canvas);
  const Globals& g = globals(rt());
  const int row = g.row();
  // The drawing colour in force stays: the switch sets none of its own.
  canvas.set_font(g.text.label_font(row));
  canvas.set_halign(HAlign::center);
  canvas.text_transformed(x, y + shell_layout::language_label_dy, g.text.entry(row, core::e_name),
                          shell_layout::language_label_scale, shell_layout::language_label_scale,
                          0);
  canvas.set_halign(HAlign::left);
}

void o_language_button::act() {
  Runtime& r = rt();
  Globals& g = globals(r);
  VOK_save_data(r);
  g.language = next_language(g.row());
  // The fields show the new placeholders from their next step on; they step before the heart,
  // so the heart's readiness test never sees the emptied texts.
  r.each<o_text_field_his>([](o_text_field_his& f) { f.myTXT.clear(); });
  r.each<o_text_field_her>([](o_text_field_her& f) { f.myTXT.clear(); });
  r.each<o_center_heart>([](o_center_heart& h) { h.reset_for_language(); });
  // Written again so that the file holds the language just chosen, not the one before it.
  VOK_save_data(r);
}

}  // namespace heartfill
