// The desktop window's default shape. The app is a portrait phone app, so a window opened without
// --display takes the shape of a phone (9 : 19.5, portrait) rather than the desktop's, as tall as
// fits in 90 % of the desktop's usable height (and, on a narrow portrait desktop, its width).
#pragma once

#include "platform/types.hpp"

namespace heartfill::sdl {

inline constexpr double phone_aspect = 19.5 / 9;  // height over width
inline constexpr double window_share = 0.9;       // of the desktop's usable area, at most

// The default window size, in whole pixels (at least 1 by 1), for a desktop whose usable area
// (without task bars and docks) is `usable`.
Size phone_window_size(Size usable);

// The window size for an explicit --display size: the display's shape, scaled down so that it
// fits in 90 % of the usable area, never up.
Size display_window_size(Size display, Size usable);

}  // namespace heartfill::sdl
