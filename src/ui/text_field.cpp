#include "ui/text_field.hpp"

#include <string_view>
#include <vector>

#include "core/utf8.hpp"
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

// What the field draws of its text, at what scale, and whether its start is cut at the field's
// left border.
struct FittedText {
  std::string_view text;
  double scale = 1;
  bool clipped = false;
};

bool fits_at(Canvas& canvas, std::string_view text, double scale) {
  return canvas.string_width(text) * scale <= ui::field_text_width;
}

// All of it unscaled when it fits; all of it shrunk when it fits at the least scale; otherwise,
// at the least scale, its longest end that fits and the one character before it, which the
// border cuts. The end is found by halving (widths grow with the text), so a long name costs a
// few measurements, and what is drawn stays about a field wide however long the name.
FittedText fit_text(Canvas& canvas, std::string_view text) {
  if (fits_at(canvas, text, 1)) return {text, 1};
  const double width = canvas.string_width(text);
  if (fits_at(canvas, text, ui::field_text_min_scale)) return {text, ui::field_text_width / width};
  std::vector<std::size_t> starts;  // where each code point after the first begins
  for (std::size_t i = core::next_boundary(text, 0); i < text.size();
       i = core::next_boundary(text, i))
    starts.push_back(i);
  std::size_t lo = 0, hi = starts.size();  // the answer lies in starts[lo, hi], hi: nothing
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (fits_at(canvas, text.substr(starts[mid]), ui::field_text_min_scale)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  // starts[lo] begins the longest end that fits (the whole text does not); one character more.
  const std::size_t from = lo == 0 ? 0 : starts[lo - 1];
  return {text.substr(from), ui::field_text_min_scale, true};
}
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
  draw_face(canvas);
}

void NameField::draw_typing(Canvas& canvas, bool caret) {
  const double end = draw_face(canvas);
  if (!caret) return;
  const double h = canvas.metrics().line_height(text_font()) * ui::caret_height_share;
  canvas.rect(end + ui::caret_gap, y - h / 2, end + ui::caret_gap + ui::caret_width, y + h / 2,
              ui::colour_text, 1);
}

double NameField::draw_face(Canvas& canvas) {
  canvas.self(*this);
  canvas.set_font(text_font());
  // The name as stored stays whole; only what is drawn shrinks or loses its start.
  const FittedText fit = fit_text(canvas, myTXT);
  const double w = canvas.string_width(fit.text) * fit.scale;
  const double h = canvas.string_height(fit.text) * fit.scale;
  const double field_left = ui::text_column_x - ui::field_text_width / 2;
  canvas.set_colour(ui::colour_text);
  if (!fit.clipped) {
    canvas.text_transformed(ui::text_column_x - w / 2, y - h / 2, fit.text, fit.scale, fit.scale,
                            0);
    return ui::text_column_x + w / 2;
  }
  // Its end at the right, its start cut at the left border.
  canvas.set_clip(Rect{field_left, y - h, ui::field_text_width, 2 * h});
  canvas.text_transformed(field_left + ui::field_text_width - w, y - h / 2, fit.text, fit.scale,
                          fit.scale, 0);
  canvas.clear_clip();
  return field_left + ui::field_text_width;
}

}  // namespace heartfill
