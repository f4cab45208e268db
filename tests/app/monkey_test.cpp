// The monkey: its invariant checker finds every planted breach (so none of its checks is one
// that cannot fail), and a monkey run over the headless host holds, or stops with a report
// that replays the run when a breach is planted in it.
#include "app/monkey.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>

#include "core/love_score.hpp"
#include "platform/script.hpp"
#include "shell/init.hpp"
#include "shell/language_button.hpp"
#include "shell_fixture.hpp"
#include "ui/center_heart.hpp"
#include "ui/text_field_her.hpp"
#include "ui/text_field_his.hpp"

namespace heartfill::testing {
namespace {

// Steps enough for the main screen's pop-ins to end.
constexpr int settle_steps = 40;

struct PlantedCase {
  const char* name;
  std::function<void(AppRun&)> plant;
  const char* found;  // a part of the breach's description
};

void PrintTo(const PlantedCase& c, std::ostream* os) {
  *os << c.name;
}

class PlantedBreach : public ::testing::TestWithParam<PlantedCase> {};

// A healthy main screen holds every invariant; each planted fault is found and described.
TEST_P(PlantedBreach, IsFound) {
  const PlantedCase& c = GetParam();
  AppRun run(shell_temp_dir(std::string("planted-") + c.name));
  ASSERT_TRUE(run.reach_main());
  run.steps(settle_steps);
  ASSERT_EQ(check_invariants(*run.rt), std::nullopt);
  c.plant(run);
  const std::optional<std::string> breach = check_invariants(*run.rt);
  ASSERT_TRUE(breach) << c.name;
  EXPECT_NE(breach->find(c.found), std::string::npos) << *breach;
}

o_center_heart& heart(AppRun& run) {
  return *run.rt->first<o_center_heart>();
}

// Names typed and a result shown, as the app leaves them after a love test of ROMEO and JULIET.
void show_result(AppRun& run, double score) {
  run.rt->first<o_text_field_his>()->myTXT = "ROMEO";
  run.rt->first<o_text_field_her>()->myTXT = "JULIET";
  o_center_heart& h = heart(run);
  h.created = 1;
  h.max_val = h.curr_val = score;
  h.text = core::scr_text(run.g().text, run.g().row(), score);
}

INSTANTIATE_TEST_SUITE_P(
    EachInvariant, PlantedBreach,
    ::testing::Values(
        PlantedCase{"heart_flags",
                    [](AppRun& run) {
                      heart(run).ready = 1;
                      heart(run).calculating = 1;
                    },
                    "no allowed combination (ready 1, calculating 1, created 0)"},
        PlantedCase{"heart_flag_not_0_or_1", [](AppRun& run) { heart(run).created = 0.5; },
                    "no allowed combination"},
        PlantedCase{"name", [](AppRun& run) { run.rt->first<o_text_field_his>()->myTXT = "Ro"; },
                    "o_text_field_his shows \"Ro\""},
        PlantedCase{"old_placeholder",
                    [](AppRun& run) {
                      // The English placeholder left standing after a switch to German.
                      run.rt->first<o_text_field_his>()->myTXT = "His name";
                      run.g().language = 4;
                    },
                    "neither its placeholder"},
        PlantedCase{"result_score", [](AppRun& run) { show_result(run, 57); },
                    "is not the love score 56 of \"ROMEO\" and \"JULIET\""},
        PlantedCase{"result_verdict",
                    [](AppRun& run) {
                      show_result(run, 56);
                      heart(run).text = "another verdict";
                    },
                    "the verdict \"another verdict\""},
        PlantedCase{"result_not_landed",
                    [](AppRun& run) {
                      show_result(run, 56);
                      heart(run).curr_val = 55;
                    },
                    "shows 55 as the result 56"},
        PlantedCase{"deactivated", [](AppRun& run) { run.rt->set_active(heart(run), false); },
                    "is left deactivated while no overlay is shown"},
        PlantedCase{"bar",
                    [](AppRun& run) { run.rt->first<o_language_button>()->y = run.g().bDownY + 1; },
                    "o_language_button stands at"},
        PlantedCase{"ads_flags", [](AppRun& run) { run.g().rewarded_displayed = 2; },
                    "rewarded_displayed 2"},
        PlantedCase{"cool_down_too_long",
                    [](AppRun& run) {
                      run.g().rewarded_displayed = 1;
                      run.rt->first<VOKo_init>()->set_timer(10, 1801);
                    },
                    "the ads cool-down is on with 1801 steps left"},
        PlantedCase{"settings_file",
                    [](AppRun& run) {
                      ASSERT_TRUE(run.host.storage().write_atomic("QRM_save.txt", " UGxheWVy"));
                    },
                    "the settings file does not decode whole"},
        // Whole, but a language behind the app's (a switch whose second write was lost).
        PlantedCase{"settings_file_behind",
                    [](AppRun& run) {
                      // "Player|1|1|0|0|0|4|"
                      ASSERT_TRUE(run.host.storage().write_atomic("QRM_save.txt",
                                                                  "UGxheWVyfDF8MXwwfDB8MHw0fA=="));
                    },
                    ", language 4), but the app holds"},
        // Language 99, which the reader brings into range: not what the app writes.
        PlantedCase{"settings_file_out_of_range",
                    [](AppRun& run) {
                      // "Player|1|1|0|0|0|99|"
                      ASSERT_TRUE(run.host.storage().write_atomic("QRM_save.txt",
                                                                  "UGxheWVyfDF8MXwwfDB8MHw5OXw="));
                    },
                    "is not as the app writes its values"}),
    [](const ::testing::TestParamInfo<PlantedCase>& info) { return std::string(info.param.name); });

// Runs of the app for the monkey on the headless host, over one storage folder. `fault`, when
// set, runs after every step of every run (to plant a breach).
struct HeadlessLauncher {
  std::filesystem::path storage;
  std::function<void(Runtime&)> fault;

  MonkeyLauncher launcher() {
    return [this](const MonkeyLaunch& l, std::string&) {
      if (l.settings) {
        std::filesystem::remove_all(storage);
        std::filesystem::create_directories(storage);
        if (!l.settings->empty()) write_settings_text(*l.settings);
      }
      auto app = std::make_unique<MonkeyApp>();
      auto host = std::make_unique<HeadlessHost>(storage);
      host->display = host->window = l.display;
      host->set_ads_mode(l.ads);
      HeadlessHost& h = *host;
      app->host = std::move(host);
      auto state = make_app_state();
      static_cast<Globals&>(*state).seed = l.seed;
      app->rt = std::make_unique<Runtime>(h, load_sprites(HEARTFILL_ASSETS), make_rooms(),
                                          std::move(state));
      Runtime& rt = *app->rt;
      rt.start();
      app->step = [&rt, this] {
        rt.step();
        if (fault) fault(rt);
      };
      return app;
    };
  }
  void write_settings_text(const std::string& text) {
    std::ofstream(storage / "QRM_save.txt", std::ios::binary) << text;
  }
};

TEST(Monkey, ARunHoldsEveryInvariantAndCountsWhatItDid) {
  HeadlessLauncher launcher{shell_temp_dir("monkey-run"), {}};
  MonkeyOptions options;
  options.events = 1500;
  options.seed = 11;
  std::ostringstream out, err;
  MonkeyFigures figures;
  EXPECT_EQ(run_monkey(options, launcher.launcher(), out, err, &figures), 0) << err.str();
  EXPECT_EQ(figures.events, 1500);
  EXPECT_GT(figures.steps, figures.events);
  EXPECT_EQ(figures.checks, figures.steps * invariant_count);
  EXPECT_GE(figures.runs, 1);
  EXPECT_GT(figures.results, 0) << "no love test came to a result; the input reaches too little";
  EXPECT_EQ(figures.breaches, 0);
  EXPECT_NE(out.str().find("monkey: seed 11: 1500 events"), std::string::npos) << out.str();
}

// Faults that every invariant of the app state misses, planted in a running app: a settings
// file that shows for a single step a state the app never held (as a torn or misdirected
// write would), and a name field that loses its first letter when it reaches five. The monkey
// finds each: the first while the writes are under way, the second through its name edits.
TEST(Monkey, FindsAFileStateTheAppNeverHeldAndANameEditGoneWrong) {
  struct Case {
    const char* name;
    std::function<void(Runtime&)> fault;
    const char* found;
    // What the replay says its last lines must leave, or nullptr for no such line.
    const char* at_the_end = nullptr;
  };
  const std::vector<Case> cases = {
      {"file state never held",
       [kept = std::make_shared<std::string>()](Runtime& rt) {
         const std::filesystem::path path = rt.host().storage().path_of("QRM_save.txt");
         if (rt.frame() == 300 && std::filesystem::exists(path)) {
           // "Player|0|7|0|0|0|9|" for one step, then the file as it was.
           std::ifstream in(path, std::ios::binary);
           kept->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
           std::ofstream(path, std::ios::binary) << "UGxheWVyfDB8N3wwfDB8MHw5fA==";
         } else if (rt.frame() == 301 && !kept->empty()) {
           std::ofstream(path, std::ios::binary) << *kept;
         }
       },
       "while a write was under way the settings file held (name \"Player\", rate_enabled 0, "
       "rate_count 7, music 0, sound 0, highScore 0, language 9)"},
      {"name edit",
       [](Runtime& rt) {
         if (auto* his = rt.first<o_text_field_his>(); his && his->myTXT.size() == 5)
           his->myTXT.erase(0, 1);
       },
       " backspaces", "\n# at the end: o_text_field_his shows \""},
  };
  for (const Case& c : cases) {
    HeadlessLauncher launcher{shell_temp_dir(std::string("monkey-") + c.name), c.fault};
    MonkeyOptions options;
    options.events = 20000;
    options.seed = 9;
    std::ostringstream out, err;
    MonkeyFigures figures;
    EXPECT_EQ(run_monkey(options, launcher.launcher(), out, err, &figures), 1) << c.name;
    EXPECT_NE(err.str().find(c.found), std::string::npos) << c.name << ": " << err.str();
    if (c.at_the_end)
      EXPECT_NE(err.str().find(c.at_the_end), std::string::npos) << c.name << ": " << err.str();
    else
      EXPECT_EQ(err.str().find("# at the end:"), std::string::npos) << c.name << ": " << err.str();
  }
}

// A breach planted in the running app stops the monkey at once with the seed, the step and a
// script of the run that the script format takes back.
TEST(Monkey, APlantedBreachStopsTheRunWithAReplayScript) {
  HeadlessLauncher launcher{shell_temp_dir("monkey-planted"), [](Runtime& rt) {
                              if (rt.frame() == 120)
                                if (auto* his = rt.first<o_text_field_his>()) his->myTXT = "x!";
                            }};
  MonkeyOptions options;
  options.events = 100000;
  options.seed = 7;
  options.display = Size{720, 1280};
  std::ostringstream out, err;
  MonkeyFigures figures;
  EXPECT_EQ(run_monkey(options, launcher.launcher(), out, err, &figures), 1);
  EXPECT_EQ(figures.breaches, 1);
  EXPECT_LT(figures.events, 1000);
  const std::string report = err.str();
  EXPECT_NE(report.find("monkey: breach at event " + std::to_string(figures.events) +
                        ", step 120 of run 1 (seed 7): o_text_field_his shows \"x!\""),
            std::string::npos)
      << report;
  const std::size_t at = report.find("monkey: replay script:\n");
  ASSERT_NE(at, std::string::npos) << report;
  const std::string script_text =
      report.substr(at + std::string("monkey: replay script:\n").size());
  EXPECT_NE(script_text.find("--display 720x1280 --ads "), std::string::npos) << script_text;
  Script script;
  EXPECT_EQ(parse_script(script_text, script, script_type_check()), std::nullopt) << script_text;
  EXPECT_EQ(static_cast<long long>(script.lines.size()), figures.events);
}

}  // namespace
}  // namespace heartfill::testing
