// The main room's layout: where each element of the main screen stands, in layout units, and
// the order in which the room creates them. The fields come before the heart so that their step
// runs first; nothing the room places lies under a key (the keys fill y 740 to 1105). The key
// table itself, the depths and the colours are in ui/ui_layout.hpp, next to the kinds that use
// them.
#pragma once

#include "shell/shell_layout.hpp"
#include "ui/ui_layout.hpp"

namespace heartfill::layout {

// The layout every room shares; the shell's fitting measures it, so the shell holds it.
inline constexpr double width = shell_layout::layout_width;
inline constexpr double height = shell_layout::layout_height;

// Name fields: art 560 x 90 with its origin at its centre.
inline constexpr double his_field_x = 400;
inline constexpr double his_field_y = 190;
inline constexpr double his_field_depth = 6;  // until its first tap, then ui::depth_field
inline constexpr double her_field_x = 400;
inline constexpr double her_field_y = 310;
inline constexpr double her_field_depth = ui::depth_field;

// The heart: faces 300 x 240 with their origin at (130, 120), so its middle is at x + 20.
inline constexpr double heart_x = 380;
inline constexpr double heart_y = 560;
inline constexpr double heart_depth = ui::depth_heart;

// The share button: origin at its centre, since it rotates.
inline constexpr double share_x = 690;
inline constexpr double share_y = 430;
inline constexpr double share_depth = 4;

// The settings icon: art 90 x 90 about its centre, its blinking badge 40 x 40 centred 80 above
// it. It stands in the visible bounds' top-right corner, 20 in from both edges (badge
// included), where it meets no other control on any screen's shape: on the layout itself it
// ends 10 right of the name fields and far above the share button.
inline constexpr double settings_right_inset = 65;  // from the visible right edge to its centre
inline constexpr double settings_top_inset = 120;   // from the visible top edge to its centre
inline constexpr double settings_depth = 4;

// The house advert: placed at the layout's corner; it fits its picture to the layout itself.
inline constexpr double house_x = 0;
inline constexpr double house_y = 0;

// The lowest point anything of the room may reach above the keys.
inline constexpr double keys_top = ui::key_row1_y;

}  // namespace heartfill::layout
