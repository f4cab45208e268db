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

// The start of the last `count` code points of text[0, from) walked back from `from`, or 0
// when there are not that many.
std::size_t back_by(std::string_view text, std::size_t from, std::size_t count) {
  for (std::size_t i = 0; i < count && from > 0; ++i) from = core::previous_boundary(text, from);
  return from;
}

// All of it unscaled when it fits; all of it shrunk when it fits at the least scale; otherwise,
// at the least scale, its longest end that fits and the one character before it, which the
// border cuts. Only what can show is measured, so a keystroke costs the same however long the
// name: ends of 16, 32, 64... code points are tried until one no longer fits at the least scale
// (or the end is the whole text), and the longest end that fits is then found by halving
// between the last two (widths grow with the text). What is measured and drawn so stays within
// about twice a field's width of text.
FittedText fit_text(Canvas& canvas, std::string_view text) {
  std::size_t fits = text.size();  // the start of an end known to fit at the least scale
  std::size_t over = fits;         // the start of an end that does not, or `fits`
  for (std::size_t count = 16;; count *= 2) {
    const std::size_t from = back_by(text, fits, count - (count == 16 ? 0 : count / 2));
    if (!fits_at(canvas, text.substr(from), ui::field_text_min_scale)) {
      over = from;
      break;
    }
    fits = from;
    if (from == 0) break;
  }
  if (fits == 0) {
    // The whole text fits at the least scale: unscaled, or shrunk to the field.
    if (fits_at(canvas, text, 1)) return {text, 1};
    return {text, ui::field_text_width / canvas.string_width(text)};
  }
  std::vector<std::size_t> starts;  // where each code point in (over, fits) begins
  for (std::size_t i = core::next_boundary(text, over); i < fits; i = core::next_boundary(text, i))
    starts.push_back(i);
  std::size_t lo = 0, hi = starts.size();  // the answer lies in starts[lo, hi], hi: `fits`
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (fits_at(canvas, text.substr(starts[mid]), ui::field_text_min_scale)) {
      hi = mid;
    } else {
      lo = mid + 1;
    }
  }
  // The longest end that fits begins at `longest`; one character more, which the border cuts.
  const std::size_t longest = lo < starts.size() ? starts[lo] : fits;
  return {text.substr(core::previous_boundary(text, longest)), ui::field_text_min_scale, true};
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
