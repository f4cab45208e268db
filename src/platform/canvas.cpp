#include "platform/canvas.hpp"

#include <linebreak.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/utf8.hpp"
#include "platform/sprites.hpp"

namespace heartfill {

namespace {

std::string_view trim_trailing_blanks(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Hangul syllables and jamo: Korean words are written in them, and Korean keeps its words
// together, breaking at blanks only (the typesetting convention).
bool is_hangul(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
         (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7AF) ||
         (c >= 0xD7B0 && c <= 0xD7FF);
}

bool is_blank(char32_t c) {
  return c == ' ' || c == '\t' || c == 0x3000;
}

// The code point that starts at byte `at` (a malformed byte stands for itself).
char32_t code_point_at(std::string_view s, std::size_t at) {
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char c = b(at);
  const std::size_t len = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (len == 1 || at + len > s.size()) return c;
  char32_t cp = c & (0x7F >> len);
  for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (b(at + k) & 0x3F);
  return cp;
}

// The code point whose last byte is at `last`.
char32_t code_point_ending_at(std::string_view s, std::size_t last) {
  return code_point_at(s, core::previous_boundary(s, last + 1));
}

// Where a line may end, byte by byte: `any` holds the plain UAX #14 opportunities (brks[i] for a
// break after byte i); `words` the same without those inside a Korean word, that is between a
// Hangul letter and anything but a blank. The two are equal for every other script.
struct BreakPoints {
  std::vector<char> any;
  std::vector<bool> words;
};

BreakPoints break_points(std::string_view para) {
  static const bool initialised = (init_linebreak(), true);
  (void)initialised;
  BreakPoints bp;
  bp.any.resize(para.size());
  set_linebreaks_utf8(reinterpret_cast<const utf8_t*>(para.data()), para.size(), nullptr,
                      bp.any.data());
  bp.words.resize(para.size());
  for (std::size_t i = 0; i < para.size(); ++i) {
    if (bp.any[i] != LINEBREAK_ALLOWBREAK && bp.any[i] != LINEBREAK_MUSTBREAK) continue;
    bool keep = true;
    if (bp.any[i] == LINEBREAK_ALLOWBREAK && i + 1 < para.size()) {
      const char32_t before = code_point_ending_at(para, i);
      const char32_t after = code_point_at(para, i + 1);
      keep = !((is_hangul(before) || is_hangul(after)) && !is_blank(before) && !is_blank(after));
    }
    bp.words[i] = keep;
  }
  return bp;
}

bool any_break_after(const BreakPoints& bp, std::size_t i) {
  return bp.any[i] == LINEBREAK_ALLOWBREAK || bp.any[i] == LINEBREAK_MUSTBREAK;
}

// Greedy filling of para[from, to) at the opportunities that `allowed(i)` gives: a line grows to
// the last opportunity at which it still fits; a piece with no opportunity inside stays whole
// even when it is wider than the limit. Every finished line goes to `out`; the start of the
// unfinished last line is returned.
template <typename Allowed>
std::size_t fill_lines(std::string_view para, std::size_t from, std::size_t to, double max_width,
                       FontId font, TextMetrics& metrics, Allowed allowed,
                       std::vector<std::string>& out) {
  std::size_t start = from;
  std::size_t fit_end = std::string_view::npos;  // end of the longest piece that fits
  for (std::size_t i = from; i < to; ++i) {
    if (i + 1 < to && !allowed(i)) continue;
    const std::size_t end = i + 1;
    const std::string_view piece = trim_trailing_blanks(para.substr(start, end - start));
    if (metrics.text_width(font, piece) <= max_width || fit_end == std::string_view::npos) {
      fit_end = end;
      continue;
    }
    out.emplace_back(trim_trailing_blanks(para.substr(start, fit_end - start)));
    start = fit_end;
    fit_end = end;
  }
  return start;
}

// First fit: every line takes as much as still fits, at the break points `bp` of `para`.
void fill_paragraph(std::string_view para, const BreakPoints& bp, double max_width, FontId font,
                    TextMetrics& metrics, std::vector<std::string>& out) {
  // Lines are filled word by word. A word that is wider than a line on its own (only a Korean
  // word can hold plain opportunities inside) is broken at those as a last resort: between its
  // syllables.
  std::size_t line_start = 0;
  std::size_t word_start = 0;
  for (std::size_t i = 0; i < para.size(); ++i) {
    if (i + 1 < para.size() && !bp.words[i]) continue;
    const std::size_t end = i + 1;
    const std::string_view word = trim_trailing_blanks(para.substr(word_start, end - word_start));
    const std::string_view line = trim_trailing_blanks(para.substr(line_start, end - line_start));
    if (metrics.text_width(font, line) > max_width) {
      if (word_start > line_start) {
        out.emplace_back(trim_trailing_blanks(para.substr(line_start, word_start - line_start)));
        line_start = word_start;
      }
      if (metrics.text_width(font, word) > max_width) {
        line_start = fill_lines(
            para, word_start, end, max_width, font, metrics,
            [&bp](std::size_t k) { return any_break_after(bp, k); }, out);
      }
    }
    word_start = end;
  }
  if (line_start < para.size()) out.emplace_back(trim_trailing_blanks(para.substr(line_start)));
}

// The widest piece that no line may split without breaking inside a word: between two word
// break points (for Korean, between blanks).
double widest_word(std::string_view para, const BreakPoints& bp, FontId font,
                   TextMetrics& metrics) {
  double widest = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < para.size(); ++i) {
    if (i + 1 < para.size() && !bp.words[i]) continue;
    widest = std::max(
        widest, metrics.text_width(font, trim_trailing_blanks(para.substr(start, i + 1 - start))));
    start = i + 1;
  }
  return widest;
}

// Balanced lines: of all the ways to set `para` in `count` lines no wider than max_width,
// breaking at word break points only, the one whose lines are the most even (the least sum of
// the squares of what each line leaves of the width; on a tie, the one with the longer later
// lines). Empty when there is none.
//
// Only lines that some setting in `count` lines can hold are measured: each measurement shapes
// its text afresh, some 0.1-0.4 ms for a line of Devanagari in a browser, and a paragraph in two
// lines then needs its first lines and its last lines only (the demo's Hindi verdict, measured
// 10 units a code point: 30 texts to shape instead of 66). A line grows no narrower with a word
// more, so the first candidate that does not fit still ends the search for lines ending there.
std::vector<std::string> balance_paragraph(std::string_view para, const BreakPoints& bp,
                                           std::size_t count, double max_width, FontId font,
                                           TextMetrics& metrics) {
  std::vector<std::size_t> ends{0};  // where a line may start or end, in bytes
  for (std::size_t i = 0; i < para.size(); ++i)
    if (bp.words[i] || i + 1 == para.size()) ends.push_back(i + 1);
  const std::size_t m = ends.size() - 1;
  const double none = std::numeric_limits<double>::infinity();
  // cost[c][k]: the least cost of the first k pieces set in c lines; from[c][k]: where the
  // last of those lines starts.
  std::vector<std::vector<double>> cost(count + 1, std::vector<double>(m + 1, none));
  std::vector<std::vector<std::size_t>> from(count + 1, std::vector<std::size_t>(m + 1, 0));
  cost[0][0] = 0;
  for (std::size_t k = 1; k <= m; ++k) {
    // The c-th line may end at k only where the rest can follow it: the last line ends the
    // paragraph, every other line ends before it.
    const std::size_t c_from = k == m ? count : 1;
    const std::size_t c_to = k == m ? count : count - 1;
    // Lines ending at k, from the shortest outwards while they fit; a longer one wins a tie.
    for (std::size_t j = k; j-- > 0;) {
      bool wanted = false;
      for (std::size_t c = c_from; c <= c_to && !wanted; ++c) wanted = cost[c - 1][j] != none;
      if (!wanted) continue;
      const double w =
          metrics.text_width(font, trim_trailing_blanks(para.substr(ends[j], ends[k] - ends[j])));
      if (w > max_width) break;
      const double slack = (max_width - w) * (max_width - w);
      for (std::size_t c = c_from; c <= c_to; ++c) {
        if (cost[c - 1][j] == none || cost[c - 1][j] + slack > cost[c][k]) continue;
        cost[c][k] = cost[c - 1][j] + slack;
        from[c][k] = j;
      }
    }
  }
  std::vector<std::string> lines(count);
  if (cost[count][m] == none) return {};
  std::size_t k = m;
  for (std::size_t c = count; c > 0; --c) {
    const std::size_t j = from[c][k];
    lines[c - 1] = std::string(trim_trailing_blanks(para.substr(ends[j], ends[k] - ends[j])));
    k = j;
  }
  return lines;
}

void break_paragraph(std::string_view para, double max_width, FontId font, TextMetrics& metrics,
                     std::vector<std::string>& out) {
  if (max_width <= 0 || para.empty()) {
    out.emplace_back(para);
    return;
  }
  const BreakPoints bp = break_points(para);
  std::vector<std::string> lines;
  fill_paragraph(para, bp, max_width, font, metrics, lines);
  // First fit gives the fewest lines the width allows; balancing then spreads the same number
  // of lines evenly, so that a last line holds more than a lone word wherever the width
  // allows. A word wider than the line (only a Korean word can then part between syllables)
  // keeps the first fit's lines.
  if (lines.size() > 1 && widest_word(para, bp, font, metrics) <= max_width) {
    std::vector<std::string> balanced =
        balance_paragraph(para, bp, lines.size(), max_width, font, metrics);
    if (!balanced.empty()) lines = std::move(balanced);
  }
  for (std::string& line : lines) out.push_back(std::move(line));
}

// A sprite command with its frame brought into the sprite's frames (frame numbers wrap).
DrawCmd sprite_command(DrawCmd::Kind kind, const SpriteTable& sprites, SpriteId spr, int frame) {
  DrawCmd c;
  c.kind = kind;
  c.sprite = spr;
  const int frames = sprites.frame_count(spr);
  c.frame = frames > 0 ? ((frame % frames) + frames) % frames : 0;
  return c;
}

}  // namespace

std::vector<std::string> break_lines(std::string_view text, double max_width, FontId font,
                                     TextMetrics& metrics) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const std::size_t nl = text.find('\n', start);
    const std::string_view para =
        text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    break_paragraph(para, max_width, font, metrics, out);
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

Rect text_line_box(const DrawCmd& cmd, std::size_t i, double line_height) {
  const double w = i < cmd.line_widths.size() ? cmd.line_widths[i] : 0;
  double lx = 0;
  if (cmd.halign == HAlign::center) lx = -w / 2;
  if (cmd.halign == HAlign::right) lx = -w;
  const double n = static_cast<double>(cmd.lines.size());
  const double total = n > 0 ? (n - 1) * cmd.sep + line_height : 0;
  double top = 0;
  if (cmd.valign == VAlign::middle) top = -total / 2;
  if (cmd.valign == VAlign::bottom) top = -total;
  return Rect{lx, top + static_cast<double>(i) * cmd.sep, w, line_height};
}

void Canvas::sprite(SpriteId spr, int frame, double x, double y, double xs, double ys, double angle,
                    Colour colour, double alpha) {
  if (!sprites_.get(spr)) return;
  DrawCmd c = sprite_command(DrawCmd::Kind::sprite, sprites_, spr, frame);
  c.clip = clip_;
  c.x = x;
  c.y = y;
  c.xs = xs;
  c.ys = ys;
  c.angle = angle;
  c.colour = colour;
  c.alpha = alpha;
  list_.commands.push_back(std::move(c));
}

void Canvas::sprite_part(SpriteId spr, int frame, double left, double top, double w, double h,
                         double x, double y, double xs, double ys, Colour colour, double alpha) {
  const SpriteInfo* info = sprites_.get(spr);
  if (!info) return;
  // Only the part that lies inside the image is read; the rest is left out, and the drawn
  // position moves with the clipped corner so the visible part stays where it was asked.
  const double l = std::max(0.0, left);
  const double t = std::max(0.0, top);
  const double r = std::min(info->width, left + w);
  const double b = std::min(info->height, top + h);
  if (r <= l || b <= t) return;
  DrawCmd c = sprite_command(DrawCmd::Kind::sprite_part, sprites_, spr, frame);
  c.clip = clip_;
  c.left = l;
  c.top = t;
  c.w = r - l;
  c.h = b - t;
  c.x = x + (l - left) * xs;
  c.y = y + (t - top) * ys;
  c.xs = xs;
  c.ys = ys;
  c.colour = colour;
  c.alpha = alpha;
  list_.commands.push_back(std::move(c));
}

void Canvas::self(const Element& e) {
  if (e.sprite_index == no_sprite) return;
  sprite(e.sprite_index, static_cast<int>(std::floor(e.image_index)), e.x, e.y, e.image_xscale,
         e.image_yscale, e.image_angle, e.image_blend, e.image_alpha);
}

void Canvas::rect(double x1, double y1, double x2, double y2) {
  rect(x1, y1, x2, y2, colour_, alpha_);
}

void Canvas::rect(double x1, double y1, double x2, double y2, Colour colour, double alpha) {
  DrawCmd c;
  c.kind = DrawCmd::Kind::rect;
  c.clip = clip_;
  c.x = std::min(x1, x2);
  c.y = std::min(y1, y2);
  c.x2 = std::max(x1, x2);
  c.y2 = std::max(y1, y2);
  c.colour = colour;
  c.alpha = alpha;
  list_.commands.push_back(std::move(c));
}

void Canvas::text(double x, double y, std::string_view str) {
  text_ext_transformed(x, y, str, -1, -1, 1, 1, 0);
}

void Canvas::text_ext(double x, double y, std::string_view str, double sep, double wrap_width) {
  text_ext_transformed(x, y, str, sep, wrap_width, 1, 1, 0);
}

void Canvas::text_transformed(double x, double y, std::string_view str, double xs, double ys,
                              double angle) {
  text_ext_transformed(x, y, str, -1, -1, xs, ys, angle);
}

void Canvas::text_ext_transformed(double x, double y, std::string_view str, double sep,
                                  double wrap_width, double xs, double ys, double angle) {
  DrawCmd c;
  c.kind = DrawCmd::Kind::text;
  c.clip = clip_;
  c.x = x;
  c.y = y;
  c.xs = xs;
  c.ys = ys;
  c.angle = angle;
  c.colour = colour_;
  c.alpha = alpha_;
  c.font = font_;
  c.halign = halign_;
  c.valign = valign_;
  c.sep = sep < 0 ? metrics_.line_height(font_) : sep;
  c.lines = break_lines(str, wrap_width, font_, metrics_);
  for (const std::string& line : c.lines) c.line_widths.push_back(metrics_.text_width(font_, line));
  list_.commands.push_back(std::move(c));
}

double Canvas::string_width(std::string_view str) {
  double w = 0;
  for (const std::string& line : break_lines(str, -1, font_, metrics_))
    w = std::max(w, metrics_.text_width(font_, line));
  return w;
}

double Canvas::string_height(std::string_view str) {
  return static_cast<double>(break_lines(str, -1, font_, metrics_).size()) *
         metrics_.line_height(font_);
}

}  // namespace heartfill
