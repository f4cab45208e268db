// The one rule that keeps the main screen's own content above the bottom bar: the keyboard's
// keys and the verdict rise just as far as the bar's top edge (Globals::bar_top, which the bar
// publishes) demands, and stay where the layout puts them while the bar is low enough.
#pragma once

namespace heartfill {

struct Globals;

// How far content whose lowest edge stands at `bottom` (layout units) must rise to keep
// ui::bar_clearance above the bar's top edge: 0 while no bar is placed or it is low enough.
double clear_of_bar(const Globals& g, double bottom);

}  // namespace heartfill
