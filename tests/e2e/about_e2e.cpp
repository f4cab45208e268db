// The About panel in the real program off-screen: the settings icon opens the panel, which
// grows over ten steps; its close button closes it; the back key closes it and the app runs
// on; its links open the privacy policy and the licences the build made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "build_settings.hpp"
#include "run_in.hpp"

namespace {

namespace fs = std::filesystem;
using heartfill::e2e::run_in;
using heartfill::e2e::RunResult;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The state line's "dialog" value: null or one object.
std::string dialog_of(const std::string& state) {
  const auto at = state.find("\"dialog\":");
  if (at == std::string::npos) return "";
  const std::string rest = state.substr(at + 9);
  return rest.rfind("null", 0) == 0 ? "null" : rest.substr(0, rest.find('}') + 1);
}

TEST(AboutEndToEnd, TheIconOpensThePanelItsCloseAndBackCloseItAndItsLinksOpen) {
  const fs::path dir =
      fs::temp_directory_path() / ("heartfill-about-e2e-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  {
    std::ofstream script(dir / "about.script");
    // One state line before the tap, then one a step from the tap's release on.
    script << "wait 45\nstate\ntap o_calldorado_settings\nstate\n";
    for (int i = 0; i < 11; ++i) script << "wait 1\nstate\n";
    script << "tap o_privacy_link\ntap o_licences_link\ntap VOKo_dialog_close\nstate\n"
           << "tap o_calldorado_settings\nwait 4\nkey back\nstate\nwait 30\nstate\n";
  }
  const fs::path log = dir / "run.log";
  const RunResult r = run_in(dir, {HEARTFILL_BINARY, "--offscreen", "--ads", "none", "--script",
                                   (dir / "about.script").string(), "--storage",
                                   (dir / "storage").string(), "--log", log.string()});
  ASSERT_EQ(r.status, 0) << r.out;
  std::vector<std::string> states;
  for (const std::string& line : lines_of(r.out))
    if (line.rfind("{\"step\":", 0) == 0) states.push_back(line);
  ASSERT_EQ(states.size(), 16u) << r.out;
  EXPECT_EQ(dialog_of(states[0]), "null");
  // The tap's release step is the panel's first; it grows through nine steps and has grown
  // at its tenth.
  for (int i = 1; i <= 9; ++i) EXPECT_EQ(dialog_of(states[i]), "{\"phase\":\"growing\"}") << i;
  for (int i = 10; i <= 12; ++i) EXPECT_EQ(dialog_of(states[i]), "{\"phase\":\"grown\"}") << i;
  EXPECT_EQ(dialog_of(states[13]), "null") << "its close button closed it";
  EXPECT_EQ(dialog_of(states[14]), "null") << "the back key closed it";
  EXPECT_EQ(dialog_of(states[15]), "null");
  EXPECT_NE(states[15].find("\"room\":\"main\""), std::string::npos) << "the app runs on";

  std::ifstream in(log);
  const std::string logged{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::string privacy = std::string("open_url: ") + heartfill::build::privacy_policy_url;
  const std::string licences = std::string("open_url: ") + heartfill::build::licences_url;
  const auto p = logged.find(privacy);
  const auto l = logged.find(licences);
  EXPECT_NE(p, std::string::npos) << logged;
  EXPECT_NE(l, std::string::npos) << logged;
  EXPECT_LT(p, l);
  EXPECT_EQ(logged.find("refused"), std::string::npos) << logged;
  // The licences text the build made is there to be opened.
  EXPECT_TRUE(fs::exists(heartfill::build::licences_file));
}

}  // namespace
