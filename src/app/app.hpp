// The app's wiring: its rooms, its app-wide state and the script hooks. Hosts (the program's
// main, the tests) build a Runtime from these.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/runtime.hpp"
#include "platform/script.hpp"
#include "shell/init.hpp"

namespace heartfill {

struct AppOptions {
  bool main_room_only = false;  // start in the main room with a fixed fit (tests, sample)
};

// The ads gate's share of the start-up element.
StartupAds startup_ads();
// The room list: [start-up room, main room].
std::vector<RoomDef> make_rooms(const AppOptions& options = {});
std::unique_ptr<AppState> make_app_state();
// `type` and `state` of the script format for this app.
ScriptHooks make_script_hooks(Runtime& rt);
// The parse-time check of `type` lines: every character must have a key on the on-screen
// keyboard (the capitals A to Z and the blank).
TypeCheck script_type_check();
// The sprite table from assets/art/manifest.txt (throws with a clear message when it is bad).
SpriteTable load_sprites(const std::string& assets_dir);

}  // namespace heartfill
