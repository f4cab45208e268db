// The one rule that places the rendering surface in a window, and the runtime's mapping of
// window pixels through it.
#include "platform/surface_fit.hpp"

#include <gtest/gtest.h>

#include "runtime_fixture.hpp"

namespace heartfill::testing {
namespace {

struct FitCase {
  const char* name;
  Size window, surface;
  SurfaceFit fit;
};

void PrintTo(const FitCase& c, std::ostream* os) {
  *os << c.name;
}

class SurfaceFitCases : public ::testing::TestWithParam<FitCase> {};

TEST_P(SurfaceFitCases, ScalesToFitKeepsProportionsAndCentres) {
  const FitCase& c = GetParam();
  const SurfaceFit f = fit_surface(c.window, c.surface);
  EXPECT_DOUBLE_EQ(f.scale, c.fit.scale);
  EXPECT_DOUBLE_EQ(f.x, c.fit.x);
  EXPECT_DOUBLE_EQ(f.y, c.fit.y);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, SurfaceFitCases,
    ::testing::Values(FitCase{"Same", {800, 1280}, {800, 1280}, {1, 0, 0}},
                      FitCase{"HalfSize", {400, 640}, {800, 1280}, {0.5, 0, 0}},
                      // A wider window: bars left and right.
                      FitCase{"Wider", {1000, 1280}, {800, 1280}, {1, 100, 0}},
                      // A taller window: bars above and below.
                      FitCase{"Taller", {800, 1480}, {800, 1280}, {1, 0, 100}},
                      FitCase{"LandscapeWindow", {1366, 768}, {800, 1280}, {0.6, 443, 0}},
                      FitCase{"NoWindowYet", {0, 0}, {800, 1280}, {1, 0, 0}},
                      FitCase{"NoSurface", {800, 1280}, {0, 0}, {1, 0, 0}}),
    [](const ::testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

TEST(SurfaceFit, TheRuntimeMapsWindowPixelsThroughIt) {
  World w("fit-map");
  w.host.window = {1000, 1280};  // the 800 x 1280 surface sits 100 pixels in
  double lx = 0, ly = 0;
  w.rt.window_to_layout(100, 0, lx, ly);
  EXPECT_DOUBLE_EQ(lx, 0);
  EXPECT_DOUBLE_EQ(ly, 0);
  w.rt.window_to_layout(500, 640, lx, ly);
  EXPECT_DOUBLE_EQ(lx, 400);
  EXPECT_DOUBLE_EQ(ly, 640);
  double wx = 0, wy = 0;
  w.rt.layout_to_window(800, 1280, wx, wy);
  EXPECT_DOUBLE_EQ(wx, 900);
  EXPECT_DOUBLE_EQ(wy, 1280);
}

}  // namespace
}  // namespace heartfill::testing
