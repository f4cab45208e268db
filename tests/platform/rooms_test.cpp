// Rooms, views and the mapping from the window to layout units.
#include <gtest/gtest.h>

#include "runtime_fixture.hpp"

namespace heartfill::testing {
namespace {

using ::testing::ElementsAre;

class Named : public Recorder {
 public:
  HF_KIND(named, Recorder)
  using Recorder::Recorder;
};

std::vector<RoomDef> two_rooms(Journal* j) {
  RoomDef start{"start", 800, 1280, {}, {}};
  start.spawns.push_back(Spawn{[j](Runtime& rt, double x, double y, double d) -> Element& {
                                 auto& e = rt.create<Named>(x, y, d, j, "keeper");
                                 e.persistent = true;
                                 return e;
                               },
                               0, 0, 0});
  start.spawns.push_back(Spawn{[j](Runtime& rt, double x, double y, double d) -> Element& {
                                 return rt.create<Named>(x, y, d, j, "local");
                               },
                               0, 0, 0});
  RoomDef main{"main", 800, 1280, {}, {}};
  main.spawns.push_back(Spawn{[j](Runtime& rt, double x, double y, double d) -> Element& {
                                return rt.create<Named>(x, y, d, j, "menu");
                              },
                              0, 0, 0});
  return {start, main};
}

TEST(Rooms, GoingOnRemovesAllButPersistentElementsAtTheEndOfTheFrame) {
  Journal j;
  HeadlessHost host(fresh_temp_dir("rooms"));
  Runtime rt(host, test_sprites(), two_rooms(&j));
  rt.start();
  EXPECT_THAT(j, ElementsAre("keeper:create", "local:create"));
  j.clear();
  rt.goto_next_room();
  rt.step();
  // The whole frame runs in the old room; then the room changes.
  EXPECT_THAT(j, ElementsAre("keeper:step", "local:step", "keeper:draw", "local:draw",
                             "keeper:draw_end", "local:draw_end", "local:destroy", "menu:create"));
  EXPECT_EQ(rt.room_index(), 1);
  j.clear();
  rt.restart_room();
  rt.step();
  EXPECT_THAT(j, ElementsAre("keeper:step", "menu:step", "keeper:draw", "menu:draw",
                             "keeper:draw_end", "menu:draw_end", "menu:destroy", "menu:create"));
  EXPECT_EQ(rt.count<Named>(), 2);
  // There is no room after the last one: the request is logged and nothing changes.
  rt.goto_next_room();
  rt.step();
  EXPECT_EQ(rt.room_index(), 1);
  EXPECT_EQ(host.log_lines.back(), "runtime: there is no room after 'main'");
}

TEST(Rooms, ARoomChangeDropsEveryTween) {
  Journal j;
  HeadlessHost host(fresh_temp_dir("roomtween"));
  Runtime rt(host, test_sprites(), two_rooms(&j));
  rt.start();
  Element* keeper = rt.first_of_kind("named");
  rt.tween(*keeper, TweenProperty::scale, 3, 1, Curve::linear);
  rt.goto_next_room();
  rt.step();
  EXPECT_EQ(rt.tween_count(), 0u);
}

TEST(Views, WindowPointsMapThroughTheSurfacePortAndView) {
  World w("views");
  // A layout of 800 x 1280 fitted to a taller screen: the view shows y -100 .. 1380 in a port
  // of 800 x 1480, and the surface is drawn into a window of 400 x 800 (letterboxed: scale
  // 0.5, a 30-pixel band above and below).
  View& v = w.rt.view();
  v.enabled = true;
  v.has_rect = true;
  v.rect = {0, -100, 800, 1480};
  v.port.rect = {0, 0, 800, 1480};
  w.rt.resize_surface(800, 1480);
  w.host.window = {400, 800};
  struct Case {
    double wx, wy, lx, ly;
  };
  const std::vector<Case> cases = {
      {0, 30, 0, -100}, {400, 770, 800, 1380}, {200, 400, 400, 640}, {100, 80, 200, 0}};
  for (const Case& c : cases) {
    double lx, ly, wx, wy;
    w.rt.window_to_layout(c.wx, c.wy, lx, ly);
    EXPECT_NEAR(lx, c.lx, 1e-9);
    EXPECT_NEAR(ly, c.ly, 1e-9);
    w.rt.layout_to_window(c.lx, c.ly, wx, wy);
    EXPECT_NEAR(wx, c.wx, 1e-9);
    EXPECT_NEAR(wy, c.wy, 1e-9);
  }
  // Input goes through the same mapping: a press at window (100, 80) lands on layout (200, 0).
  w.add("target", 150, -50, 0, "square");
  w.host.press(100, 80);
  EXPECT_THAT(w.step(), ElementsAre("target:pressed", "target:step"));
  EXPECT_DOUBLE_EQ(w.rt.touch().x, 200);
  EXPECT_DOUBLE_EQ(w.rt.touch().y, 0);
}

TEST(Views, ARoomWithoutAViewShowsItsWholeLayout) {
  World w("noview");
  const ViewTransform t = w.rt.view_transform();
  EXPECT_EQ(t.view.w, 800);
  EXPECT_EQ(t.view.h, 1280);
  EXPECT_EQ(t.port.w, 800);
  EXPECT_EQ(t.surface.h, 1280);
}

}  // namespace
}  // namespace heartfill::testing
