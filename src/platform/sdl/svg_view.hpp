// An SVG's text made to show one part of its picture: its root element's size and view box
// replaced, so that the SVG rasteriser, whose canvas is the root's size, works on that part alone
// (the art rasters' mostly clear pictures, rastered only where they show). Internal to the SDL
// host.
#pragma once

#include <optional>
#include <string>

namespace heartfill::sdl {

// A rectangle of an SVG's user space.
struct SvgView {
  double x = 0, y = 0, w = 0, h = 0;
};

// The root element's size (width and height, in user units or px) and the part of user space it
// shows (its viewBox, or the origin and its size without one). nullopt when the text has no
// <svg> root or these cannot be read as plain numbers.
struct SvgRoot {
  double width = 0, height = 0;
  SvgView view;
};
std::optional<SvgRoot> svg_root(const std::string& svg);

// The same SVG showing `part` of its user space on a root of `width` x `height`, every other
// attribute and all the content kept; nullopt as for svg_root.
std::optional<std::string> svg_showing(const std::string& svg, const SvgView& part, double width,
                                       double height);

}  // namespace heartfill::sdl
