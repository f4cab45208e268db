// Start-up: the creation steps and their order, the settings read, the links per system, the
// developer keys and the main screen's background.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include "build_settings.hpp"
#include "shell/init.hpp"
#include "shell/menu.hpp"
#include "shell/rate_checker.hpp"
#include "shell/rate_init.hpp"
#include "shell/settings_io.hpp"
#include "shell/up_scale2_land.hpp"
#include "shell_fixture.hpp"

namespace heartfill::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

TEST(StartUp, FirstRunDefaultsAndTheElementsThatStay) {
  AppRun run(shell_temp_dir("startup"));
  // The first line of the run: 76 "-", then the date and time.
  ASSERT_FALSE(run.host.log_lines.empty());
  EXPECT_THAT(run.host.log_lines.front(),
              MatchesRegex(std::string(76, '-') +
                           "  [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}  "));
  // Created in the start-up room: the start-up element, the rate-prompt state holder, then the
  // screen-fitting element.
  std::vector<std::string> kinds;
  for (Element* e : run.rt->all_elements()) kinds.emplace_back(e->kind_name());
  EXPECT_THAT(kinds, ElementsAre("VOKo_init", "VOKo_rate_init", "o_up_scale2_land"));
  const Globals& g = run.g();
  EXPECT_EQ(g.debug, 0);
  EXPECT_EQ(g.music, 0);
  EXPECT_EQ(g.sound, 0);
  EXPECT_EQ(g.playerName, "Player");
  EXPECT_EQ(g.highScore, 0);
  EXPECT_EQ(g.language, 0);
  EXPECT_EQ(g.saveFileName, "QRM_save.txt");
  EXPECT_TRUE(g.text.filled);
  EXPECT_EQ(g.text.entry(0, core::e_prompt), "TYPE BOTH NAMES");
  // No file until the main screen counts the start.
  EXPECT_FALSE(run.saved());

  ASSERT_TRUE(run.reach_main());
  EXPECT_NE(run.rt->first<VOKo_init>(), nullptr);
  EXPECT_NE(run.rt->first<VOKo_rate_init>(), nullptr);
  EXPECT_EQ(run.rt->first<o_up_scale2_land>(), nullptr);
  EXPECT_NE(run.rt->first<VOKo_rate_checker>(), nullptr);
  const VOKo_menu* menu = run.rt->first<VOKo_menu>();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->depth, 10);
  EXPECT_EQ(run.rt->first<VOKo_rate_checker>()->depth, -10);
  EXPECT_TRUE(run.saved());
}

// The file is read after the state holder's creation and before the table is used: every
// value in it replaces its default.
TEST(StartUp, SettingsFileReplacesTheDefaults) {
  const auto storage = shell_temp_dir("startup-file");
  core::SettingsValues v;
  v.playerName = "Ana";
  v.rate_enabled = 1;
  v.rate_count = 1;
  v.music = 2;
  v.sound = 3;
  v.highScore = 88;
  v.language = 7;
  write_settings(storage, v);
  AppRun run(storage);
  const Globals& g = run.g();
  EXPECT_EQ(g.playerName, "Ana");
  EXPECT_EQ(g.music, 2);
  EXPECT_EQ(g.sound, 3);
  EXPECT_EQ(g.highScore, 88);
  EXPECT_EQ(g.language, 7);
  EXPECT_EQ(run.rt->first<VOKo_rate_init>()->rate_count, 1);
  ASSERT_TRUE(run.reach_main());
  core::SettingsValues expected = v;
  expected.rate_count = 2;
  EXPECT_EQ(run.saved(), expected);
}

TEST(StartUp, UnreadableFileKeepsTheDefaultsAndSaysWhy) {
  const auto storage = shell_temp_dir("startup-bad");
  {
    FILE* f = std::fopen((storage / "QRM_save.txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("%%% not base64 %%%", f);
    std::fclose(f);
  }
  AppRun run(storage);
  EXPECT_EQ(run.g().language, 0);
  EXPECT_EQ(run.g().playerName, "Player");
  EXPECT_EQ(run.rt->first<VOKo_rate_init>()->rate_enabled, 1);
  EXPECT_EQ(run.rt->first<VOKo_rate_init>()->rate_count, 0);
  bool said = false;
  for (const auto& l : run.host.log_lines) said = said || l.rfind("VOK_load_data: ", 0) == 0;
  EXPECT_TRUE(said);
}

TEST(SettingsIo, WithoutTheRateHolderNothingIsWrittenOrRead) {
  RoomDef bare{"bare", 800, 1280, {}, {}};
  AppRun run(shell_temp_dir("io-bare"), {}, {bare});
  run.g().language = 4;
  EXPECT_FALSE(VOK_save_data(*run.rt));
  EXPECT_FALSE(run.host.storage().exists("QRM_save.txt"));
  EXPECT_EQ(run.host.log_lines.back(),
            "VOK_save_data: no VOKo_rate_init; the settings file is not written");
}

// Every value goes out from where it lives and comes back there: the globals and the rate
// counters of the state holder.
TEST(SettingsIo, WriteThenReadGivesBackEveryValue) {
  RoomDef bare{"bare", 800, 1280, {}, {}};
  AppRun run(shell_temp_dir("io-round"), {}, {bare});
  auto& holder = run.rt->create<VOKo_rate_init>(0, 0, 0);
  Globals& g = run.g();
  g.playerName = "Ana Ü";
  holder.rate_enabled = 0;
  holder.rate_count = 5;
  g.music = 1.5;
  g.sound = 2;
  g.highScore = 97;
  g.language = 9;
  ASSERT_TRUE(VOK_save_data(*run.rt));
  g.playerName = "";
  holder.rate_enabled = 1;
  holder.rate_count = 0;
  g.music = g.sound = g.highScore = g.language = 0;
  VOK_load_data(*run.rt);
  EXPECT_EQ(g.playerName, "Ana Ü");
  EXPECT_EQ(holder.rate_enabled, 0);
  EXPECT_EQ(holder.rate_count, 5);
  EXPECT_EQ(g.music, 1.5);
  EXPECT_EQ(g.sound, 2);
  EXPECT_EQ(g.highScore, 97);
  EXPECT_EQ(g.language, 9);
}

// A write that fails leaves the values in memory as they are and says so; the run goes on.
TEST(SettingsIo, FailedWriteIsLoggedAndChangesNothingInMemory) {
  const auto storage = shell_temp_dir("io-fail");
  AppRun run(storage);
  ASSERT_TRUE(run.reach_main());
  // A file where the storage folder was: no write can land.
  std::filesystem::remove_all(storage);
  { std::ofstream(storage.string()) << "in the way"; }
  run.g().language = 9;
  EXPECT_FALSE(VOK_save_data(*run.rt));
  EXPECT_EQ(run.g().language, 9);
  EXPECT_EQ(run.rt->first<VOKo_rate_init>()->rate_count, 1);
  EXPECT_EQ(run.host.log_lines.back(),
            "VOK_save_data: the settings file QRM_save.txt was not written");
  std::filesystem::remove(storage);
}

struct LinkCase {
  OsType os;
  bool ios_forms;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
  *os << os_type_name(c.os);
}

class Links : public ::testing::TestWithParam<LinkCase> {};

TEST_P(Links, FormsPerSystem) {
  AppRun run(shell_temp_dir("links"), [&](HeadlessHost& h) { h.os = GetParam().os; });
  const Globals& g = run.g();
  if (GetParam().ios_forms) {
    EXPECT_EQ(g.rate_page, std::string(build::app_store_web) + "/app/id" + build::ios_app_id);
    EXPECT_EQ(g.pub_location, std::string(build::app_store_web) + "/developer/" +
                                  build::ios_developer_name + "/id" + build::ios_developer_id);
    EXPECT_EQ(g.facebook_page, build::facebook_page_ios);
  } else {
    EXPECT_EQ(g.rate_page, std::string("market://details?id=") + build::android_package);
    EXPECT_EQ(g.pub_location, std::string("market://search?q=pub:") + build::android_publisher);
    EXPECT_EQ(g.facebook_page, build::facebook_page_other);
  }
  EXPECT_EQ(g.twitter_page, build::twitter_page);
  EXPECT_NE(g.facebook_page,
            GetParam().ios_forms ? build::facebook_page_other : build::facebook_page_ios);
}

INSTANTIATE_TEST_SUITE_P(Systems, Links,
                         ::testing::Values(LinkCase{OsType::ios, true},
                                           LinkCase{OsType::android, false},
                                           LinkCase{OsType::linux, false},
                                           LinkCase{OsType::windows, false},
                                           LinkCase{OsType::macos, false}),
                         [](const ::testing::TestParamInfo<LinkCase>& info) {
                           return std::string(os_type_name(info.param.os));
                         });

TEST(StartUpKeys, EachPressOfSSavesOneMoreScreenshotWithFreshNumbers) {
  AppRun run(shell_temp_dir("keys-s"));
  run.key(key_s);  // in the start-up room
  ASSERT_TRUE(run.reach_main());
  run.key(key_s);
  run.key(key_s);
  ASSERT_EQ(run.host.saved_pngs.size(), 3u);
  const std::string folder = run.host.storage().path_of("x");
  const std::string prefix = folder.substr(0, folder.size() - 1);
  std::set<std::string> names;
  for (const std::string& path : run.host.saved_pngs) {
    ASSERT_EQ(path.rfind(prefix, 0), 0u) << path;
    const std::string name = path.substr(prefix.size());
    EXPECT_THAT(name, MatchesRegex("QRM_[0-9]+_[0-9]+\\.png"));
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 3u);
  // The headless host writes no pixels, and the start-up element says the file is missing.
  EXPECT_THAT(run.host.log_lines.back(),
              MatchesRegex("VOKo_init: the screenshot QRM_.* was not saved"));
}

TEST(StartUpKeys, ScreenshotNumbersStayWithinTheirRange) {
  EXPECT_EQ(screenshot_name(0, 1000000), "QRM_0_1000000.png");
  AppRun run(shell_temp_dir("keys-range"));
  long long lowest = 1000000, highest = 0;
  for (int i = 0; i < 2000; ++i) {
    const long long n = run.rt->irandom(VOKo_init::screenshot_number_max);
    lowest = std::min(lowest, n);
    highest = std::max(highest, n);
  }
  EXPECT_GE(lowest, 0);
  EXPECT_LE(highest, 1000000);
  EXPECT_GT(highest, 900000);
}

TEST(StartUpKeys, RRestartsTheRoomOnlyInDebugMode) {
  AppRun run(shell_temp_dir("keys-r"));
  ASSERT_TRUE(run.reach_main());
  const ElementId menu = run.rt->first<VOKo_menu>()->id();
  run.key(key_r);
  run.steps(1);
  EXPECT_EQ(run.rt->first<VOKo_menu>()->id(), menu);
  run.g().debug = 1;
  run.key(key_r);
  run.steps(1);
  EXPECT_NE(run.rt->first<VOKo_menu>()->id(), menu);
  EXPECT_EQ(run.rt->count<VOKo_menu>(), 1);
  EXPECT_EQ(run.rt->count<VOKo_init>(), 1);
}

TEST(Menu, BackKeyEndsTheAppWithoutWriting) {
  AppRun run(shell_temp_dir("menu-back"));
  ASSERT_TRUE(run.reach_main());
  const auto before = run.host.storage().read("QRM_save.txt");
  run.g().language = 4;  // a change nothing has written yet
  run.key(key_back);
  EXPECT_TRUE(run.host.ended());
  EXPECT_EQ(run.host.storage().read("QRM_save.txt"), before);
}

// The backdrop covers the visible bounds exactly, whatever the screen's shape.
TEST(Menu, BackgroundCoversTheVisibleBounds) {
  for (Size display : {Size{1080, 2160}, Size{1366, 768}}) {
    AppRun run(shell_temp_dir("menu-bg"), [&](HeadlessHost& h) { h.display = display; });
    ASSERT_TRUE(run.reach_main());
    run.steps(1);
    const Globals& g = run.g();
    const SpriteId bg = run.rt->sprite("background5");
    int found = 0;
    for (const DrawCmd& c : run.host.last_frame().commands) {
      if (c.kind != DrawCmd::Kind::sprite || c.sprite != bg) continue;
      ++found;
      EXPECT_DOUBLE_EQ(c.x, g.bLeftX);
      EXPECT_DOUBLE_EQ(c.y, g.bUpY);
      EXPECT_DOUBLE_EQ(c.x + 640 * c.xs, g.bRightX);
      EXPECT_DOUBLE_EQ(c.y + 1024 * c.ys, g.bDownY);
      EXPECT_EQ(c.colour, c_white);
      EXPECT_EQ(c.alpha, 1);
      EXPECT_EQ(c.angle, 0);
    }
    EXPECT_EQ(found, 1);
    // Drawn first: everything else of the screen stands in front of it.
    ASSERT_FALSE(run.host.last_frame().commands.empty());
    EXPECT_EQ(run.host.last_frame().commands.front().sprite, bg);
  }
}

// The decoration keeps its shape: unstretched tiles of the layout's size that cover the visible
// bounds, the middle one on the layout itself.
TEST(Menu, DecorationIsNeverStretched) {
  struct Case {
    Size display;
    int tiles;
  };
  // 1080 x 2520: bounds y -294..1573, three rows of one column. 1366 x 768: x -738..1539.8,
  // three columns of one row. 800 x 1280: the layout, one tile.
  for (const Case& c : {Case{{1080, 2520}, 3}, Case{{1366, 768}, 3}, Case{{800, 1280}, 1}}) {
    AppRun run(shell_temp_dir("menu-decor"), [&](HeadlessHost& h) { h.display = c.display; });
    ASSERT_TRUE(run.reach_main());
    run.steps(1);
    const Globals& g = run.g();
    const SpriteId decor = run.rt->sprite("s_backdrop_decor");
    std::vector<Rect> tiles;
    for (const DrawCmd& cmd : run.host.last_frame().commands) {
      if (cmd.kind != DrawCmd::Kind::sprite || cmd.sprite != decor) continue;
      EXPECT_EQ(std::fabs(cmd.xs), 1);
      EXPECT_EQ(cmd.ys, 1);
      const double left = cmd.xs < 0 ? cmd.x - 800 : cmd.x;
      tiles.push_back(Rect{left, cmd.y, 800, 1280});
    }
    ASSERT_EQ(static_cast<int>(tiles.size()), c.tiles) << c.display.w << "x" << c.display.h;
    bool on_layout = false;
    double covered = 0;
    for (const Rect& t : tiles) {
      on_layout = on_layout || (t.x == 0 && t.y == 0);
      const double w = std::min(t.x + t.w, g.bRightX) - std::max(t.x, g.bLeftX);
      const double h = std::min(t.y + t.h, g.bDownY) - std::max(t.y, g.bUpY);
      EXPECT_GT(w, 0);
      EXPECT_GT(h, 0);
      covered += w * h;
    }
    EXPECT_TRUE(on_layout);
    EXPECT_NEAR(covered, (g.bRightX - g.bLeftX) * (g.bDownY - g.bUpY), 1e-6);
  }
}

}  // namespace
}  // namespace heartfill::testing
