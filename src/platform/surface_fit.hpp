// The one rule by which the rendering surface sits in a window: scaled to fit, proportions
// kept, centred (letterboxed). The runtime maps window pixels to layout units through it, and
// the SDL host places the surface in the real window and maps the pointer back through it, so
// hit tests and rendering agree.
#pragma once

#include "platform/types.hpp"

namespace heartfill {

struct SurfaceFit {
  double scale = 1;
  double x = 0;  // the surface's left edge in the window
  double y = 0;  // its top edge
};

// Where a surface of `surface` pixels lands in a window of `window` pixels. With either size
// empty the surface sits at the origin at its own size.
SurfaceFit fit_surface(Size window, Size surface);

}  // namespace heartfill
