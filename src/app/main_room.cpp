#include "app/main_room.hpp"

#include "ads/ads_gate.hpp"
#include "app/layout.hpp"
#include "state/globals.hpp"
#include "ui/calldorado_settings.hpp"
#include "ui/center_heart.hpp"
#include "ui/share_button.hpp"
#include "ui/text_field_her.hpp"
#include "ui/text_field_his.hpp"

namespace heartfill {

namespace {

// The heart with the ads gate's parts: its readiness poll and its advert-face tap.
Element& make_heart(Runtime& rt, double x, double y, double depth) {
  o_center_heart& heart = rt.create<o_center_heart>(x, y, depth);
  heart.readiness_poll = [](o_center_heart& h) { GMA_update(h.rt()); };
  heart.on_advert_face_tap = [](o_center_heart& h) { GMA_show_advert(h.rt()); };
  return heart;
}

// The settings icon, in the top-right corner of the visible bounds (of the layout while the
// screen is not fitted, as in tests of the main screen alone).
Element& make_settings_icon(Runtime& rt, double, double, double depth) {
  const Globals& g = globals(rt);
  const bool fitted = g.bWidth > 0 && g.bHeight > 0;
  const double right = fitted ? g.bRightX : layout::width;
  const double top = fitted ? g.bUpY : 0;
  return rt.create<o_calldorado_settings>(right - layout::settings_right_inset,
                                          top + layout::settings_top_inset, depth);
}

}  // namespace

std::vector<Spawn> main_room_spawns() {
  return {
      spawn<o_text_field_his>(layout::his_field_x, layout::his_field_y, layout::his_field_depth),
      spawn<o_text_field_her>(layout::her_field_x, layout::her_field_y, layout::her_field_depth),
      Spawn{make_heart, layout::heart_x, layout::heart_y, layout::heart_depth},
      spawn<o_share_button>(layout::share_x, layout::share_y, layout::share_depth),
  };
}

Spawn settings_icon_spawn() {
  return Spawn{make_settings_icon, 0, 0, layout::settings_depth};
}

}  // namespace heartfill
