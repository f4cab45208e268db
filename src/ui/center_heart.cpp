#include "ui/center_heart.hpp"

#include <algorithm>
#include <cmath>

#include "core/language_table.hpp"
#include "core/love_score.hpp"
#include "core/number_text.hpp"
#include "platform/canvas.hpp"
#include "platform/sprites.hpp"
#include "state/globals.hpp"
#include "ui/clear_of_bar.hpp"
#include "ui/k_button.hpp"
#include "ui/keyboard.hpp"
#include "ui/share_button.hpp"
#include "ui/text_field_her.hpp"
#include "ui/text_field_his.hpp"
#include "ui/ui_layout.hpp"

namespace heartfill {

namespace {
constexpr std::string_view face_idle = "sprite7";  // also the fill image
constexpr std::string_view face_start = "s_start_empty";
constexpr std::string_view face_advert = "s_start_movie";
constexpr std::string_view face_counting = "sprite6";
}  // namespace

bool o_center_heart::face_is(std::string_view sprite_name) const {
  return sprite_index == rt().sprite(sprite_name);
}

void o_center_heart::on_create() {
  VOKo_common_button::on_create();
  sprite_index = rt().sprite(face_idle);
  reset_for_new_names();
  val = 0;
}

void o_center_heart::on_step() {
  VOKo_common_button::on_step();
  Runtime& r = rt();
  const Globals& g = globals(r);

  // The ads gate's readiness poll: it sets rewarded_ready for this step, before the face.
  if (readiness_poll) readiness_poll(*this);

  // Readiness: both fields hold names, nothing is being counted and no keyboard is open. The
  // test never clears `ready` and does not look at `created`; the fields step before the heart,
  // so a field left "" or " " is back at its placeholder by now.
  const int row = g.row();
  const o_text_field_his* his = r.first<o_text_field_his>();
  const o_text_field_her* her = r.first<o_text_field_her>();
  if (his && her && her->myTXT != g.text.entry(row, core::e_her_placeholder) &&
      his->myTXT != g.text.entry(row, core::e_his_placeholder) && calculating == 0 &&
      !r.exists<o_keyboard>()) {
    ready = 1;
  }

  if (ready == 0 && created == 0 && calculating == 0) {
    sprite_index = r.sprite(face_idle);
  } else if (ready == 1 && created == 0 && calculating == 0) {
    const bool advert_first = g.rewarded_ready == 1 && g.rewarded_displayed == 0;
    sprite_index = r.sprite(advert_first ? face_advert : face_start);
  } else if (ready == 0 && created == 0 && calculating == 1) {
    sprite_index = r.sprite(face_counting);
    count_up();
  }
  // Any other combination shows a result: the face stays as it is.
}

void o_center_heart::count_up() {
  if (curr_val < max_val) curr_val += (max_val - curr_val) * heart_motion::count_up_share;
  if (max_val - curr_val < heart_motion::landing_gap) {
    curr_val = max_val;
    calculating = 0;
    created = 1;
    const Globals& g = globals(rt());
    text = core::scr_text(g.text, g.row(), max_val);
  }
  val = curr_val;
}

void o_center_heart::on_tap_pressed() {
  // Unlike the other shared buttons the heart does not hold back while a keyboard is open.
  take_press();
  if (face_is(face_idle) || face_is(face_start) || face_is(face_advert)) {
    rt().tween(*this, TweenProperty::scale, button_motion::press_scale,
               button_motion::press_seconds, Curve::elastic);
  }
}

void o_center_heart::on_tap_released() {
  if (face_is(face_advert)) {
    if (on_advert_face_tap) on_advert_face_tap(*this);
    return;
  }
  start_calculation();
}

void o_center_heart::on_user(int n) {
  if (n == start_calculation_event) start_calculation();
}

void o_center_heart::start_calculation() {
  Runtime& r = rt();
  if (ready == 1) {
    r.destroy_all<o_share_button>();
    const o_text_field_his* his = r.first<o_text_field_his>();
    const o_text_field_her* her = r.first<o_text_field_her>();
    max_val = static_cast<double>(
        core::love_score(his ? his->myTXT : std::string(), her ? her->myTXT : std::string()));
    ready = 0;
    calculating = 1;
  }
  r.destroy_all<o_keyboard>();
  r.destroy_all<o_k_button>();
}

void o_center_heart::reset_for_new_names() {
  ready = 0;
  calculating = 0;
  created = 0;
  curr_val = 0;
  max_val = 0;
  text.clear();
}

void o_center_heart::reset_for_language() {
  text.clear();
  ready = 0;
  created = 0;
  calculating = 0;
}

std::vector<std::string> o_center_heart::verdict_lines() {
  const Globals& g = globals(rt());
  return break_lines(text, ui::heart_verdict_width, g.text.text_font(g.row()),
                     rt().host().metrics());
}

std::optional<Rect> o_center_heart::verdict_box() {
  if (created != 1) return std::nullopt;
  const std::vector<std::string> lines = verdict_lines();
  if (lines.empty()) return std::nullopt;
  const Globals& g = globals(rt());
  TextMetrics& metrics = rt().host().metrics();
  const FontId font = g.text.text_font(g.row());
  double width = 0;
  for (const std::string& line : lines) width = std::max(width, metrics.text_width(font, line));
  const double height =
      static_cast<double>(lines.size() - 1) * ui::heart_verdict_sep + metrics.line_height(font);
  const double top = y + ui::heart_verdict_dy;
  const double highest = y + ui::heart_art_bottom + ui::verdict_below_heart;
  const double at = std::max(highest, top - clear_of_bar(g, top + height));
  return Rect{ui::text_column_x - width / 2, at, width, height};
}

void o_center_heart::on_draw(Canvas& canvas) {
  Runtime& r = rt();
  const Globals& g = globals(r);
  canvas.self(*this);

  if (calculating == 1 || created == 1) {
    // The lowest h rows of the fill image, bottom edge on y + 120. Above 100 the whole image
    // shows (the heart is full); nothing outside the image is asked for.
    const double h = std::clamp(val * ui::heart_fill_per_percent, 0.0, ui::heart_art_height);
    canvas.sprite_part(r.sprite(face_idle), static_cast<int>(image_index), 0,
                       ui::heart_art_height - h, ui::heart_art_width, h, x - ui::heart_art_left,
                       y + ui::heart_art_bottom - h, image_xscale, image_yscale, c_white,
                       image_alpha);

    const std::string percent = core::number_to_text(std::floor(val)) + "%";
    canvas.set_font(font_percent);
    canvas.set_colour(ui::colour_text);
    const double w = canvas.string_width(percent);
    const double th = canvas.string_height(percent);
    canvas.text(x + ui::heart_percent_dx - w / 2, y + ui::heart_percent_dy - th / 2, percent);
  }

  if (const auto box = verdict_box()) {
    canvas.set_font(g.text.text_font(g.row()));
    canvas.set_colour(ui::colour_text);
    canvas.set_halign(HAlign::center);
    canvas.text_ext(ui::text_column_x, box->y, text, ui::heart_verdict_sep,
                    ui::heart_verdict_width);
    canvas.set_halign(HAlign::left);
  }

  depth = ui::depth_heart;

  if (face_is(face_idle)) {
    // The prompt takes the drawing colour in force.
    canvas.set_font(g.text.label_font(g.row()));
    canvas.set_halign(HAlign::center);
    canvas.text_ext(x, y + ui::heart_prompt_dy, g.text.entry(g.row(), core::e_prompt),
                    ui::heart_prompt_sep, ui::heart_prompt_width);
    canvas.set_halign(HAlign::left);
  }
}

}  // namespace heartfill
