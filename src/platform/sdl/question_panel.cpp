/*
 * Keeps a queue of questions and turns pointer input into answers to the one at its front. Drawing
 * and hit tests both go through layout(), which works everything out afresh from the view and the
 * front question, so the buttons drawn are the buttons hit when both get the same view. The state
 * between calls is the queue and held_, the button a press began on; a press sets it, a move may
 * clear it, and a release reads it and answers through answer(), which brings up the next
 * question.
 */
#include "platform/sdl/question_panel.hpp"

#include <algorithm>

namespace heartfill::sdl {

namespace {

// Sizes in layout units, colours as the app's dialog panel and buttons use them.
constexpr double panel_width = 620;
constexpr double panel_margin = 40;  // from the view's edges, and around the text
constexpr double button_width = 220;
constexpr double button_height = 90;
constexpr double button_gap = 40;
constexpr double shadow_offset = 15;
constexpr double rim = 5;
constexpr double button_shadow = 10;
constexpr Colour body_colour = make_colour(20, 20, 20);
constexpr Colour yes_colour = make_colour(224, 36, 94);
constexpr Colour no_colour = c_gray;
constexpr FontId question_font = font_button;
constexpr FontId label_font = font_button;
constexpr const char* yes_label = "Yes";
constexpr const char* no_label = "No";

bool inside(const Rect& r, double x, double y) {
  // The left and top edges count as inside, the right and bottom ones do not, so rectangles that
  // touch never share a point.
  return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

DrawCmd rect_cmd(const Rect& r, Colour colour, double alpha) {
  DrawCmd c;
  c.kind = DrawCmd::Kind::rect;
  c.x = r.x;
  c.y = r.y;
  c.x2 = r.x + r.w;
  c.y2 = r.y + r.h;
  c.colour = colour;
  c.alpha = alpha;
  return c;
}

DrawCmd text_cmd(double x, double y, std::vector<std::string> lines, double sep, VAlign valign,
                 TextMetrics& metrics, FontId font) {
  DrawCmd c;
  c.kind = DrawCmd::Kind::text;
  c.x = x;
  c.y = y;
  c.font = font;
  c.colour = c_white;
  c.halign = HAlign::center;
  c.valign = valign;
  c.sep = sep;
  // Measured before the move below empties `lines`; each width matches the line at the same index.
  for (const std::string& l : lines) c.line_widths.push_back(metrics.text_width(font, l));
  c.lines = std::move(lines);
  return c;
}

}  // namespace

void QuestionPanel::ask(int id, std::string text) {
  queue_.emplace_back(id, std::move(text));
}

std::optional<std::string> QuestionPanel::text() const {
  if (queue_.empty()) return std::nullopt;
  return queue_.front().second;
}

std::optional<QuestionPanel::Answer> QuestionPanel::answer(bool yes) {
  if (queue_.empty()) return std::nullopt;
  Answer a{queue_.front().first, yes};
  queue_.pop_front();
  // An answer from a key or a script may come in mid-press; clearing this keeps the coming release
  // from answering the next question.
  held_ = Button::none;
  return a;
}

QuestionPanel::Layout QuestionPanel::layout(const Rect& view, TextMetrics& metrics) const {
  Layout l;
  // A view 1000 wide gives the full 620; one 500 wide gives 500 - 80 = 420, which leaves 340 for
  // the text.
  const double w = std::min(panel_width, view.w - 2 * panel_margin);
  const double text_w = w - 2 * panel_margin;
  // With no question there are no lines, but the panel and buttons still get places; so callers
  // check the queue or held_ before they trust a hit.
  if (!queue_.empty()) l.lines = break_lines(queue_.front().second, text_w, question_font, metrics);
  l.line_sep = metrics.line_height(question_font);
  const double text_h = static_cast<double>(l.lines.size()) * l.line_sep;
  // Margins above the text, between text and buttons, and below: two lines of 40 give 40 + 80 + 40
  // + 90 + 40 = 290.
  const double h = panel_margin + text_h + panel_margin + button_height + panel_margin;
  l.panel = Rect{view.x + (view.w - w) / 2, view.y + (view.h - h) / 2, w, h};
  l.text_top = l.panel.y + panel_margin;
  const double buttons_y = l.text_top + text_h + panel_margin;
  // Narrow panels shrink the buttons so that both and the gap fit the text's width: 620 keeps 220,
  // while 420 gives (420 - 80 - 40) / 2 = 150.
  const double bw = std::min(button_width, (w - 2 * panel_margin - button_gap) / 2);
  const double mid = l.panel.x + w / 2;
  l.yes = Rect{mid - button_gap / 2 - bw, buttons_y, bw, button_height};
  l.no = Rect{mid + button_gap / 2, buttons_y, bw, button_height};
  return l;
}

QuestionPanel::Button QuestionPanel::under(double lx, double ly, const Rect& view,
                                           TextMetrics& metrics) const {
  const Layout l = layout(view, metrics);
  if (inside(l.yes, lx, ly)) return Button::yes;
  if (inside(l.no, lx, ly)) return Button::no;
  return Button::none;
}

void QuestionPanel::press(double lx, double ly, const Rect& view, TextMetrics& metrics) {
  if (queue_.empty()) return;
  // A press beside the buttons stores none, so its release answers nothing.
  held_ = under(lx, ly, view, metrics);
}

void QuestionPanel::move(double lx, double ly, const Rect& view, TextMetrics& metrics) {
  // Once cleared, held_ stays so until the next press: sliding back onto the button does not hold
  // it again.
  if (held_ != Button::none && under(lx, ly, view, metrics) != held_) held_ = Button::none;
}

std::optional<QuestionPanel::Answer> QuestionPanel::release(double lx, double ly, const Rect& view,
                                                            TextMetrics& metrics) {
  // Taken and cleared before the checks, so that no way out leaves a button held.
  const Button was = held_;
  held_ = Button::none;
  // The position is tested again, as the pointer may have left the button without a move() call in
  // between.
  if (queue_.empty() || was == Button::none || under(lx, ly, view, metrics) != was)
    return std::nullopt;
  return answer(was == Button::yes);
}

std::vector<DrawCmd> QuestionPanel::draw(const Rect& view, TextMetrics& metrics) const {
  std::vector<DrawCmd> out;
  if (queue_.empty()) return out;
  const Layout l = layout(view, metrics);
  // Commands go from back to front: the dimmed view, the panel's shadow, its rim, its body, the
  // question, then the buttons.
  out.push_back(rect_cmd(view, c_black, 0.5));
  out.push_back(
      rect_cmd(Rect{l.panel.x + shadow_offset, l.panel.y + shadow_offset, l.panel.w, l.panel.h},
               c_black, 0.5));
  out.push_back(
      rect_cmd(Rect{l.panel.x - rim, l.panel.y - rim, l.panel.w + 2 * rim, l.panel.h + 2 * rim},
               c_white, 0.1));
  out.push_back(rect_cmd(l.panel, body_colour, 0.9));
  out.push_back(text_cmd(l.panel.x + l.panel.w / 2, l.text_top, l.lines, l.line_sep, VAlign::top,
                         metrics, question_font));
  auto button = [&](const Rect& r, Colour colour, bool held, const char* label) {
    out.push_back(rect_cmd(Rect{r.x + button_shadow, r.y + button_shadow, r.w, r.h}, c_black, 0.1));
    // Like the app's selectable buttons: white while held, in their own colour otherwise.
    out.push_back(rect_cmd(r, held ? c_white : colour, 1));
    DrawCmd t = text_cmd(r.x + r.w / 2, r.y + r.h / 2, {label}, metrics.line_height(label_font),
                         VAlign::middle, metrics, label_font);
    // The label takes the button's colour while held, since white text would vanish on the white
    // face.
    if (held) t.colour = colour;
    out.push_back(std::move(t));
  };
  button(l.yes, yes_colour, held_ == Button::yes, yes_label);
  button(l.no, no_colour, held_ == Button::no, no_label);
  return out;
}

}  // namespace heartfill::sdl
