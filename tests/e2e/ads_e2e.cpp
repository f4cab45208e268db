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
                             "state\n"  // 2: watched: the count has begun behind it
                             "ad close\n"
                             "wait 100\n"
                             "state\n"  // 3: 56%
                             "tap o_text_field_his\ntype ADAM\ntap o_text_field_her\ntype EVE\n"
                             "tap o_ok\n"
                             "tap o_center_heart\n"
                             "state\n"  // 4: in the cool-down a tap calculates at once
                             "wait 200\n" +
                             names +
                             "state\n"  // 5: the plain face while the cool-down lasts
                             "wait 1500\n"
                             "state\n";  // 6: after 1800 steps, the advert face again
  const ScriptRun r = run_script("test", script, {"--ads", "test"});
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.states.size(), 7u) << r.out;
  const auto& s = r.states;

  EXPECT_EQ(value(s[0], "mode", "\"ads\":"), "\"test\"");
  EXPECT_EQ(value(s[0], "face"), "\"s_start_movie\"");
  EXPECT_EQ(value(s[0], "rewarded", "\"ads\":"), "\"Ready\"");

  EXPECT_EQ(value(s[1], "showing"), "\"rewarded\"");
  EXPECT_EQ(number(s[1], "ready"), 1);
  EXPECT_EQ(number(s[1], "calculating"), 0);

  // The 300th step of the video was the last one run.
  EXPECT_EQ(value(s[2], "showing"), "\"rewarded\"");
  EXPECT_EQ(number(s[2], "calculating"), 1);
  EXPECT_EQ(number(s[2], "rewarded_displayed"), 1);
  EXPECT_EQ(number(s[2], "timer", "\"ads\":"), 1800);
  const double watched = number(s[2], "step") - 1;

  EXPECT_EQ(value(s[3], "showing"), "null");
  EXPECT_EQ(number(s[3], "created"), 1);
  EXPECT_EQ(number(s[3], "max_val"), 56);
  EXPECT_EQ(value(s[3], "text"), "\"You are well on your way to a common goal.\"");
  // Closed: the next video is loading.
  EXPECT_EQ(value(s[3], "rewarded", "\"ads\":"), "\"Loading\"");

  EXPECT_EQ(number(s[4], "calculating"), 1);
  EXPECT_EQ(value(s[4], "showing"), "null");

  EXPECT_EQ(number(s[5], "rewarded_ready"), 1);
  EXPECT_EQ(value(s[5], "face"), "\"s_start_empty\"");
  EXPECT_LT(number(s[5], "step"), watched + 1800);

  EXPECT_GE(number(s[6], "step") - 1, watched + 1800);
  EXPECT_EQ(number(s[6], "rewarded_displayed"), 0);
  EXPECT_EQ(value(s[6], "face"), "\"s_start_movie\"");
}

TEST(AdsEndToEnd, BannerStandsOnTheBottomEdgeWithTheBarAboveIt) {
  // No --ads: the test network is the default.
  const ScriptRun r = run_script("banner", "wait 45\nstate\n", {});
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_EQ(r.states.size(), 1u) << r.out;
  const std::string& s = r.states[0];
  EXPECT_EQ(value(s, "mode", "\"ads\":"), "\"test\"");
  // The off-screen display is 720 x 1280: the banner 320 x 50 units of 2 pixels, centred on the
  // bottom edge.
  EXPECT_EQ(value(s, "banner"), "{\"x\":40,\"y\":1180,\"width\":640,\"height\":100}");
  // The 800 x 1422 view is drawn 0.9 pixels a unit (720 / 800), centred on the 1280 rows (0.1
  // rows above and below): the banner's top edge, 1180 pixels down, in layout units.
  const double unit = 720.0 / 800;
  const double banner_top = number(s, "bUpY") + (1180 - (1280 - 1422 * unit) / 2) / unit;
  const double bar_y = number(s, "bar_y");
  // The bar's buttons are 110 high about their centre: their lower edge just above the banner.
  EXPECT_LT(bar_y + 55, banner_top);
  EXPECT_GT(bar_y + 55, banner_top - 30);
  EXPECT_NEAR(bar_y, number(s, "bDownY") - 80 - 100 / unit, 0.01);
}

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
