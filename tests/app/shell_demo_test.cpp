// The demo and the README's pictures: their scripts run to their end over the app's rooms, and
// every picture is taken at the moment its name says.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "ads/house_app.hpp"
#include "app/app.hpp"
#include "app/demo_summary.hpp"
#include "platform/script.hpp"
#include "shell_fixture.hpp"
#include "ui/center_heart.hpp"
#include "ui/dialog_window.hpp"
#include "ui/keyboard.hpp"

namespace heartfill::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// What the app showed when a picture was taken.
struct Picture {
  std::string path;
  int language = -1;
  bool keyboard = false;
  double ready = 0, calculating = 0, created = 0;
  std::string face;     // the heart's
  std::string showing;  // the shown advert, "" when none
  std::string house;    // the house advert's phase, "" without one
  std::string dialog;   // the dialog panel's phase, "" without one
};

// A headless host that reports pictures as written and notes what each one shows.
class PictureHost : public HeadlessHost {
 public:
  using HeadlessHost::HeadlessHost;
  bool save_png(const std::string& path) override {
    Picture p;
    p.path = path;
    if (rt) {
      p.language = globals(*rt).row();
      p.keyboard = rt->exists<o_keyboard>();
      if (const auto* heart = rt->first<o_center_heart>()) {
        p.ready = heart->ready;
        p.calculating = heart->calculating;
        p.created = heart->created;
        if (const SpriteInfo* f = rt->sprites().get(heart->sprite_index)) p.face = f->name;
      }
      p.showing = test_ads().showing();
      if (const auto* house = rt->first<o_HOUSE_APP>()) p.house = house->phase();
      if (const auto* panel = rt->first<VOKo_dialog_window>()) p.dialog = panel->phase();
    }
    pictures.push_back(p);
    return true;
  }
  Runtime* rt = nullptr;
  std::vector<Picture> pictures;
};

struct ScriptRun {
  // `ads`: the mode ./dev runs the script with. With `promoted`, the promotion server's answers
  // to the main room's house advert (a picture, then this id) arrive as soon as they are asked
  // for; without, the advert never arrives.
  ScriptRun(const std::string& script_name, AdsMode ads, const std::string& promoted = "")
      : host(shell_temp_dir("demo")) {
    host.display = {1080, 2160};
    host.window = {540, 1080};
    // The program's own rooms and ad network, so that the demo meets the advert it is written
    // for.
    host.set_ads_mode(ads);
    auto g = std::make_unique<Globals>();
    g->seed = 7;
    if (!promoted.empty()) {
      host.image_results.push_back({true, 600, 900});
      AsyncRecord reply;
      reply.set("status", 0.0).set("result", promoted);
      host.http_replies.push_back(reply);
    }
    rt =
        std::make_unique<Runtime>(host, load_sprites(HEARTFILL_ASSETS), make_rooms(), std::move(g));
    host.rt = rt.get();
    std::ifstream in(std::string(HEARTFILL_ASSETS) + "/" + script_name);
    std::stringstream text;
    text << in.rdbuf();
    Script script;
    const auto error = parse_script(text.str(), script);
    EXPECT_FALSE(error) << error->message;
    rt->start();
    ScriptRunner runner(*rt, make_script_hooks(*rt), out, err);
    status = runner.run(script);
  }
  std::vector<std::string> state_lines() const {
    std::vector<std::string> lines;
    std::stringstream s(out.str());
    for (std::string l; std::getline(s, l);) lines.push_back(l);
    return lines;
  }

  PictureHost host;
  std::unique_ptr<Runtime> rt;
  std::ostringstream out, err;
  int status = -1;
};

void expect_stage(const Picture& p) {
  const bool advert_picture = p.path.find("advert") != std::string::npos;
  if (!advert_picture) {
    EXPECT_EQ(p.showing, "") << p.path;
  }
  const bool house_picture = p.path.find("house") != std::string::npos;
  if (house_picture && p.path.find("house-1") != std::string::npos) {
    EXPECT_NE(p.house, "") << p.path;  // the grow-in or, once grown, the shown advert
  } else if (house_picture && p.path.find("shown") != std::string::npos) {
    EXPECT_EQ(p.house, "shown") << p.path;
  } else if (house_picture) {
    EXPECT_EQ(p.house, "") << p.path;  // after it
  } else if (p.path.find("advert-face") != std::string::npos ||
             p.path.find("banner") != std::string::npos) {
    EXPECT_EQ(p.ready, 1) << p.path;
    EXPECT_EQ(p.face, "s_start_movie") << p.path;
    EXPECT_EQ(p.showing, "") << p.path;
  } else if (advert_picture) {
    EXPECT_EQ(p.showing, "rewarded") << p.path;
    EXPECT_EQ(p.calculating, 0) << p.path;
  } else if (p.path.find("about") != std::string::npos) {
    EXPECT_EQ(p.dialog, "grown") << p.path;
    EXPECT_FALSE(p.keyboard) << p.path;
  } else if (p.path.find("idle") != std::string::npos) {
    EXPECT_FALSE(p.keyboard) << p.path;
    EXPECT_EQ(p.ready + p.calculating + p.created, 0) << p.path;
  } else if (p.path.find("typing") != std::string::npos) {
    EXPECT_TRUE(p.keyboard) << p.path;
  } else if (p.path.find("counting") != std::string::npos) {
    EXPECT_EQ(p.calculating, 1) << p.path;
    EXPECT_EQ(p.created, 0) << p.path;
  } else if (p.path.find("result") != std::string::npos) {
    EXPECT_EQ(p.created, 1) << p.path;
    EXPECT_EQ(p.calculating, 0) << p.path;
  } else {
    ADD_FAILURE() << "a picture of no known stage: " << p.path;
  }
}

TEST(Demo, RunsThroughThreeLanguagesAndEndsOnAResult) {
  ScriptRun run("demo.script", AdsMode::test, "com.example.promoted");
  ASSERT_EQ(run.status, 0) << run.err.str() << run.out.str();
  // First the house advert: its grow-in and the shown advert, closed through its cross. Then
  // English: idle, typing, the advert face, the rewarded video, counting, result; German and
  // Hindi, in the cool-down after the watched video: idle, typing, counting, result.
  std::vector<std::pair<std::string, int>> expected;
  for (const char* s : {"1-a", "1-b", "1-c", "2-shown"})
    expected.emplace_back(std::string("out/demo-house-") + s + ".png", 0);
  for (const char* s :
       {"1-idle", "2-typing", "3-advert-face", "4-advert", "5-counting", "6-result"})
    expected.emplace_back(std::string("out/demo-en-") + s + ".png", 0);
  for (const auto& [l, row] : {std::pair{"de", 4}, std::pair{"hi", 11}})
    for (const char* s : {"1-idle", "2-typing", "3-counting", "4-result"})
      expected.emplace_back(std::string("out/demo-") + l + "-" + s + ".png", row);
  ASSERT_EQ(run.host.pictures.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const Picture& p = run.host.pictures[i];
    EXPECT_EQ(p.path, expected[i].first);
    EXPECT_EQ(p.language, expected[i].second) << p.path;
    expect_stage(p);
  }
  EXPECT_THAT(run.host.log_lines, ::testing::Contains("House add dismissed"));
  EXPECT_TRUE(run.host.opened_urls.empty());
  const auto states = run.state_lines();
  ASSERT_EQ(states.size(), 3u);
  EXPECT_THAT(states[0], HasSubstr("\"language\":0"));
  EXPECT_THAT(states[1], HasSubstr("\"language\":4"));
  EXPECT_THAT(states[2], HasSubstr("\"language\":11"));
  // Each verdict was reached, the English one behind the rewarded video.
  for (const std::string& state : states) EXPECT_THAT(state, HasSubstr("\"created\":1"));
  // The visible bounds of a 1080 x 2160 display.
  EXPECT_THAT(states[0], HasSubstr("\"bLeftX\":0,\"bRightX\":800,\"bUpY\":-160,\"bDownY\":1440"));
  const Globals& g = globals(*run.rt);
  EXPECT_EQ(demo_summary(*run.rt), "ROMEO + JULIET: 56% " + g.text.entry(11, 5));
}

TEST(Demo, TheSecondStartOpensTheShownAdvertsStorePage) {
  ScriptRun run("demo-store.script", AdsMode::test, "com.example.promoted");
  ASSERT_EQ(run.status, 0) << run.err.str();
  ASSERT_EQ(run.host.pictures.size(), 2u);
  EXPECT_EQ(run.host.pictures[0].path, "out/demo-house-3-shown-again.png");
  EXPECT_EQ(run.host.pictures[1].path, "out/demo-house-4-after-store.png");
  for (const Picture& p : run.host.pictures) expect_stage(p);
  EXPECT_THAT(run.host.log_lines, ::testing::Contains("House add clicked"));
  ASSERT_EQ(run.host.opened_urls.size(), 1u);
  EXPECT_THAT(run.host.opened_urls[0], HasSubstr("/store/apps/details?id=com.example.promoted"));
}

TEST(Demo, ReadmePicturesShowTheAboutPanelTypingAndTwoResults) {
  ScriptRun run("shots.script", AdsMode::none);
  ASSERT_EQ(run.status, 0) << run.err.str();
  ASSERT_EQ(run.host.pictures.size(), 4u);
  EXPECT_EQ(run.host.pictures[0].path, "docs/about.png");
  EXPECT_EQ(run.host.pictures[1].path, "docs/typing.png");
  EXPECT_EQ(run.host.pictures[2].path, "docs/result-english.png");
  EXPECT_EQ(run.host.pictures[3].path, "docs/result-hindi.png");
  for (const Picture& p : run.host.pictures) expect_stage(p);
  EXPECT_EQ(run.host.pictures[2].language, 0);
  EXPECT_EQ(run.host.pictures[3].language, 11);
}

TEST(Demo, ReadmeAdvertPicturesShowTheBannerAndTheRewardedVideo) {
  ScriptRun run("shots-ads.script", AdsMode::test);
  ASSERT_EQ(run.status, 0) << run.err.str();
  ASSERT_EQ(run.host.pictures.size(), 2u);
  EXPECT_EQ(run.host.pictures[0].path, "docs/banner.png");
  EXPECT_EQ(run.host.pictures[1].path, "docs/advert.png");
  for (const Picture& p : run.host.pictures) expect_stage(p);
  EXPECT_TRUE(run.host.test_ads().placed_banner());
}

}  // namespace
}  // namespace heartfill::testing
