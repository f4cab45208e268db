/*
 * Measures how far content reaches into the clearance above the bar, clamped at 0 so that it never
 * sinks.
 */
#include "ui/clear_of_bar.hpp"

#include <algorithm>

#include "state/globals.hpp"
#include "ui/ui_layout.hpp"

namespace heartfill {

double clear_of_bar(const Globals& g, double bottom) {
  if (!g.bar_top) return 0;
  return std::max(0.0, bottom + ui::bar_clearance - *g.bar_top);
}

}  // namespace heartfill
