// An SVG's text made to show one part of its picture: its root element's size and view box
// replaced, so that the SVG rasteriser, whose canvas is the root's size, works on that part alone
// (the art rasters' mostly clear pictures, rastered only where they show). Internal to the SDL
// host.
#pragma once

#include <optional>
#include <string>
#include <vector>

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

// A child element of the root: whether it draws anything itself (definitions, gradients and
// descriptions do not), and the box of user space it draws within when its own attributes tell
// (a circle, ellipse, rect, or path of absolute commands, with no transform, stroke or style):
// a curve lies within its control points, and nothing else widens it.
struct SvgElement {
  bool draws = true;
  std::optional<SvgView> box;
};
// The root's child elements in order; nullopt as for svg_root, or when an element never ends.
std::optional<std::vector<SvgElement>> svg_elements(const std::string& svg);

// The same SVG showing `part` of its user space on a root of `width` x `height`, every other
// attribute and all the content kept; or, given `keep` (one a child element, as svg_elements
// lists them), only the drawing elements it keeps, and every one that draws nothing. nullopt as
// for svg_root and svg_elements.
std::optional<std::string> svg_showing(const std::string& svg, const SvgView& part, double width,
                                       double height, const std::vector<bool>& keep = {});

// The same SVG showing its whole picture on a root of `width` x `height`, stretched to fill it
// when the proportions differ (preserveAspectRatio="none"), so that a picture drawn unevenly is
// rastered at the size it is drawn rather than at its own proportions and squashed after.
// nullopt as for svg_root.
std::optional<std::string> svg_stretched(const std::string& svg, double width, double height);

}  // namespace heartfill::sdl
