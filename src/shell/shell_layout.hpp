// Positions, depths and sizes of the shell's elements, in layout units. The main screen's other
// elements are placed by the app's own layout table.
#pragma once

namespace heartfill::shell_layout {

// The fixed layout every room shares. Fitting measures it from the start-up room, so the
// start-up room carries it.
inline constexpr double layout_width = 800;
inline constexpr double layout_height = 1280;

// Start-up room: the start-up element, the rate-prompt state holder it creates and the
// screen-fitting element all stand at the origin, depth 0.
inline constexpr double init_x = 0;
inline constexpr double init_y = 0;
inline constexpr double init_depth = 0;
inline constexpr double rate_init_depth = 0;
inline constexpr double up_scale_depth = 0;

// Main screen: the background element, and the rate-prompt trigger it creates.
inline constexpr double menu_x = 0;
inline constexpr double menu_y = 0;
inline constexpr double menu_create_depth = 0;
inline constexpr double menu_depth = 10;  // set at creation: behind the rest of the screen
inline constexpr double rate_checker_depth = -10;

// Background art: its size, which the drawing scale stretches over the visible bounds; and the
// decoration's tile, the layout's size, drawn at scale 1 from the layout's origin.
inline constexpr double background_width = 640;
inline constexpr double background_height = 1024;
inline constexpr double decor_tile_width = layout_width;
inline constexpr double decor_tile_height = layout_height;

// Bottom bar: one x per button, all standing this far above the visible bottom edge, or above
// the banner's top edge while a banner is placed (Globals::banner_layout_height).
inline constexpr double bar_above_bottom = 80;
inline constexpr double bar_spawn_y = layout_height - bar_above_bottom;  // replaced at creation
inline constexpr double bar_depth = 0;
inline constexpr double facebook_x = 100;
inline constexpr double twitter_x = 250;
inline constexpr double language_x = 400;
inline constexpr double publisher_x = 550;
inline constexpr double rate_x = 700;

// The language switch's label: above the button's centre, at a reduced size.
inline constexpr double language_label_dy = -12;
inline constexpr double language_label_scale = 0.7;

}  // namespace heartfill::shell_layout
