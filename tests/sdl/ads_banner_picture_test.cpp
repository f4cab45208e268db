// The bottom bar over the banner in the rendered picture of the real app on the off-screen SDL
// host: a banner 100 display pixels high on a small and on a dense display, and the bar's
// buttons standing just above its top edge, neither covered by it nor floating above it.
#include <gtest/gtest.h>

#include "app/app.hpp"
#include "platform/async.hpp"
#include "platform/runtime.hpp"
#include "sdl_test_support.hpp"
#include "shell/bar_button.hpp"
#include "state/globals.hpp"

namespace heartfill::test {
namespace {

struct DisplayCase {
  const char* name;
  Size display;
};

void PrintTo(const DisplayCase& c, std::ostream* os) {
  *os << c.name;
}

class BarOverBannerPicture : public ::testing::TestWithParam<DisplayCase> {};

// The test banner's rim colour (the banner's outer edge).
bool banner_rim(std::uint32_t p) {
  return near_rgb(p, 120, 100, 40, 12);
}
// The buttons' faces: white, or the language switch's faint rose white.
bool face(std::uint32_t p) {
  return near_rgb(p, 255, 250, 252, 6);
}

TEST_P(BarOverBannerPicture, TheBarsLowerEdgeIsJustAboveTheBannersTopEdge) {
  const Size display = GetParam().display;
  OffscreenHost host(HEARTFILL_ASSETS, true, display);
  Runtime rt(*host.host, load_sprites(HEARTFILL_ASSETS), make_rooms(), make_app_state());
  host.host->attach(rt);
  rt.start();
  // The test banner has loaded (step 30) and the main screen's buttons have popped in; then
  // the network reports its banner 100 pixels high, which the gate places on the bottom edge.
  for (int i = 0; i < 60; ++i) rt.step();
  const auto test_banner = test_ads(*host.host).placed_banner();
  ASSERT_TRUE(test_banner);
  AsyncRecord loaded;
  loaded.set("id", 9817.0)
      .set("type", "banner_load")
      .set("loaded", 1.0)
      .set("width", test_banner->w)
      .set("height", 100.0);
  rt.post_async(AsyncKind::ads, loaded);
  for (int i = 0; i < 2; ++i) rt.step();
  const SurfacePixels p = host.host->pixels().value();
  const Globals& g = globals(rt);

  // The banner's top edge: the first row of its rim, down the middle of the picture.
  const int mid = p.width / 2;
  int banner_top = -1;
  for (int y = 0; y < p.height && banner_top < 0; ++y)
    if (banner_rim(p.at(mid, y))) banner_top = y;
  ASSERT_GT(banner_top, 0);
  // Where the display's row (height - 100) lands on the surface, whose rows are layout units
  // from bUpY: the gate placed the banner there.
  double lx = 0, ly = 0;
  rt.window_to_layout(0, display.h - 100, lx, ly);
  EXPECT_NEAR(banner_top, ly - g.bUpY, 2);

  // Each button's white face: its lowest row on the button's middle column stands just above
  // the banner (the face ends a little above the button's 110-unit box).
  int buttons = 0;
  rt.each<BarButton>([&](BarButton& b) {
    ++buttons;
    const int x = static_cast<int>(b.x - g.bLeftX);
    int lowest_white = -1;  // the face's lowest row
    for (int y = 0; y < banner_top; ++y)
      if (face(p.at(x, y))) lowest_white = y;
    ASSERT_GT(lowest_white, 0) << b.kind_name();
    const int gap = banner_top - lowest_white;
    EXPECT_GE(gap, 15) << b.kind_name() << ": the banner covers the button";
    EXPECT_LE(gap, 45) << b.kind_name() << ": the button floats above the banner";
  });
  EXPECT_EQ(buttons, 5);
}

INSTANTIATE_TEST_SUITE_P(Displays, BarOverBannerPicture,
                         ::testing::Values(DisplayCase{"Small480x800", {480, 800}},
                                           DisplayCase{"Dense1440x3200", {1440, 3200}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace heartfill::test
