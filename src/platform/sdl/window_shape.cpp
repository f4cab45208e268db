/*
 * Works out window sizes from a desktop's usable area, both functions rounding through whole().
 */
#include "platform/sdl/window_shape.hpp"

#include <algorithm>
#include <cmath>

namespace heartfill::sdl {

namespace {
Size whole(double w, double h) {
  return Size{std::max(1.0, std::round(w)), std::max(1.0, std::round(h))};
}
}  // namespace

Size phone_window_size(Size usable) {
  // For 1920 by 1080 the limits are 972 and 3744, so the height is 972 and the width 448.6,
  // rounded to 449.
  const double h = std::min(window_share * usable.h, window_share * usable.w * phone_aspect);
  return whole(h / phone_aspect, h);
}

Size display_window_size(Size display, Size usable) {
  const double share =
      std::min({1.0, window_share * usable.w / display.w, window_share * usable.h / display.h});
  return whole(display.w * share, display.h * share);
}

}  // namespace heartfill::sdl
