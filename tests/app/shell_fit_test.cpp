// Screen fitting: the arithmetic, the run through the start-up room, the debug lines and the
// views of the later rooms.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/number_text.hpp"
#include "shell/up_scale2_land.hpp"
#include "shell_fixture.hpp"

namespace heartfill::testing {
namespace {

using ::testing::ElementsAre;

struct FitCase {
  double layout_w, layout_h;
  double display_w, display_h;
  bool portrait;
  double width, height, x, y;
};

void PrintTo(const FitCase& c, std::ostream* os) {
  *os << c.layout_w << "x" << c.layout_h << " on " << c.display_w << "x" << c.display_h;
}

class FitFigures : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitFigures, ViewSizeAndPosition) {
  const FitCase& c = GetParam();
  const Fit f = compute_fit(c.layout_w, c.layout_h, c.display_w, c.display_h);
  EXPECT_EQ(f.portrait, c.portrait);
  EXPECT_DOUBLE_EQ(f.width, c.width);
  EXPECT_DOUBLE_EQ(f.height, c.height);
  EXPECT_DOUBLE_EQ(f.x, c.x);
  EXPECT_DOUBLE_EQ(f.y, c.y);
}

// The layout of 600 x 900 and its five figures, and a landscape layout that takes the second
// landscape case.
INSTANTIATE_TEST_SUITE_P(
    Layout600x900, FitFigures,
    ::testing::Values(FitCase{600, 900, 1080, 2160, true, 600, 1200, 0, -150},
                      FitCase{600, 900, 1170, 2532, true, 600, 1298, 0, -199},
                      FitCase{600, 900, 1000, 1250, true, 720, 900, -60, 0},
                      FitCase{600, 900, 1366, 768, false, 1600.78125, 900, -500, 0},
                      FitCase{600, 900, 1000, 1000, false, 900, 900, -150, 0},
                      FitCase{900, 600, 1000, 1000, false, 900, 900, 0, -150}));

// The same screens on this app's 800 x 1280 layout. 1170 x 2532 gives 1731.28 rounded to 1731
// and a position of -225.5, which rounds away from zero to -226. A screen of the layout's own
// proportions shows the layout as it is.
INSTANTIATE_TEST_SUITE_P(
    Layout800x1280, FitFigures,
    ::testing::Values(FitCase{800, 1280, 1080, 2160, true, 800, 1600, 0, -160},
                      FitCase{800, 1280, 1170, 2532, true, 800, 1731, 0, -226},
                      FitCase{800, 1280, 1000, 1250, true, 1024, 1280, -112, 0},
                      FitCase{800, 1280, 1366, 768, false, 1280.0 * 1366 / 768, 1280, -738, 0},
                      FitCase{800, 1280, 1000, 1000, false, 1280, 1280, -240, 0},
                      FitCase{800, 1280, 1600, 2560, true, 800, 1280, 0, 0}));

struct BoundsCase {
  double display_w, display_h;
  double left, right, up, down;
  double surface_w, surface_h;
};

void PrintTo(const BoundsCase& c, std::ostream* os) {
  *os << c.display_w << "x" << c.display_h;
}

class FitRun : public ::testing::TestWithParam<BoundsCase> {};

// A whole start: the bounds, the current and the later room's view, the surface and the move
// to the main room.
TEST_P(FitRun, StartUpFitsAndMovesOn) {
  const BoundsCase& c = GetParam();
  AppRun run(shell_temp_dir("fit"), [&](HeadlessHost& h) {
    h.display = {c.display_w, c.display_h};
    h.window = {c.display_w, c.display_h};
  });
  ASSERT_TRUE(run.reach_main());
  const Globals& g = run.g();
  EXPECT_DOUBLE_EQ(g.bLeftX, c.left);
  EXPECT_DOUBLE_EQ(g.bRightX, c.right);
  EXPECT_DOUBLE_EQ(g.bUpY, c.up);
  EXPECT_DOUBLE_EQ(g.bDownY, c.down);
  EXPECT_DOUBLE_EQ(g.bWidth, c.right - c.left);
  EXPECT_DOUBLE_EQ(g.bHeight, c.down - c.up);
  const Rect v = run.rt->view_rect();
  EXPECT_DOUBLE_EQ(v.x, c.left);
  EXPECT_DOUBLE_EQ(v.y, c.up);
  EXPECT_DOUBLE_EQ(v.w, c.right - c.left);
  EXPECT_DOUBLE_EQ(v.h, c.down - c.up);
  const Rect p = run.rt->port_rect();
  EXPECT_EQ(p.x, 0);
  EXPECT_EQ(p.y, 0);
  EXPECT_EQ(p.w, c.surface_w);
  EXPECT_EQ(p.h, c.surface_h);
  EXPECT_EQ(run.rt->surface_size().w, c.surface_w);
  EXPECT_EQ(run.rt->surface_size().h, c.surface_h);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FitRun,
    ::testing::Values(BoundsCase{1080, 2160, 0, 800, -160, 1440, 800, 1600},
                      BoundsCase{1170, 2532, 0, 800, -226, 1505, 800, 1731},
                      BoundsCase{1000, 1250, -112, 912, 0, 1280, 1024, 1280},
                      // The landscape view keeps its fraction; the port and surface round it.
                      BoundsCase{1366, 768, -738, -738 + 1280.0 * 1366 / 768, 0, 1280, 2277, 1280},
                      BoundsCase{1000, 1000, -240, 1040, 0, 1280, 1280, 1280},
                      BoundsCase{800, 1280, 0, 800, 0, 1280, 800, 1280}));

// The debug lines of one fit, in order, after the start-up line.
std::vector<std::string> fit_lines(const HeadlessHost& host) {
  std::vector<std::string> out;
  bool seen = false;
  for (const auto& l : host.log_lines) {
    if (l == "other" || l == "windows") seen = true;
    if (seen) out.push_back(l);
  }
  return out;
}

TEST(FitLog, EveryLineInOrder) {
  AppRun portrait(shell_temp_dir("fit-log-p"), [](HeadlessHost& h) {
    h.display = {1170, 2532};
    h.window = {390, 844};
  });
  ASSERT_TRUE(portrait.reach_main());
  EXPECT_THAT(fit_lines(portrait.host),
              ElementsAre("other", "dw   1170  ", "dh   2532  ", "portrait",
                          core::number_to_text(2532.0 / 1170), "1111", "800", "1731", "0", "-226",
                          "800", "1731", "800", "1731"));

  AppRun landscape(shell_temp_dir("fit-log-l"), [](HeadlessHost& h) {
    h.display = {1366, 768};
    h.window = {1366, 768};
  });
  ASSERT_TRUE(landscape.reach_main());
  const std::string width = core::number_to_text(1280.0 * 1366 / 768);
  EXPECT_THAT(fit_lines(landscape.host),
              ElementsAre("other", "dw   1366  ", "dh   768  ", "landscape",
                          core::number_to_text(1366.0 / 768), "1111", width, "1280", "-738", "0",
                          width, "1280", "2277", "1280"));

  // The second case of an orientation writes 2222.
  AppRun wide(shell_temp_dir("fit-log-w"), [](HeadlessHost& h) { h.display = {1000, 1250}; });
  ASSERT_TRUE(wide.reach_main());
  EXPECT_EQ(fit_lines(wide.host).at(5), "2222");
}

TEST(FitLog, WindowsMeasuresTheWindowAndNeverTheDisplay) {
  AppRun run(shell_temp_dir("fit-win"), [](HeadlessHost& h) {
    h.os = OsType::windows;
    h.display = {1920, 1080};
    h.window = {1080, 2160};
  });
  ASSERT_TRUE(run.reach_main());
  const auto lines = fit_lines(run.host);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "windows");
  EXPECT_EQ(lines[1], "dw   1080  ");
  EXPECT_EQ(lines[2], "dh   2160  ");
  EXPECT_DOUBLE_EQ(run.g().bUpY, -160);
}

// A window without a width (or height) keeps the app in the start-up room, looking again every
// five steps, on every system; once it has a size the fit follows at the next look.
TEST(FitWait, WindowWithoutSizeIsWaitedFor) {
  for (OsType os : {OsType::android, OsType::windows}) {
    for (Size empty : {Size{0, 1280}, Size{800, 0}}) {
      AppRun run(shell_temp_dir("fit-wait"), [&](HeadlessHost& h) {
        h.os = os;
        h.window = empty;
        h.display = {1080, 2160};
      });
      run.steps(200);
      EXPECT_EQ(run.rt->room_index(), 0) << os_type_name(os);
      EXPECT_EQ(run.g().bDownY, 0);
      EXPECT_EQ(run.rt->first<o_up_scale2_land>()->timer(0) > 0, true);
      run.host.window = {1080, 2160};
      run.steps(5);
      EXPECT_EQ(run.rt->room_index(), 1) << os_type_name(os);
      EXPECT_DOUBLE_EQ(run.g().bDownY, 1440);
    }
  }
}

// Fitting runs five steps after start-up and moves on at the end of that frame.
TEST(FitWait, FirstLookIsFiveStepsAfterStartUp) {
  AppRun run(shell_temp_dir("fit-first"));
  run.steps(4);
  EXPECT_EQ(run.rt->room_index(), 0);
  run.steps(1);
  EXPECT_EQ(run.rt->room_index(), 1);
}

// Every room after the start-up room, up to the last, gets the fitted view in a port at the
// surface's origin, replacing the view it had.
TEST(FitRooms, EveryLaterRoomShowsTheFittedRectangle) {
  RoomDef second{"second", 800, 1280, {}, {}};
  RoomDef third{"third", 800, 1280, {}, {}};
  third.view0.enabled = false;
  third.view0.has_rect = true;
  third.view0.rect = Rect{5, 6, 7, 8};
  third.view0.port = Port{Rect{1, 2, 3, 4}, false};
  AppRun run(shell_temp_dir("fit-rooms"),
             [](HeadlessHost& h) {
               h.display = {1366, 768};
             },
             {make_startup_room(), second, third});
  ASSERT_TRUE(run.reach_main());
  const double w = 1280.0 * 1366 / 768;
  for (int i = 1; i < run.rt->room_count(); ++i) {
    const View& v = run.rt->room(i).view0;
    EXPECT_TRUE(v.enabled) << i;
    EXPECT_TRUE(v.has_rect) << i;
    EXPECT_DOUBLE_EQ(v.rect.x, -738) << i;
    EXPECT_DOUBLE_EQ(v.rect.y, 0) << i;
    EXPECT_DOUBLE_EQ(v.rect.w, w) << i;
    EXPECT_DOUBLE_EQ(v.rect.h, 1280) << i;
    EXPECT_TRUE(v.port.visible) << i;
    EXPECT_EQ(v.port.rect.x, 0) << i;
    EXPECT_EQ(v.port.rect.y, 0) << i;
    EXPECT_EQ(v.port.rect.w, 2277) << i;
    EXPECT_EQ(v.port.rect.h, 1280) << i;
  }
  // The fit is made once: a later change of the display is not followed.
  run.host.display = {1080, 2160};
  run.steps(20);
  EXPECT_DOUBLE_EQ(run.g().bLeftX, -738);
}

// With a 600 x 900 start-up room the bounds are those of its five figures.
TEST(FitRooms, BoundsOfTheSmallLayoutFigures) {
  struct Row {
    double dw, dh, left, right, up, down;
  };
  const Row rows[] = {{1080, 2160, 0, 600, -150, 1050},
                      {1170, 2532, 0, 600, -199, 1099},
                      {1000, 1250, -60, 660, 0, 900},
                      {1366, 768, -500, 1100.78125, 0, 900},
                      {1000, 1000, -150, 750, 0, 900}};
  for (const Row& r : rows) {
    RoomDef fit_room{"fit", 600, 900, {spawn<o_up_scale2_land>(0, 0, 0)}, {}};
    RoomDef next{"next", 600, 900, {}, {}};
    AppRun run(shell_temp_dir("fit-small"),
               [&](HeadlessHost& h) {
                 h.display = {r.dw, r.dh};
               },
               {fit_room, next});
    ASSERT_TRUE(run.reach_main()) << r.dw << "x" << r.dh;
    EXPECT_DOUBLE_EQ(run.g().bLeftX, r.left) << r.dw << "x" << r.dh;
    EXPECT_DOUBLE_EQ(run.g().bRightX, r.right) << r.dw << "x" << r.dh;
    EXPECT_DOUBLE_EQ(run.g().bUpY, r.up) << r.dw << "x" << r.dh;
    EXPECT_DOUBLE_EQ(run.g().bDownY, r.down) << r.dw << "x" << r.dh;
  }
}

}  // namespace
}  // namespace heartfill::testing
