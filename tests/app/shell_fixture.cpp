#include "shell_fixture.hpp"

#include "app/main_room.hpp"

namespace heartfill::testing {

RoomDef shell_test_main_room() {
  RoomDef room;
  room.name = "main";
  room.width = 800;
  room.height = 1280;
  // The shell's elements first (the background, the bottom bar), then the main screen's own,
  // which keep their order among themselves: the fields before the heart.
  room.spawns = shell_main_room_spawns();
  for (Spawn& s : main_room_spawns()) room.spawns.push_back(std::move(s));
  room.spawns.push_back(settings_icon_spawn());
  return room;
}

}  // namespace heartfill::testing
