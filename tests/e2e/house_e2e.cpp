// The real program off-screen against heartfill-promo serving assets/promo: the house advert
// shows as the main screen opens, its cross closes it and leaves the love test working, and at
// the next start a press on its picture opens the promoted app's store page (off-screen: the
// address is written to the log).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../support/processes.hpp"
#include "build_settings.hpp"

namespace {

namespace fs = std::filesystem;
using heartfill::testing::PromoServer;
using heartfill::testing::run_program;

std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return lines;
}

std::vector<std::string> state_lines(const std::string& out) {
  std::vector<std::string> states;
  for (const std::string& l : lines_of(out))
    if (l.rfind("{\"step\":", 0) == 0) states.push_back(l);
  return states;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class HouseEndToEnd : public ::testing::Test {
 protected:
  HouseEndToEnd()
      : dir(fs::temp_directory_path() / ("heartfill-house-e2e-" + std::to_string(::getpid()))),
        server(fs::path(HEARTFILL_ASSETS) / "promo") {
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~HouseEndToEnd() override { fs::remove_all(dir); }

  // Runs `script` off-screen against the server, seeded (so that the advert's slot is the
  // same every run); standard output in `out`.
  int run(const std::string& script, std::string& out) {
    const fs::path file = dir / "run.script";
    std::ofstream(file) << script;
    const fs::path out_file = dir / "out.txt";
    const int status = run_program(
        {"--offscreen", "--ads", "none", "--seed", "1", "--script", file.string(), "--storage",
         (dir / "storage").string(), "--log", (dir / "log.txt").string(), "--promo", server.base()},
        out_file);
    out = read_all(out_file);
    return status;
  }

  // Runs a script of assets/ as ./dev run runs it off-screen (the test ad network, the server,
  // the start's seed), its pictures written to this test's folder instead of out/.
  int run_asset(const std::string& name, const std::string& seed, std::string& out) {
    std::string text = read_all(fs::path(HEARTFILL_ASSETS) / name);
    const std::string from = "shot out/", to = "shot " + (dir / "").string();
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at))
      text.replace(at, from.size(), to);
    const fs::path file = dir / name;
    std::ofstream(file) << text;
    const fs::path out_file = dir / "out.txt";
    const int status = run_program(
        {"--offscreen", "--seed", seed, "--script", file.string(), "--storage",
         (dir / "storage").string(), "--log", (dir / "log.txt").string(), "--promo", server.base()},
        out_file);
    out = read_all(out_file);
    return status;
  }

  fs::path dir;
  PromoServer server;
};

// The demo as ./dev run shows it: assets/demo.script (the house advert closed through its
// cross, then the love test in three languages, the first after the rewarded test video), and at
// the next start assets/demo-store.script (a press on the advert's picture opens the store page).
TEST_F(HouseEndToEnd, TheDemoScriptsRunAsDevRunRunsThem) {
  ASSERT_FALSE(server.base().empty());
  std::string out;
  ASSERT_EQ(run_asset("demo.script", "1", out), 0) << out;
  const std::vector<std::string> states = state_lines(out);
  ASSERT_EQ(states.size(), 3u) << out;
  for (const std::string& state : states) {
    EXPECT_TRUE(has(state, "\"his\":\"ROMEO\",\"her\":\"JULIET\"")) << state;
    EXPECT_TRUE(has(state, "\"max_val\":56")) << state;
  }
  EXPECT_TRUE(fs::exists(dir / "demo-house-2-shown.png"));
  std::string log = read_all(dir / "log.txt");
  EXPECT_TRUE(has(log, "House add dismissed")) << log;
  ASSERT_EQ(run_asset("demo-store.script", "2", out), 0) << out;
  log = read_all(dir / "log.txt");
  EXPECT_TRUE(has(log, "House add clicked")) << log;
  EXPECT_TRUE(has(log, std::string("open_url: ") + heartfill::build::play_store_root)) << log;
}

// Off-screen a network result comes 12 steps after its request, whatever the machine's and the
// server's speed: the advert's phases change at the same steps in every run, and a tap at the
// first step it is shown closes it.
TEST_F(HouseEndToEnd, ItsPhasesComeAtTheSameStepsInEveryRunAndItCanBeClosedAtTheFirst) {
  ASSERT_FALSE(server.base().empty());
  struct Moment {
    int step;
    const char* phase;
  };
  // The main screen opens at step 5 and asks for the picture (in at 17), then for the id (in at
  // 29); the grow-in takes 30 steps.
  const std::vector<Moment> moments = {
      {5, "picture"},  {16, "picture"}, {17, "id"},    {28, "id"},
      {29, "growing"}, {58, "growing"}, {59, "shown"},
  };
  std::string script;
  int at = 0;
  for (const Moment& m : moments) {
    script += "wait " + std::to_string(m.step - at) + "\nstate\n";
    at = m.step;
  }
  script += "tap o_HOUSE_APP\nstate\n";
  std::string out;
  ASSERT_EQ(run(script, out), 0) << out;
  const std::vector<std::string> states = state_lines(out);
  ASSERT_EQ(states.size(), moments.size() + 1) << out;
  for (std::size_t i = 0; i < moments.size(); ++i) {
    EXPECT_TRUE(has(states[i], "{\"step\":" + std::to_string(moments[i].step) + ",")) << states[i];
    EXPECT_TRUE(has(states[i], std::string("\"phase\":\"") + moments[i].phase + "\"")) << states[i];
  }
  EXPECT_TRUE(has(states.back(), "\"house\":null")) << states.back();
  EXPECT_TRUE(has(read_all(dir / "log.txt"), "House add dismissed"));
}

// A promotion server whose every slot names this app: the advert gives way three times in a
// row, then gives up for this start, logged; four pictures and four store ids are asked for in
// all, and none after, however long the main screen stays open.
TEST_F(HouseEndToEnd, AServerNamingThisAppInEverySlotIsAskedFourTimesThenNoMore) {
  const fs::path root = dir / "promo-naming-this-app";
  fs::create_directories(root);
  for (int n = 0; n < 12; ++n) {
    const std::string slot = "_house_aZOP" + std::to_string(n);
    fs::copy_file(fs::path(HEARTFILL_ASSETS) / "promo" / (slot + ".png"), root / (slot + ".png"));
    std::ofstream(root / (slot + ".php")) << heartfill::build::android_package;
  }
  PromoServer naming_this_app(root);
  ASSERT_FALSE(naming_this_app.base().empty());
  const fs::path script = dir / "run.script";
  std::ofstream(script) << "wait 1200\nstate\n";
  const fs::path out_file = dir / "out.txt";
  const int status = run_program({"--offscreen", "--ads", "none", "--script", script.string(),
                                  "--storage", (dir / "storage").string(), "--log",
                                  (dir / "log.txt").string(), "--promo", naming_this_app.base()},
                                 out_file);
  const std::string out = read_all(out_file);
  ASSERT_EQ(status, 0) << out;
  const std::vector<std::string> states = state_lines(out);
  ASSERT_EQ(states.size(), 1u) << out;
  EXPECT_TRUE(has(states[0], "\"house\":null")) << states[0];
  const std::string log = read_all(dir / "log.txt");
  int pictures = 0, ids = 0, gave_way = 0;
  for (const std::string& l : lines_of(log)) {
    pictures += l.rfind("House image ", 0) == 0 && has(l, " requested");
    ids += l.rfind("App id ", 0) == 0 && has(l, " requested");
    gave_way += l == "The same app recreate";
  }
  EXPECT_EQ(pictures, 4) << log;
  EXPECT_EQ(ids, 4) << log;
  EXPECT_EQ(gave_way, 3) << log;
  EXPECT_TRUE(has(log,
                  "House ad: the promotion server named this app 4 times in a row; no house "
                  "advert until the main screen opens again"))
      << log;
  EXPECT_FALSE(has(log, "House ad ready displaying")) << log;
}

TEST_F(HouseEndToEnd, ShowsClosesThroughItsCrossAndAPressOnThePictureOpensTheStorePage) {
  ASSERT_FALSE(server.base().empty());
  // The main screen opens at step 5 and asks for the slot's picture; off-screen a network result
  // comes 12 steps after its request, so the picture is in at step 17 and the store id asked
  // for then at 29; the grow-in takes 30 steps: shown from step 59 on any machine.
  const std::string shown = (dir / "shown.png").string();
  const std::string closed = (dir / "closed.png").string();
  std::string out;
  ASSERT_EQ(
      run("wait 59\nstate\nshot " + shown + "\ntap o_HOUSE_APP\nwait 5\nstate\nshot " + closed +
              "\ntap o_text_field_his\ntype ROMEO\ntap o_text_field_her\ntype JULIET\n"
              "tap o_ok\nwait 2\ntap o_center_heart\nwait 150\nstate\n",
          out),
      0)
      << out;
  std::vector<std::string> states = state_lines(out);
  ASSERT_EQ(states.size(), 3u) << out;
  // Shown: every other element is inactive, so the state line sees none of them.
  EXPECT_TRUE(has(states[0], "\"phase\":\"shown\"")) << states[0];
  EXPECT_TRUE(has(states[0], "\"his\":null")) << states[0];
  // Closed through the cross: the advert is gone and the main screen is back.
  EXPECT_TRUE(has(states[1], "\"house\":null")) << states[1];
  EXPECT_TRUE(has(states[1], "\"his\":\"His name\"")) << states[1];
  // And the love test works as before.
  EXPECT_TRUE(has(states[2], "\"his\":\"ROMEO\",\"her\":\"JULIET\"")) << states[2];
  EXPECT_TRUE(has(states[2], "\"max_val\":56")) << states[2];
  EXPECT_TRUE(has(states[2], "You are well on your way to a common goal.")) << states[2];
  // Two different screens were pictured.
  const std::string shown_png = read_all(shown);
  const std::string closed_png = read_all(closed);
  EXPECT_EQ(shown_png.compare(0, 8, std::string("\x89PNG\r\n\x1a\n", 8)), 0);
  EXPECT_NE(shown_png, closed_png);
  std::string log = read_all(dir / "log.txt");
  EXPECT_TRUE(has(log, "House add dismissed")) << log;
  EXPECT_FALSE(has(log, "open_url:")) << log;

  // The next start: the advert again, and a press on its picture's middle.
  ASSERT_EQ(run("wait 59\ntap 400 640\nwait 5\nstate\n", out), 0) << out;
  states = state_lines(out);
  ASSERT_EQ(states.size(), 1u) << out;
  EXPECT_TRUE(has(states[0], "\"house\":null")) << states[0];
  log = read_all(dir / "log.txt");
  EXPECT_TRUE(has(log, "House add clicked")) << log;
  // The promoted app's page, with the id the slot's file holds.
  std::size_t opened = 0;
  for (const std::string& l : lines_of(log)) {
    if (l.rfind("open_url: ", 0) != 0) continue;
    ++opened;
    const std::string page = std::string("open_url: ") + heartfill::build::promo_android_store_web +
                             "/store/apps/details?id=com.example.";
    EXPECT_EQ(l.rfind(page, 0), 0u) << l;
  }
  EXPECT_EQ(opened, 1u) << log;
}

}  // namespace
