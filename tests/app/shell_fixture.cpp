#include "shell_fixture.hpp"

namespace heartfill::testing {

RoomDef shell_test_main_room() {
  RoomDef room;
  room.name = "main";
  room.width = 800;
  room.height = 1280;
  room.spawns = shell_main_room_spawns();
  return room;
}

}  // namespace heartfill::testing
