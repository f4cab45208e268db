// Where a frame differs from the frame drawn before it: the walk of the two command lists and
// the few surface rectangles it damages. A value type without SDL, so that the rules of partial
// frames are tested on their own; the renderer gives it each command's bounds.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <vector>

#include "platform/canvas.hpp"

namespace heartfill::sdl {

// A rectangle of surface pixels; empty when its width or height is 0 or less.
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
  bool operator==(const PixelRect&) const = default;
};

// Whether a and b share a pixel (never when either is empty).
bool overlap(const PixelRect& a, const PixelRect& b);
// The smallest rectangle holding both; the other one when one is empty.
PixelRect span(const PixelRect& a, const PixelRect& b);

// A few rectangles that cover every pixel added: a rectangle that overlaps others is merged
// with them into their span, and of more than max_areas the two nearest (whose span adds the
// fewest pixels) are merged, until max_areas are left.
class AreaSet {
 public:
  static constexpr std::size_t max_areas = 4;
  void add(const PixelRect& r);
  const std::vector<PixelRect>& areas() const { return areas_; }
  // Whether r overlaps an area without lying inside it (an area's edge cuts it).
  bool cuts(const PixelRect& r) const;

 private:
  std::vector<PixelRect> areas_;
};

// What the damage needs to know of a command, from the renderer.
struct DamageRules {
  // The surface pixels the command may touch.
  std::function<PixelRect(const DrawCmd&)> bounds;
  // Whether it is drawn as copies at the textures' own sizes or as fills, which an area's edge
  // cuts exactly; a scaled or turned copy is sampled differently when cut.
  std::function<bool(const DrawCmd&)> exact;
  // Whether it is drawn again every frame, changed or not (a sprite drawn scaled from its plain
  // texture while the texture at its size is still to come).
  std::function<bool(const DrawCmd&)> redrawn;
  // Whether two commands that differ draw the same pixels all the same (a sprite turned by
  // less than its textures tell apart); none: only equal commands do.
  std::function<bool(const DrawCmd&, const DrawCmd&)> alike;
};

// Grows `areas` until no command of `commands` that is not `exact` is cut by an area's edge
// (such a command is then drawn again whole where it lies).
void take_in_cut(AreaSet& areas, std::span<const DrawCmd> commands, const DamageRules& rules);

// The areas where `now` differs from `was`. Commands match when equal or `alike`. The lists are
// walked together; where they part, the
// nearest pair ahead (within look_ahead commands of either) that matches again ends the run that
// changed (commands put in, taken out or changed), otherwise the two commands there differ.
// Each changed command's bounds, old and new, are damaged, then every command `redrawn` says;
// last, an area takes in every command that is not `exact` and that its edge cuts, until none
// is cut.
std::vector<PixelRect> frame_damage(const std::vector<DrawCmd>& was,
                                    const std::vector<DrawCmd>& now, const DamageRules& rules);
inline constexpr std::size_t look_ahead = 8;

}  // namespace heartfill::sdl
