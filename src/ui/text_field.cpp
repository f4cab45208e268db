#include "ui/text_field.hpp"

#include "platform/canvas.hpp"
#include "state/globals.hpp"
#include "ui/center_heart.hpp"
#include "ui/k_button.hpp"
#include "ui/keyboard.hpp"
#include "ui/ui_layout.hpp"

namespace heartfill {

namespace {
// The language whose typed names are drawn in the font of row 0 rather than in its own.
constexpr int own_script_language = 11;
}  // namespace

const std::string& NameField::placeholder_in(int row) const {
  return globals(rt()).text.entry(row, placeholder_entry());
}

std::string NameField::placeholder() const {
  return placeholder_in(globals(rt()).row());
}

int NameField::text_font() const {
  const Globals& g = globals(rt());
  if (g.row() == own_script_language && myTXT != placeholder_in(own_script_language)) {
    return g.text.text_font(0);
  }
  return g.text.text_font(g.row());
}

void NameField::on_create() {
  VOKo_common_button::on_create();
  sprite_index = rt().sprite("s_text_field");
  myTXT = placeholder();
}

void NameField::on_step() {
  VOKo_common_button::on_step();
  if (!rt().exists<o_keyboard>() && (myTXT.empty() || myTXT == " ")) myTXT = placeholder();
}

void NameField::on_tap_released() {
  rt().destroy_all<o_keyboard>();
  rt().destroy_all<o_k_button>();
  o_keyboard& keyboard = rt().create<o_keyboard>(x, y, ui::depth_keyboard);
  keyboard.kparent = rt().ref<NameField>(*this);
  myTXT.clear();
  rt().each<o_center_heart>([](o_center_heart& heart) { heart.reset_for_new_names(); });
  after_tap();
}

void NameField::on_draw(Canvas& canvas) {
  canvas.self(*this);
  canvas.set_font(text_font());
  const double w = canvas.string_width(myTXT);
  const double h = canvas.string_height(myTXT);
  canvas.set_colour(ui::colour_text);
  canvas.text(ui::text_column_x - w / 2, y - h / 2, myTXT);
}

}  // namespace heartfill
