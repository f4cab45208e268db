#include "ui/about.hpp"

#include "platform/canvas.hpp"
#include "state/globals.hpp"
#include "ui/dialog_close.hpp"
#include "ui/dialog_window.hpp"
#include "ui/licences_link.hpp"
#include "ui/privacy_link.hpp"
#include "ui/ui_layout.hpp"

namespace heartfill {

void o_about::open(Runtime& rt) {
  if (rt.exists<VOKo_dialog_window>()) return;
  VOKo_dialog_window& window = rt.create<VOKo_dialog_window>(0, 0, ui::depth_dialog);
  o_about& about = rt.create<o_about>(0, 0, ui::depth_dialog_shield);
  about.panel = rt.ref(window);
  if (VOKo_dialog_close* close = window.close.get()) close->myParrent = rt.ref<Element>(about);
}

void o_about::on_create() {
  // The shield: the plain block stretched over the visible bounds (or the whole layout before
  // the screen is fitted), catching every tap there.
  const Globals& g = globals(rt());
  const RoomDef& room = rt().current_room();
  const bool fitted = g.bWidth > 0 && g.bHeight > 0;
  sprite_index = rt().sprite("VOKs_white_block");
  x = fitted ? g.bLeftX : 0;
  y = fitted ? g.bUpY : 0;
  image_xscale = (fitted ? g.bWidth : room.width) / ui::dialog_block_size;
  image_yscale = (fitted ? g.bHeight : room.height) / ui::dialog_block_size;
  catches_taps = true;
}

void o_about::on_step() {
  const VOKo_dialog_window* window = panel.get();
  if (!window) {
    rt().destroy(*this);
    return;
  }
  if (!window->grown || privacy) return;
  // The links, in rows across the panel under the name and the version.
  const double left = window->x + ui::about_margin;
  const double w = ui::dialog_block_size * window->xs - 2 * ui::about_margin;
  o_privacy_link& p = rt().create<o_privacy_link>(0, 0, ui::depth_dialog);
  p.place(left, window->y + ui::about_privacy_dy, w, ui::about_link_height);
  o_licences_link& l = rt().create<o_licences_link>(0, 0, ui::depth_dialog);
  l.place(left, window->y + ui::about_licences_dy, w, ui::about_link_height);
  privacy = rt().ref<o_about_link>(p);
  licences = rt().ref<o_about_link>(l);
}

void o_about::on_draw(Canvas& /*canvas*/) {
  // The shield's block is never drawn.
}

void o_about::on_draw_end(Canvas& canvas) {
  // The texts show once the panel has grown, over it: the shield stands beneath the panel, so
  // they are drawn after every element.
  const VOKo_dialog_window* window = panel.get();
  if (!window || !window->grown) return;
  const Globals& g = globals(rt());
  const double centre = window->x + ui::dialog_block_size * window->xs / 2;
  canvas.set_colour(ui::colour_about_text);
  canvas.set_halign(HAlign::center);
  // English texts, in the fonts of the English row.
  canvas.set_font(g.text.text_font(0));
  canvas.text(centre, window->y + ui::about_title_dy, g.app_name);
  canvas.set_font(g.text.label_font(0));
  canvas.set_alpha(ui::about_version_alpha);
  canvas.text(centre, window->y + ui::about_version_dy,
              std::string(ui::about_version_label) + " " + g.app_version);
  canvas.set_alpha(1);
  canvas.set_halign(HAlign::left);
}

void o_about::on_destroy() {
  if (o_about_link* p = privacy.get()) rt().destroy(*p);
  if (o_about_link* l = licences.get()) rt().destroy(*l);
}

}  // namespace heartfill
