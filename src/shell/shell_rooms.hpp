// The shell's part of the room list: the start-up room, and the shell's elements of the main
// room (the background and the bottom bar). The app's wiring joins them with the main screen's
// other elements.
#pragma once

#include <vector>

#include "platform/runtime.hpp"
#include "shell/init.hpp"

namespace heartfill {

// The start-up room: the layout size every room shares, holding VOKo_init with `ads`.
RoomDef make_startup_room(const StartupAds& ads = {});

// VOKo_menu, then the five bottom-bar buttons, at their layout positions.
std::vector<Spawn> shell_main_room_spawns();

}  // namespace heartfill
