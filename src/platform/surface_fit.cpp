/*
 * The smaller ratio keeps both sides inside the window; the slack is halved. A 300 x 100 window
 * and a 100 x 100 surface give scale 1, x 100.
 */
#include "platform/surface_fit.hpp"

#include <algorithm>

namespace heartfill {

SurfaceFit fit_surface(Size window, Size surface) {
  if (window.w <= 0 || window.h <= 0 || surface.w <= 0 || surface.h <= 0) return {};
  SurfaceFit f;
  f.scale = std::min(window.w / surface.w, window.h / surface.h);
  f.x = (window.w - surface.w * f.scale) / 2;
  f.y = (window.h - surface.h * f.scale) / 2;
  return f;
}

}  // namespace heartfill
