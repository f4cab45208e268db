// The demo and the README's pictures: their scripts run to their end over the app's rooms, and
// every picture is taken at the moment its name says.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/app.hpp"
#include "app/demo_summary.hpp"
#include "platform/script.hpp"
#include "shell_fixture.hpp"
#include "ui/center_heart.hpp"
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
      }
    }
    pictures.push_back(p);
    return true;
  }
  Runtime* rt = nullptr;
  std::vector<Picture> pictures;
};

struct ScriptRun {
  explicit ScriptRun(const std::string& script_name) : host(shell_temp_dir("demo")) {
    host.display = {1080, 2160};
    host.window = {540, 1080};
    // The program's own rooms and ad network, so that the demo meets the advert it is written
    // for.
    host.set_ads_mode(AdsMode::test);
    auto g = std::make_unique<Globals>();
    g->seed = 7;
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
  if (p.path.find("idle") != std::string::npos) {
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
  ScriptRun run("demo.script");
  ASSERT_EQ(run.status, 0) << run.err.str() << run.out.str();
  ASSERT_EQ(run.host.pictures.size(), 12u);
  const char* languages[] = {"en", "de", "hi"};
  const int rows[] = {0, 4, 11};
  const char* stages[] = {"1-idle", "2-typing", "3-counting", "4-result"};
  for (int l = 0; l < 3; ++l) {
    for (int s = 0; s < 4; ++s) {
      const Picture& p = run.host.pictures[static_cast<std::size_t>(l * 4 + s)];
      EXPECT_EQ(p.path, std::string("out/demo-") + languages[l] + "-" + stages[s] + ".png");
      EXPECT_EQ(p.language, rows[l]) << p.path;
      expect_stage(p);
    }
  }
  const auto states = run.state_lines();
  ASSERT_EQ(states.size(), 3u);
  EXPECT_THAT(states[0], HasSubstr("\"language\":0"));
  EXPECT_THAT(states[1], HasSubstr("\"language\":4"));
  EXPECT_THAT(states[2], HasSubstr("\"language\":11"));
  // Each verdict was reached, the German one behind the rewarded video.
  for (const std::string& state : states) EXPECT_THAT(state, HasSubstr("\"created\":1"));
  // The visible bounds of a 1080 x 2160 display.
  EXPECT_THAT(states[0], HasSubstr("\"bLeftX\":0,\"bRightX\":800,\"bUpY\":-160,\"bDownY\":1440"));
  const Globals& g = globals(*run.rt);
  EXPECT_EQ(demo_summary(*run.rt), "ROMEO + JULIET: 56% " + g.text.entry(11, 5));
}

TEST(Demo, ReadmePicturesShowTypingAndTwoResults) {
  ScriptRun run("shots.script");
  ASSERT_EQ(run.status, 0) << run.err.str();
  ASSERT_EQ(run.host.pictures.size(), 3u);
  EXPECT_EQ(run.host.pictures[0].path, "docs/typing.png");
  EXPECT_EQ(run.host.pictures[1].path, "docs/result-english.png");
  EXPECT_EQ(run.host.pictures[2].path, "docs/result-hindi.png");
  for (const Picture& p : run.host.pictures) expect_stage(p);
  EXPECT_EQ(run.host.pictures[1].language, 0);
  EXPECT_EQ(run.host.pictures[2].language, 11);
}

}  // namespace
}  // namespace heartfill::testing
