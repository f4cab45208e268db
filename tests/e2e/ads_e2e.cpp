// The ads gate in the real program, off-screen, through scripts: with the test ad network the
// heart's advert face, the rewarded video shown, watched and closed, 56% for ROMEO and JULIET, a
// second test in the cool-down calculating at once and the advert face again 1800 steps after
// the video; with a network that fails every load, and with none, taps calculate at once and
// the bar stays at bDownY - 80; the banner at the display's bottom edge with the bar above it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "run_in.hpp"

namespace {

namespace fs = std::filesystem;

struct ScriptRun {
  int status = -1;
  std::vector<std::string> states;  // the `state` lines, in order
  std::string out;
  std::string log;  // the program's log file
};

// Runs the program off-screen over `script` (written to a file) with `args`.
ScriptRun run_script(const std::string& tag, const std::string& script,
                     const std::vector<std::string>& args) {
  const fs::path dir =
      fs::temp_directory_path() / ("heartfill-ads-e2e-" + tag + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::ofstream(dir / "run.script") << script;
  std::vector<std::string> argv = {HEARTFILL_BINARY, "--offscreen",
                                   "--script",       (dir / "run.script").string(),
                                   "--storage",      (dir / "storage").string(),
                                   "--log",          (dir / "log.txt").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  const heartfill::e2e::RunResult run = heartfill::e2e::run_in(dir, argv);
  ScriptRun r;
  r.status = run.status;
  r.out = run.out;
  std::istringstream lines(r.out);
  for (std::string l; std::getline(lines, l);)
    if (l.rfind("{\"step\":", 0) == 0) r.states.push_back(l);
  std::ifstream log(dir / "log.txt");
  r.log.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
  fs::remove_all(dir);
  return r;
}

// The raw JSON value that follows `"key":` after the first occurrence of `within` (a key path
// prefix such as "\"ads\":"), up to the next ',' or '}' at its own level.
std::string value(const std::string& line, const std::string& key, const std::string& within = "") {
  std::size_t from = within.empty() ? 0 : line.find(within);
  if (from == std::string::npos) return "<no " + within + ">";
  const std::string k = "\"" + key + "\":";
  const std::size_t at = line.find(k, from);
  if (at == std::string::npos) return "<no " + key + ">";
  std::size_t i = at + k.size();
  const std::size_t start = i;
  int depth = 0;
  bool in_text = false;
  for (; i < line.size(); ++i) {
    const char c = line[i];
    if (in_text) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_text = false;
    } else if (c == '"') {
      in_text = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (depth == 0) break;
      --depth;
    } else if (c == ',' && depth == 0) {
      break;
    }
  }
  return line.substr(start, i - start);
}
double number(const std::string& line, const std::string& key, const std::string& within = "") {
  return std::strtod(value(line, key, within).c_str(), nullptr);
}

constexpr const char* names = R"(tap o_text_field_his
type ROMEO
tap o_text_field_her
type JULIET
tap o_ok
)";

TEST(AdsEndToEnd, TestNetworkRewardedVideoThenCoolDownThenTheAdvertAgain) {
  // Each state line is numbered in the comment after it.
  const std::string script = std::string("wait 45\n") + names +
                             "wait 60\n"
                             "state\n"  // 0: the advert face
                             "tap o_center_heart\n"
                             "state\n"  // 1: the video shows, nothing counts
                             "wait 300\n"
                             "state\n"  // 2: watched: the calculation waits for the close
                             "ad close\n"
                             "state\n"  // 3: closed: the count-up has begun where it is seen
                             "wait 100\n"
                             "state\n"  // 4: 56%
                             "tap o_text_field_his\ntype ADAM\ntap o_text_field_her\ntype EVE\n"
                             "tap o_ok\n"
                             "tap o_center_heart\n"
                             "state\n"  // 5: in the cool-down a tap calculates at once
                             "wait 200\n" +
                             names +
                             "state\n"  // 6: the plain face while the cool-down lasts
                             "wait 1500\n"
                             "state\n";  // 7: after 1800 steps, the advert face again
  const ScriptRun r = run_script("test", script, {"--ads", "test"});
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.states.size(), 8u) << r.out;
  const auto& s = r.states;

  EXPECT_EQ(value(s[0], "mode", "\"ads\":"), "\"test\"");
  EXPECT_EQ(value(s[0], "face"), "\"s_start_movie\"");
  EXPECT_EQ(value(s[0], "rewarded", "\"ads\":"), "\"Ready\"");

  EXPECT_EQ(value(s[1], "showing"), "\"rewarded\"");
  EXPECT_EQ(number(s[1], "ready"), 1);
  EXPECT_EQ(number(s[1], "calculating"), 0);

  // The 300th step of the video was the last one run: the reward and the cool-down are in,
  // and nothing of the heart has moved behind the video.
  EXPECT_EQ(value(s[2], "showing"), "\"rewarded\"");
  EXPECT_EQ(number(s[2], "calculating"), 0);
  EXPECT_EQ(number(s[2], "curr_val"), 0);
  EXPECT_EQ(number(s[2], "rewarded_displayed"), 1);
  EXPECT_EQ(number(s[2], "timer", "\"ads\":"), 1800);
  const double watched = number(s[2], "step") - 1;

  // The first state after the close: the heart counts, well short of the score.
  EXPECT_EQ(value(s[3], "showing"), "null");
  EXPECT_EQ(number(s[3], "calculating"), 1);
  EXPECT_EQ(number(s[3], "max_val"), 56);
  EXPECT_LT(number(s[3], "curr_val"), 28);

  EXPECT_EQ(number(s[4], "created"), 1);
  EXPECT_EQ(number(s[4], "max_val"), 56);
  EXPECT_EQ(value(s[4], "text"), "\"You are well on your way to a common goal.\"");
  // Closed: the next video is loading.
  EXPECT_EQ(value(s[4], "rewarded", "\"ads\":"), "\"Loading\"");

  EXPECT_EQ(number(s[5], "calculating"), 1);
  EXPECT_EQ(value(s[5], "showing"), "null");

  EXPECT_EQ(number(s[6], "rewarded_ready"), 1);
  EXPECT_EQ(value(s[6], "face"), "\"s_start_empty\"");
  EXPECT_LT(number(s[6], "step"), watched + 1800);

  EXPECT_GE(number(s[7], "step") - 1, watched + 1800);
  EXPECT_EQ(number(s[7], "rewarded_displayed"), 0);
  EXPECT_EQ(value(s[7], "face"), "\"s_start_movie\"");
}

TEST(AdsEndToEnd, BannerStandsOnTheBottomEdgeWithTheBarAboveIt) {
  // No --ads: the test network is the default.
  const ScriptRun r = run_script("banner", "wait 45\nstate\n", {});
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.states.size(), 1u) << r.out;
  const std::string& s = r.states[0];
  EXPECT_EQ(value(s, "mode", "\"ads\":"), "\"test\"");
  // The off-screen display is 720 x 1280: the banner as wide, 720 * 50 / 320 = 112.5 pixels
  // high (within 50 dp of 2 pixels and 15 % of 1280), on the bottom edge. The 800 x 1422 view
  // is drawn 0.9 pixels a unit (720 / 800), centred on the 1280 rows (0.1 rows above and
  // below): the banner's top edge, 1167 pixels down, in layout units.
  const double unit = 720.0 / 800;
  const double banner_top = number(s, "bUpY") + (1167 - (1280 - 1422 * unit) / 2) / unit;
  for (const auto& [key, want] : {std::pair{"x", 0}, {"y", 1167}, {"width", 720}, {"height", 113}})
    EXPECT_EQ(number(s, key, "\"banner\":"), want) << key;
  EXPECT_NEAR(number(s, "y", "\"layout\":"), banner_top, 0.01);
  EXPECT_NEAR(number(s, "height", "\"layout\":"), 113 / unit, 0.01);
  const double bar_y = number(s, "bar_y");
  // The bar's buttons are 110 high about their centre: their lower edge just above the banner.
  EXPECT_LT(bar_y + 55, banner_top);
  EXPECT_GT(bar_y + 55, banner_top - 30);
  EXPECT_NEAR(bar_y, number(s, "bDownY") - 80 - 113 / unit, 0.01);
}

// A layout rectangle of a state line's box ({"x":..,"y":..,"width":..,"height":..}).
struct Box {
  double x = 0, y = 0, w = 0, h = 0;
};
Box box(const std::string& line, const std::string& key, const std::string& within = "") {
  const std::string v = value(line, key, within);
  return Box{number(v, "x"), number(v, "y"), number(v, "width"), number(v, "height")};
}
bool overlap(const Box& a, const Box& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
std::string text_of(const Box& b) {
  return "{" + std::to_string(b.x) + ", " + std::to_string(b.y) + ", " + std::to_string(b.w) +
         " x " + std::to_string(b.h) + "}";
}

struct ShapeCase {
  const char* name;
  const char* display;
  double banner_w, banner_h;  // display pixels, by the anchored banner's rule
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
  *os << c.name;
}

class DisplayShapes : public ::testing::TestWithParam<ShapeCase> {};

// On every shape: the banner as wide as the display and as high as its width's dp give (50 per
// 320), within 50 dp and the lesser of 90 dp and 15 % of the display's height (a dp: the shorter
// side / 360); the keyboard, its OK key's tap and the verdict clear of the banner and the bar.
TEST_P(DisplayShapes, TheKeyboardAndTheVerdictStandClearOfTheBannerAndTheBar) {
  const ShapeCase& c = GetParam();
  const std::string script =
      "wait 45\n"
      "tap o_text_field_his\ntype ROMEO\n"
      "state\n"  // 0: typing over the placed banner
      "tap o_ok\n"
      "state\n"  // 1: OK closed the keyboard and did nothing else
      "tap o_text_field_her\ntype JULIET\ntap o_ok\n"
      "wait 120\ntap o_center_heart\nwait 300\nad close\nwait 200\n"
      "state\n";  // 2: the verdict
  const ScriptRun r =
      run_script(std::string("shape-") + c.name, script, {"--ads", "test", "--display", c.display});
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.states.size(), 3u) << r.out;
  const auto& s = r.states;

  EXPECT_EQ(number(s[0], "width", "\"banner\":"), c.banner_w);
  EXPECT_EQ(number(s[0], "height", "\"banner\":"), c.banner_h);
  const Box banner = box(s[0], "layout", "\"banner\":");
  const Box bar = box(s[0], "bar_box");
  const Box keys = box(s[0], "keyboard_box");
  EXPECT_FALSE(overlap(keys, bar)) << "keys " << text_of(keys) << ", bar " << text_of(bar);
  EXPECT_FALSE(overlap(keys, banner)) << "keys " << text_of(keys) << ", banner " << text_of(banner);
  EXPECT_FALSE(overlap(bar, banner)) << "bar " << text_of(bar) << ", banner " << text_of(banner);
  EXPECT_GE(keys.y, number(s[0], "bUpY"));

  EXPECT_EQ(value(s[1], "keyboard"), "false");
  EXPECT_EQ(value(s[1], "his"), "\"ROMEO\"");
  EXPECT_EQ(number(s[1], "language"), 0);
  EXPECT_EQ(r.log.find("open_url"), std::string::npos) << r.log;

  EXPECT_EQ(number(s[2], "max_val"), 56);
  const Box verdict = box(s[2], "verdict_box");
  EXPECT_GT(verdict.h, 0);
  EXPECT_FALSE(overlap(verdict, bar)) << "verdict " << text_of(verdict) << ", bar " << text_of(bar);
  EXPECT_FALSE(overlap(verdict, banner))
      << "verdict " << text_of(verdict) << ", banner " << text_of(banner);
  EXPECT_EQ(value(s[2], "bar_box"), value(s[0], "bar_box"));
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, DisplayShapes,
    ::testing::Values(ShapeCase{"Small480x800", "480x800", 480, 75},
                      ShapeCase{"Phone720x1280", "720x1280", 720, 113},
                      ShapeCase{"Tall1080x2520", "1080x2520", 1080, 169},
                      ShapeCase{"Laptop1366x768", "1366x768", 1366, 115},
                      ShapeCase{"Wide1920x1080", "1920x1080", 1920, 162},
                      ShapeCase{"TabletLandscape2048x1536", "2048x1536", 2048, 230},
                      ShapeCase{"TabletPortrait1536x2048", "1536x2048", 1536, 240},
                      ShapeCase{"Tablet600x1024", "600x1024", 600, 94}),
    [](const auto& info) { return std::string(info.param.name); });

struct QuietCase {
  const char* name;
  const char* mode;
  const char* interstitial;
};

void PrintTo(const QuietCase& c, std::ostream* os) {
  *os << c.name;
}

class QuietNetwork : public ::testing::TestWithParam<QuietCase> {};

TEST_P(QuietNetwork, TapsCalculateAtOnceAndTheBarStaysLow) {
  const std::string script = std::string("wait 45\n") + names +
                             "wait 300\n"
                             "state\n"
                             "tap o_center_heart\n"
                             "state\n";
  const ScriptRun r = run_script(GetParam().mode, script, {"--ads", GetParam().mode});
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.states.size(), 2u) << r.out;
  EXPECT_EQ(value(r.states[0], "face"), "\"s_start_empty\"");
  EXPECT_EQ(number(r.states[0], "rewarded_ready"), 0);
  EXPECT_EQ(value(r.states[0], "banner"), "null");
  EXPECT_EQ(value(r.states[0], "interstitial", "\"ads\":"), GetParam().interstitial);
  EXPECT_EQ(number(r.states[0], "bar_y"), number(r.states[0], "bDownY") - 80);
  EXPECT_EQ(number(r.states[1], "calculating"), 1);
  EXPECT_EQ(value(r.states[1], "showing"), "null");
}

INSTANTIATE_TEST_SUITE_P(Modes, QuietNetwork,
                         ::testing::Values(QuietCase{"Fail", "fail", "\"Failed\""},
                                           QuietCase{"None", "none", "\"Loading\""}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
