/*
 * Lays out, draws and answers a yes/no question. The box, the wrapped text and the buttons are
 * worked out afresh from the view and the metrics on each use; hit tests, named buttons and
 * drawing share that one layout, so the places that can be pressed match what is drawn. A press
 * arms the button under it in held_, and a release on the same button calls answer, which posts
 * the record and closes the panel.
 */
#include "platform/question_panel.hpp"

#include <algorithm>

namespace heartfill {

namespace {

LayoutPoint middle(const Rect& r) {
  return {r.x + r.w / 2, r.y + r.h / 2};
}

Rect moved(const Rect& r, double d) {
  return {r.x + d, r.y + d, r.w, r.h};
}

Rect grown(const Rect& r, double d) {
  return {r.x - d, r.y - d, r.w + 2 * d, r.h + 2 * d};
}

void add_rect(std::vector<DrawCmd>& out, const Rect& r, Colour colour, double alpha, double radius,
              double soft = 0) {
  // A style leaves out a shape, such as the shade or a shadow, by giving it zero alpha.
  if (alpha <= 0) return;
  DrawCmd c = rect_command(r, colour, alpha);
  c.radius = radius;
  c.soft = soft;
  out.push_back(std::move(c));
}

void add_text(std::vector<DrawCmd>& out, double x, double y, std::vector<std::string> lines,
              double sep, VAlign valign, TextMetrics& metrics, FontId font, Colour colour,
              double scale) {
  DrawCmd c;
  c.kind = DrawCmd::Kind::text;
  c.x = x;
  c.y = y;
  c.xs = c.ys = scale;
  c.font = font;
  c.colour = colour;
  c.halign = HAlign::center;
  c.valign = valign;
  c.sep = sep;
  // Widths are measured without the scale, which the command carries in xs and ys. This has to
  // come before lines is moved from.
  for (const std::string& l : lines) c.line_widths.push_back(metrics.text_width(font, l));
  c.lines = std::move(lines);
  out.push_back(std::move(c));
}

}  // namespace

QuestionPanel::Layout QuestionPanel::layout(const Rect& view, TextMetrics& metrics) const {
  const QuestionStyle& s = style_;
  const double scale = s.text_scale > 0 ? s.text_scale : 1;
  Layout l;
  // The box shrinks to keep a margin on both sides of a narrow view: width 600, margin 40 and a
  // view 500 wide give w = 420 and text_w = 340.
  const double w = std::min(s.width, view.w - 2 * s.margin);
  const double text_w = w - 2 * s.margin;
  // Text is measured unscaled, so the room is divided by the scale: 340 units at scale 2 break at
  // 170.
  l.lines = break_lines(text_, text_w / scale, s.text_font, metrics);
  l.line_sep = metrics.line_height(s.text_font) * scale;
  const double text_h = static_cast<double>(l.lines.size()) * l.line_sep;
  const double h = s.margin + text_h + s.margin + s.button_height + s.margin;
  l.panel = Rect{view.x + (view.w - w) / 2, view.y + (view.h - h) / 2, w, h};
  l.text_top = l.panel.y + s.margin;
  const double buttons_y = l.text_top + text_h + s.margin;
  // The buttons shrink together when the box is narrow: w = 420, margin 40 and gap 20 leave at
  // most 160 each. Yes then spans mid - 170 to mid - 10, and no spans mid + 10 to mid + 170.
  const double bw = std::min(s.button_width, (w - 2 * s.margin - s.button_gap) / 2);
  const double mid = l.panel.x + w / 2;
  l.yes = Rect{mid - s.button_gap / 2 - bw, buttons_y, bw, s.button_height};
  l.no = Rect{mid + s.button_gap / 2, buttons_y, bw, s.button_height};
  return l;
}

bool QuestionPanel::answer(PanelContext& ctx, bool yes) {
  // A question posts at most one record; a further answer before the panel is dropped returns
  // false.
  if (closed()) return false;
  AsyncRecord r;
  r.set("id", static_cast<double>(id_)).set("status", yes ? 1.0 : 0.0);
  ctx.post(AsyncKind::dialog, std::move(r));
  held_ = Button::none;
  close();
  return true;
}

QuestionPanel::Button QuestionPanel::under(PanelContext& ctx, double lx, double ly) const {
  const Layout l = layout(ctx.view, ctx.metrics);
  if (l.yes.contains(lx, ly)) return Button::yes;
  if (l.no.contains(lx, ly)) return Button::no;
  return Button::none;
}

void QuestionPanel::press(PanelContext& ctx, double lx, double ly) {
  held_ = under(ctx, lx, ly);
}

void QuestionPanel::move(PanelContext& ctx, double lx, double ly) {
  // Sliding off the button disarms it for the rest of the press; coming back does not arm it
  // again.
  if (held_ != Button::none && under(ctx, lx, ly) != held_) held_ = Button::none;
}

void QuestionPanel::release(PanelContext& ctx, double lx, double ly) {
  const Button was = held_;
  held_ = Button::none;
  // A press that began outside both buttons left held_ at none, so releasing it over a button
  // answers nothing.
  if (was != Button::none && under(ctx, lx, ly) == was) answer(ctx, was == Button::yes);
}

std::optional<LayoutPoint> QuestionPanel::button(PanelContext& ctx, std::string_view name) const {
  const Layout l = layout(ctx.view, ctx.metrics);
  if (name == "yes") return middle(l.yes);
  if (name == "no") return middle(l.no);
  return std::nullopt;
}

void QuestionPanel::draw(PanelContext& ctx, std::vector<DrawCmd>& out) const {
  const QuestionStyle& s = style_;
  const Layout l = layout(ctx.view, ctx.metrics);
  add_rect(out, ctx.view, s.shade_colour, s.shade_alpha, 0);
  add_rect(out, moved(l.panel, s.shadow_offset), s.shadow_colour, s.shadow_alpha, s.corner_radius,
           s.shadow_softness);
  // The rim is a larger rectangle laid under the panel. Its radius grows by the rim width to
  // follow the panel's curve, but square corners stay square.
  if (s.rim_width > 0)
    add_rect(out, grown(l.panel, s.rim_width), s.rim_colour, s.rim_alpha,
             s.corner_radius > 0 ? s.corner_radius + s.rim_width : 0);
  add_rect(out, l.panel, s.panel_colour, s.panel_alpha, s.corner_radius);
  add_text(out, l.panel.x + l.panel.w / 2, l.text_top, l.lines, l.line_sep / s.text_scale,
           VAlign::top, ctx.metrics, s.text_font, s.text_colour, s.text_scale);
  auto button = [&](const Rect& r, Colour colour, bool held, const std::string& label) {
    add_rect(out, moved(r, s.button_shadow_offset), s.button_shadow_colour, s.button_shadow_alpha,
             s.button_radius);
    // Like the app's selectable buttons: the colours swap while held.
    add_rect(out, r, held ? s.label_colour : colour, 1, s.button_radius);
    add_text(out, r.x + r.w / 2, r.y + r.h / 2, {label}, ctx.metrics.line_height(s.label_font),
             VAlign::middle, ctx.metrics, s.label_font, held ? colour : s.label_colour,
             s.label_scale);
  };
  // Because move clears held_, a button gets its normal colours back in the next drawing after the
  // finger slides off.
  button(l.yes, s.yes_colour, held_ == Button::yes, s.yes_label);
  button(l.no, s.no_colour, held_ == Button::no, s.no_label);
}

}  // namespace heartfill
