#include "app/sample_sheet.hpp"

#include <algorithm>
#include <string>

#include "platform/canvas.hpp"
#include "platform/sprites.hpp"

namespace heartfill {

namespace {

// The sheet: fonts in the left column, art in the right one.
constexpr double sheet_width = 1700;
constexpr double sheet_height = 1440;
constexpr double margin = 40;
constexpr double tag_x = 40;    // the font number
constexpr double text_x = 100;  // the font's sample
constexpr double wrap_width = 600;
constexpr double verdict_sep = 50;
constexpr double label_step = 56;
constexpr double heading_gap = 60;
constexpr double art_left = 800;
constexpr double art_cell_w = 215;
constexpr double art_cell_h = 200;
constexpr int art_columns = 4;
constexpr double art_fit_w = 170;
constexpr double art_fit_h = 140;
constexpr double art_name_scale = 0.55;
constexpr double key_pitch = 66;
constexpr int keys_per_row = 13;
constexpr double key_row_gap = 95;
constexpr Colour backdrop = make_colour(253, 236, 241);
constexpr Colour ink = c_black;
constexpr Colour tag_ink = make_colour(150, 60, 90);
// The verdict shown in each text font: entry 5, the band of a good score.
constexpr int sample_verdict = 5;
constexpr int first_label_font = 0;
constexpr int first_text_font = 6;
constexpr int numbered_fonts = 12;

// The rows (languages) whose label or text font is `font`, in table order.
std::vector<int> rows_using(const core::LanguageTable& t, int font) {
  std::vector<int> rows;
  for (int row = 0; row < core::language_count; ++row)
    if (t.label_font(row) == font || t.text_font(row) == font) rows.push_back(row);
  return rows;
}

}  // namespace

void o_sample_sheet::on_create() {
  core::scr_translation_table(table_);
  rt().resize_surface(sheet_width, sheet_height);
}

void o_sample_sheet::on_draw(Canvas& c) {
  c.rect(0, 0, sheet_width, sheet_height, backdrop, 1);
  c.set_halign(HAlign::left);
  c.set_valign(VAlign::top);
  c.set_alpha(1);

  // Fonts.
  double y = margin;
  c.set_colour(tag_ink);
  c.set_font(font_button);
  c.text(tag_x, y, "Fonts: labels 0-5, texts 6-11, font0 and font1");
  y += heading_gap;
  for (int font = first_label_font; font < numbered_fonts; ++font) {
    const std::vector<int> rows = rows_using(table_, font);
    c.set_colour(tag_ink);
    c.set_font(font_button);
    c.text(tag_x, y, std::to_string(font));
    c.set_colour(ink);
    c.set_font(font);
    std::string names;
    for (int row : rows) names += (names.empty() ? "" : "  ") + table_.entry(row, core::e_name);
    if (font < first_text_font) {
      c.text_ext(text_x, y, names, label_step, wrap_width);
      y += static_cast<double>(break_lines(names, wrap_width, font, c.metrics()).size()) *
           label_step;
      continue;
    }
    // A text font: each language's name and verdict, wrapped as the heart wraps its verdict.
    // The Latin font has seven languages; two show the accented and the Cyrillic letters.
    std::vector<int> shown = rows;
    if (shown.size() > 2) shown = {shown[1], shown[shown.size() - 2]};
    for (int row : shown) {
      const std::string sample =
          table_.entry(row, core::e_name) + ": " + table_.entry(row, sample_verdict);
      c.text_ext(text_x, y, sample, verdict_sep, wrap_width);
      const auto lines = break_lines(sample, wrap_width, font, c.metrics());
      y += static_cast<double>(lines.size()) * verdict_sep + 10;
    }
    y += 10;
  }
  c.set_colour(ink);
  c.set_font(font_button);
  c.text(tag_x, y, "font0: YES  NO  OK");
  y += label_step;
  c.set_font(font_percent);
  c.text(tag_x, y, "font1: 56%  1105%");

  // Art: every sprite of the table, fitted into a cell, with its name.
  double ay = margin;
  c.set_colour(tag_ink);
  c.set_font(font_button);
  c.text(art_left, ay, "Art");
  ay += heading_gap;
  const SpriteTable& sprites = rt().sprites();
  int cell = 0;
  for (SpriteId id = 0; id < static_cast<SpriteId>(sprites.size()); ++id) {
    const SpriteInfo* s = sprites.get(id);
    if (!s || s->picture) continue;
    const double cx = art_left + (cell % art_columns) * art_cell_w + art_cell_w / 2;
    const double top = ay + (cell / art_columns) * art_cell_h;
    const double k = std::min({1.0, art_fit_w / s->width, art_fit_h / s->height});
    const double cy = top + art_fit_h / 2;
    c.sprite(id, 0, cx - (s->width / 2 - s->xorigin) * k, cy - (s->height / 2 - s->yorigin) * k, k,
             k, 0, c_white, 1);
    c.set_colour(ink);
    c.set_font(first_label_font);
    c.set_halign(HAlign::center);
    c.text_transformed(cx, top + art_fit_h + 8, s->name, art_name_scale, art_name_scale, 0);
    c.set_halign(HAlign::left);
    ++cell;
  }
  // The letter keys, every frame of s_alphabet.
  const SpriteId alphabet = sprites.find("s_alphabet");
  if (alphabet != no_sprite) {
    const double rows_top = ay + ((cell + art_columns - 1) / art_columns) * art_cell_h + 10;
    const int frames = sprites.frame_count(alphabet);
    for (int f = 0; f < frames; ++f)
      c.sprite(alphabet, f, art_left + (f % keys_per_row) * key_pitch,
               rows_top + (f / keys_per_row) * key_row_gap, 1, 1, 0, c_white, 1);
  }
}

std::vector<RoomDef> make_sample_rooms() {
  RoomDef room;
  room.name = "sample";
  room.width = sheet_width;
  room.height = sheet_height;
  room.view0.enabled = true;
  room.view0.has_rect = true;
  room.view0.rect = Rect{0, 0, sheet_width, sheet_height};
  room.view0.port = Port{Rect{0, 0, sheet_width, sheet_height}, true};
  room.spawns.push_back(spawn<o_sample_sheet>(0, 0, 0));
  return {room};
}

}  // namespace heartfill
