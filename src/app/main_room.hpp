// The main room's spawn list: the elements the main screen starts with, in creation order.
#pragma once

#include <vector>

#include "platform/runtime.hpp"

namespace heartfill {

// The name fields (his, then hers), the heart and the share button, placed by app/layout.hpp.
// The fields come before the heart so that their step runs first in every step. Elements of
// other layers (the menu background, the bottom bar) join this list where they are wired in.
std::vector<Spawn> main_room_spawns();

// The settings icon, in the top-right corner of the visible bounds. The room creates it last:
// its pop-in draws a random number, and after the house advert it leaves the advert's slot for
// a seed (--seed) what it was without the icon, so seeded runs keep their slots.
Spawn settings_icon_spawn();

}  // namespace heartfill
