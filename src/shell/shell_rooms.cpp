/*
 * Describes rooms as data: a Spawn carries a function that creates an element, so nothing here
 * exists until a runtime calls that function.
 */
#include "shell/shell_rooms.hpp"

#include "shell/facebook.hpp"
#include "shell/init.hpp"
#include "shell/language_button.hpp"
#include "shell/menu.hpp"
#include "shell/publisher.hpp"
#include "shell/rate.hpp"
#include "shell/shell_layout.hpp"
#include "shell/twitter_button.hpp"

namespace heartfill {

RoomDef make_startup_room(const StartupAds& ads) {
  RoomDef room;
  room.name = "start";
  room.width = shell_layout::layout_width;
  room.height = shell_layout::layout_height;
  // The lambda keeps its own copy of the ads, because the reference may be to the temporary
  // default argument, which is gone once this call's full expression ends.
  room.spawns.push_back(Spawn{[ads](Runtime& rt, double x, double y, double depth) -> Element& {
                                return rt.create<VOKo_init>(x, y, depth, ads);
                              },
                              shell_layout::init_x, shell_layout::init_y,
                              shell_layout::init_depth});
  return room;
}

std::vector<Spawn> shell_main_room_spawns() {
  using namespace shell_layout;
  // The five buttons share one spawn height and depth, so only their x tells them apart.
  return {
      spawn<VOKo_menu>(menu_x, menu_y, menu_create_depth),
      spawn<VOKo_facebook>(facebook_x, bar_spawn_y, bar_depth),
      spawn<o_twitter_button>(twitter_x, bar_spawn_y, bar_depth),
      spawn<o_language_button>(language_x, bar_spawn_y, bar_depth),
      spawn<VOKo_publisher>(publisher_x, bar_spawn_y, bar_depth),
      spawn<VOKo_rate>(rate_x, bar_spawn_y, bar_depth),
  };
}

}  // namespace heartfill
