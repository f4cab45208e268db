/*
 * Finds what must be painted again by comparing two command lists, and keeps the result as a few
 * rectangles. frame_damage walks both lists, feeds the bounds of each command that changed or must
 * be redrawn into an AreaSet, then calls take_in_cut to widen the areas. The stored areas never
 * overlap one another: add merges until that holds, and the rest relies on it. A command's look
 * and bounds come only from the DamageRules callbacks.
 */
#include "platform/sdl/damage.hpp"

#include <algorithm>
#include <cstdint>

namespace heartfill::sdl {

bool overlap(const PixelRect& a, const PixelRect& b) {
  if (a.empty() || b.empty()) return false;
  // Strict comparison, so rectangles that only touch do not overlap: x 0 to 10 and x 10 to 15 give
  // 10 < 10.
  return std::max(a.x, b.x) < std::min(a.x + a.w, b.x + b.w) &&
         std::max(a.y, b.y) < std::min(a.y + a.h, b.y + b.h);
}

PixelRect span(const PixelRect& a, const PixelRect& b) {
  if (a.empty()) return b.empty() ? PixelRect{} : b;
  if (b.empty()) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return PixelRect{x0, y0, x1 - x0, y1 - y0};
}

namespace {

std::int64_t pixels(const PixelRect& r) {
  // Widened before multiplying, since a large width times height can overflow an int.
  return static_cast<std::int64_t>(r.w) * r.h;
}

}  // namespace

void AreaSet::add(const PixelRect& added) {
  if (added.empty()) return;
  PixelRect r = added;
  for (bool merged = true; merged;) {
    merged = false;
    // After a merge the scan restarts, because the grown r may now reach areas it had already
    // passed.
    for (auto it = areas_.begin(); it != areas_.end(); ++it)
      if (overlap(*it, r)) {
        r = span(*it, r);
        areas_.erase(it);
        merged = true;
        break;
      }
  }
  areas_.push_back(r);
  if (areas_.size() <= max_areas) return;
  // One too many: the two whose span takes in the fewest pixels besides their own become that
  // span (a row of buttons popping in becomes its strip, not the span of the whole screen),
  // which may then take in others it overlaps.
  std::size_t first = 0, second = 1;
  // Works as "none yet": the areas are disjoint, so a real extra is never negative.
  std::int64_t least = -1;
  for (std::size_t i = 0; i < areas_.size(); ++i)
    for (std::size_t j = i + 1; j < areas_.size(); ++j) {
      const std::int64_t extra =
          pixels(span(areas_[i], areas_[j])) - pixels(areas_[i]) - pixels(areas_[j]);
      if (least < 0 || extra < least) least = extra, first = i, second = j;
    }
  const PixelRect joined = span(areas_[first], areas_[second]);
  // The later index goes first; erasing the earlier one would shift it.
  areas_.erase(areas_.begin() + static_cast<std::ptrdiff_t>(second));
  areas_.erase(areas_.begin() + static_cast<std::ptrdiff_t>(first));
  // Three areas remain here, so this call ends with at most four and recurses no further.
  add(joined);
}

bool AreaSet::cuts(const PixelRect& r) const {
  for (const PixelRect& a : areas_) {
    if (!overlap(a, r)) continue;
    const bool inside =
        r.x >= a.x && r.y >= a.y && r.x + r.w <= a.x + a.w && r.y + r.h <= a.y + a.h;
    if (!inside) return true;
  }
  return false;
}

std::vector<PixelRect> frame_damage(const std::vector<DrawCmd>& was,
                                    const std::vector<DrawCmd>& now, const DamageRules& rules) {
  AreaSet areas;
  const auto match = [&rules](const DrawCmd& a, const DrawCmd& b) {
    return a == b || (rules.alike && rules.alike(a, b));
  };
  std::size_t i = 0, j = 0;
  while (i < was.size() || j < now.size()) {
    if (i < was.size() && j < now.size() && match(was[i], now[j])) {
      ++i, ++j;
      continue;
    }
    std::size_t skip_was = 0, skip_now = 0;
    bool found = false;
    // Tries the fewest skipped commands first. With was A B C and now A C, d = 1 and a = 1 pair
    // the Cs, so only B is damaged.
    for (std::size_t d = 1; d <= look_ahead && !found; ++d)
      for (std::size_t a = 0; a <= d && !found; ++a) {
        const std::size_t wi = i + a, nj = j + (d - a);
        if (wi < was.size() && nj < now.size() && match(was[wi], now[nj])) {
          skip_was = a;
          skip_now = d - a;
          found = true;
        }
      }
    // Stepping each unfinished list by one guarantees progress, and damages whatever is left once
    // the other list has ended.
    if (!found) {
      skip_was = i < was.size() ? 1 : 0;
      skip_now = j < now.size() ? 1 : 0;
    }
    for (std::size_t k = 0; k < skip_was; ++k) areas.add(rules.bounds(was[i + k]));
    for (std::size_t k = 0; k < skip_now; ++k) areas.add(rules.bounds(now[j + k]));
    i += skip_was;
    j += skip_now;
  }
  for (const DrawCmd& c : now)
    if (rules.redrawn(c)) areas.add(rules.bounds(c));
  take_in_cut(areas, now, rules);
  return areas.areas();
}

void take_in_cut(AreaSet& areas, std::span<const DrawCmd> commands, const DamageRules& rules) {
  // Each growth can cut commands the area did not reach before: looked at again from the first.
  for (bool grown = !areas.areas().empty(); grown;) {
    grown = false;
    for (const DrawCmd& c : commands) {
      if (rules.exact(c)) continue;
      const PixelRect b = rules.bounds(c);
      if (areas.cuts(b)) {
        // Some area now holds b whole and areas only grow, so with steady bounds each command is
        // added at most once and the loop ends.
        areas.add(b);
        grown = true;
        break;
      }
    }
  }
}

}  // namespace heartfill::sdl
