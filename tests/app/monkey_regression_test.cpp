// The monkey's breaches, kept: each replay script under tests/data/monkey_regressions/ runs
// again on the headless host with the display, ads mode, seed and settings file its header
// names, and every invariant must hold after every step; a name edit's replay names the text
// its field must show at the end ("# at the end: KIND shows \"TEXT\"").
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/monkey.hpp"
#include "platform/script.hpp"
#include "shell_fixture.hpp"
#include "ui/text_field.hpp"

namespace heartfill::testing {
namespace {

namespace fs = std::filesystem;

std::string text_of(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The word after `option` in the header, e.g. "1867x259" after "--display ".
std::string option_value(const std::string& text, const std::string& option) {
  const std::size_t at = text.find(option + " ");
  if (at == std::string::npos) return "";
  const std::size_t start = at + option.size() + 1;
  return text.substr(start, text.find_first_of(" \n", start) - start);
}

std::vector<fs::path> replay_scripts() {
  std::vector<fs::path> scripts;
  for (const auto& e : fs::directory_iterator(fs::path(HEARTFILL_TEST_DATA) / "monkey_regressions"))
    if (e.path().extension() == ".script") scripts.push_back(e.path());
  return scripts;
}

class MonkeyRegression : public ::testing::TestWithParam<fs::path> {};

TEST_P(MonkeyRegression, EveryInvariantHoldsThroughTheReplay) {
  const std::string text = text_of(GetParam());
  const std::string display = option_value(text, "--display");
  const std::size_t x = display.find('x');
  ASSERT_NE(x, std::string::npos) << "no --display in the header";
  const Size size{std::stod(display.substr(0, x)), std::stod(display.substr(x + 1))};
  const auto ads = parse_ads_mode(option_value(text, "--ads"));
  ASSERT_TRUE(ads) << "no --ads in the header";
  const std::uint64_t seed = std::stoull(option_value(text, "--seed"));
  const std::string settings = option_value(text, "the settings file at the start of the run:");

  const auto storage = shell_temp_dir("monkey-regression");
  if (settings != "(none)") std::ofstream(storage / "QRM_save.txt", std::ios::binary) << settings;
  HeadlessHost host(storage);
  host.display = host.window = size;
  host.set_ads_mode(*ads);
  auto state = make_app_state();
  static_cast<Globals&>(*state).seed = seed;
  Runtime rt(host, load_sprites(HEARTFILL_ASSETS), make_rooms(), std::move(state));
  rt.start();

  Script script;
  ASSERT_EQ(parse_script(text, script, script_type_check()), std::nullopt);
  std::ostringstream out, err;
  ScriptRunner runner(rt, make_script_hooks(rt), out, err);
  std::optional<std::string> breach;
  runner.step_hook = [&] {
    rt.step();
    if (breach) return;
    if (auto found = check_invariants(rt))
      breach = "step " + std::to_string(rt.frame()) + ": " + *found;
  };
  EXPECT_EQ(runner.run(script), 0) << err.str();
  EXPECT_EQ(breach, std::nullopt);

  // A name edit's replay says what its field must show at the end.
  const std::string end = "# at the end: ";
  if (const std::size_t at = text.find(end); at != std::string::npos) {
    const std::size_t kind_end = text.find(" shows \"", at);
    const std::size_t quote = kind_end + 7;
    const std::size_t close = text.find("\"\n", quote + 1);
    ASSERT_NE(kind_end, std::string::npos);
    ASSERT_NE(close, std::string::npos);
    const std::string kind = text.substr(at + end.size(), kind_end - at - end.size());
    const auto* field = dynamic_cast<const NameField*>(rt.first_of_kind(kind));
    ASSERT_NE(field, nullptr) << "no name field " << kind;
    EXPECT_EQ(field->myTXT, text.substr(quote + 1, close - quote - 1)) << kind;
  }
}

INSTANTIATE_TEST_SUITE_P(Kept, MonkeyRegression, ::testing::ValuesIn(replay_scripts()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                           std::string name = info.param.stem().string();
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
}  // namespace heartfill::testing
