// Drawing: handlers draw through a Canvas, which records commands with the drawing state in
// force. The frame's command list goes to the host, which renders it (SDL) or keeps it for tests
// (headless). Coordinates are layout units; the list carries the view transform of the frame.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/element.hpp"
#include "platform/types.hpp"

namespace heartfill {

enum class HAlign { left, center, right };
enum class VAlign { top, middle, bottom };

// Font metrics, supplied by the host. Widths and heights are in layout units (one surface pixel
// per unit after the fit), so measuring agrees with rendering.
class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  virtual double text_width(FontId font, std::string_view text) = 0;
  virtual double line_height(FontId font) = 0;
};

struct DrawCmd {
  enum class Kind { sprite, sprite_part, rect, text };
  Kind kind = Kind::sprite;
  // Sprite and part of a sprite: the frame is drawn with its origin at (x, y), scaled by xs/ys
  // and rotated by angle about the origin. A part takes the rectangle (left, top, w, h) of the
  // frame and draws its top-left corner at (x, y), ignoring the sprite's origin.
  SpriteId sprite = no_sprite;
  int frame = 0;
  double x = 0, y = 0, xs = 1, ys = 1, angle = 0;
  double left = 0, top = 0, w = 0, h = 0;
  // Filled rectangle: from (x, y) to (x2, y2), its corners rounded by `radius` (layout units).
  // With `soft` > 0 its edge fades out over a band that wide, centred on the edge (a soft
  // shadow); otherwise the edge is sharp.
  double x2 = 0, y2 = 0;
  double radius = 0;
  double soft = 0;
  // Any kind: with clip.w > 0 the command shows only inside this rectangle (layout units).
  Rect clip;
  Colour colour = c_white;
  double alpha = 1;
  // Text: lines already broken; each line's measured width; line i's reference point is
  // (x, y + i * sep) before scaling and rotation about (x, y).
  FontId font = 0;
  HAlign halign = HAlign::left;
  VAlign valign = VAlign::top;
  double sep = 0;
  std::vector<std::string> lines;
  std::vector<double> line_widths;
  bool operator==(const DrawCmd&) const = default;
};

// A filled rectangle command over `r`, square and sharp unless the caller sets more.
inline DrawCmd rect_command(const Rect& r, Colour colour, double alpha = 1) {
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

struct ViewTransform {
  Rect view{0, 0, 800, 1280};  // layout rectangle shown
  Rect port{0, 0, 800, 1280};  // where it lands on the rendering surface
  Size surface{800, 1280};     // rendering surface size in pixels
  bool operator==(const ViewTransform&) const = default;
};

struct DrawList {
  ViewTransform transform;
  std::vector<DrawCmd> commands;
  // Equal lists draw equal pictures (the host may then keep the last one).
  bool operator==(const DrawList&) const = default;
};

class SpriteTable;

class Canvas {
 public:
  Canvas(DrawList& list, const SpriteTable& sprites, TextMetrics& metrics)
      : list_(list), sprites_(sprites), metrics_(metrics) {}

  // Drawing state.
  void set_colour(Colour c) { colour_ = c; }
  Colour colour() const { return colour_; }
  void set_alpha(double a) { alpha_ = a; }
  double alpha() const { return alpha_; }
  void set_font(FontId f) { font_ = f; }
  FontId font() const { return font_; }
  void set_halign(HAlign h) { halign_ = h; }
  void set_valign(VAlign v) { valign_ = v; }
  // What is drawn while a clip is set shows only inside it; an element that sets one clears it
  // right after, as it does with the alignment.
  void set_clip(const Rect& r) { clip_ = r; }
  void clear_clip() { clip_ = Rect{}; }

  // Sprites.
  void sprite(SpriteId spr, int frame, double x, double y, double xs, double ys, double angle,
              Colour colour, double alpha);
  void sprite_part(SpriteId spr, int frame, double left, double top, double w, double h, double x,
                   double y, double xs, double ys, Colour colour, double alpha);
  void self(const Element& e);  // the element's sprite with all its built-in properties

  // Filled rectangle in the drawing colour and alpha unless told.
  void rect(double x1, double y1, double x2, double y2);
  void rect(double x1, double y1, double x2, double y2, Colour colour, double alpha);

  // Text in the current font, colour, alpha and alignment. A '\n' breaks a line. With
  // wrap_width > 0 lines are broken by Unicode line breaking so that none is wider than
  // wrap_width (a single unbreakable piece may still be). sep < 0 means the font's line height.
  void text(double x, double y, std::string_view str);
  void text_ext(double x, double y, std::string_view str, double sep, double wrap_width);
  void text_transformed(double x, double y, std::string_view str, double xs, double ys,
                        double angle);
  void text_ext_transformed(double x, double y, std::string_view str, double sep, double wrap_width,
                            double xs, double ys, double angle);

  // Measuring in the current font (unwrapped; '\n' counts as a line break).
  double string_width(std::string_view str);
  double string_height(std::string_view str);

  TextMetrics& metrics() { return metrics_; }
  const SpriteTable& sprites() const { return sprites_; }

 private:
  DrawList& list_;
  const SpriteTable& sprites_;
  TextMetrics& metrics_;
  Colour colour_ = c_black;
  double alpha_ = 1;
  FontId font_ = 0;
  HAlign halign_ = HAlign::left;
  VAlign valign_ = VAlign::top;
  Rect clip_;
};

// Breaks text into lines no wider than max_width by UAX #14 (libunibreak); '\n' always breaks.
// The lines are balanced: as few as the width allows, and of those settings the one with the
// most even widths, so that no lone word is left on a last line where a more even break
// exists (the sum of the squares of what each line leaves of the width is least).
// Korean keeps its words whole: no break between a Hangul letter and anything but a blank,
// except inside a word wider than the line on its own, which then breaks between its syllables.
// Chinese and Japanese keep their breaks between characters. With max_width <= 0 only '\n'
// breaks. Trailing blanks at a break are dropped from the line.
std::vector<std::string> break_lines(std::string_view text, double max_width, FontId font,
                                     TextMetrics& metrics);

// The box of line i of a text command relative to the command's (x, y), before its scale and
// rotation: alignment and line separation applied. Both hosts place text by it.
Rect text_line_box(const DrawCmd& cmd, std::size_t i, double line_height);

}  // namespace heartfill
