// The bottom bar: the buttons' places, the links, the rate button and the language switch,
// over the real main screen (fields, heart, keyboard).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/demo_summary.hpp"
#include "shell/facebook.hpp"
#include "shell/language_button.hpp"
#include "shell/publisher.hpp"
#include "shell/rate.hpp"
#include "shell/rate_init.hpp"
#include "shell/twitter_button.hpp"
#include "shell_fixture.hpp"
#include "ui/center_heart.hpp"
#include "ui/keyboard.hpp"
#include "ui/text_field_her.hpp"
#include "ui/text_field_his.hpp"

namespace heartfill::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Steps enough for the buttons' pop-in to end, so that they take taps.
constexpr int settle_steps = 40;

class Bar : public ::testing::Test {
 protected:
  void SetUp() override { storage = shell_temp_dir("bar"); }

  std::unique_ptr<AppRun> start(Size display = {800, 1280}) {
    auto run = std::make_unique<AppRun>(storage, [&](HeadlessHost& h) { h.display = display; });
    EXPECT_TRUE(run->reach_main());
    run->steps(settle_steps);
    return run;
  }
  template <class T>
  void tap(AppRun& run) {
    T* e = run.rt->first<T>();
    ASSERT_NE(e, nullptr) << T::kind_static;
    run.tap(e->x, e->y);
  }
  // The text commands of the last frame whose first line is `s`.
  static std::vector<DrawCmd> texts(const AppRun& run, const std::string& s) {
    std::vector<DrawCmd> out;
    for (const DrawCmd& c : run.host.last_frame().commands)
      if (c.kind == DrawCmd::Kind::text && !c.lines.empty() && c.lines[0] == s) out.push_back(c);
    return out;
  }

  std::filesystem::path storage;
};

TEST_F(Bar, ButtonsStandAtTheVisibleBottomEdge) {
  for (Size display : {Size{800, 1280}, Size{1080, 2160}, Size{1366, 768}}) {
    auto run = start(display);
    const double y = run->g().bDownY - 80;
    const std::vector<std::pair<Element*, double>> bar = {
        {run->rt->first<VOKo_facebook>(), 100},
        {run->rt->first<o_twitter_button>(), 250},
        {run->rt->first<o_language_button>(), 400},
        {run->rt->first<VOKo_publisher>(), 550},
        {run->rt->first<VOKo_rate>(), 700}};
    for (const auto& [e, x] : bar) {
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e->x, x) << e->kind_name();
      EXPECT_DOUBLE_EQ(e->y, y) << e->kind_name() << " on " << display.w << "x" << display.h;
      EXPECT_EQ(e->image_xscale, 1) << e->kind_name();  // popped in
    }
  }
}

// Each link button writes the file first (a value changed in memory reaches it), then opens
// its link.
TEST_F(Bar, LinkButtonsWriteTheFileThenOpenTheirLink) {
  auto run = start();
  const Globals& g = run->g();
  run->g().highScore = 11;
  tap<VOKo_facebook>(*run);
  EXPECT_EQ(run->saved()->highScore, 11);
  run->g().highScore = 12;
  tap<o_twitter_button>(*run);
  EXPECT_EQ(run->saved()->highScore, 12);
  run->g().highScore = 13;
  tap<VOKo_publisher>(*run);
  EXPECT_EQ(run->saved()->highScore, 13);
  EXPECT_THAT(run->host.opened_urls, ElementsAre(g.facebook_page, g.twitter_page, g.pub_location));
}

// A main screen without the start-up element has no links and no rate counters: a tap writes
// nothing and opens nothing, and says so.
TEST(BarWithoutStartUp, TapsOpenNothingAndWriteNothing) {
  AppRun run(shell_temp_dir("bar-bare"), {}, {shell_test_main_room()});
  run.steps(settle_steps);
  auto* facebook = run.rt->first<VOKo_facebook>();
  ASSERT_NE(facebook, nullptr);
  run.tap(facebook->x, facebook->y);
  EXPECT_THAT(run.host.opened_urls, IsEmpty());
  EXPECT_FALSE(run.host.storage().exists("QRM_save.txt"));
  EXPECT_EQ(run.host.log_lines.back(), "VOKo_facebook: no link is set; nothing is opened");
}

// Before the third start: the rate button switches the prompt off for good.
TEST_F(Bar, RateButtonSwitchesThePromptOffForGood) {
  {
    auto run = start();
    tap<VOKo_rate>(*run);
    EXPECT_THAT(run->host.opened_urls, ElementsAre(run->g().rate_page));
    ASSERT_TRUE(run->saved());
    EXPECT_EQ(run->saved()->rate_enabled, 0);
    EXPECT_EQ(run->saved()->rate_count, 0);
  }
  for (int i = 0; i < 3; ++i) {
    auto run = start();
    EXPECT_THAT(run->host.questions, IsEmpty());
    EXPECT_EQ(run->saved()->rate_enabled, 0);
    EXPECT_EQ(run->saved()->rate_count, 0);
  }
}

TEST_F(Bar, NothingReactsWhileTheKeyboardIsOpen) {
  auto run = start();
  tap<o_text_field_his>(*run);
  ASSERT_TRUE(run->rt->exists<o_keyboard>());
  const auto before = run->host.storage().read("QRM_save.txt");
  ASSERT_TRUE(before);
  run->g().highScore = 99;  // would reach the file with any write
  tap<VOKo_facebook>(*run);
  tap<o_twitter_button>(*run);
  tap<o_language_button>(*run);
  tap<VOKo_publisher>(*run);
  tap<VOKo_rate>(*run);
  EXPECT_TRUE(run->rt->exists<o_keyboard>());
  EXPECT_THAT(run->host.opened_urls, IsEmpty());
  EXPECT_EQ(run->g().language, 0);
  EXPECT_EQ(run->rt->first<VOKo_rate_init>()->rate_enabled, 1);
  EXPECT_EQ(run->host.storage().read("QRM_save.txt"), before);
  // No press took hold either: no button turned red.
  EXPECT_EQ(run->rt->first<VOKo_rate>()->clicked, 0);
}

// A tap pressed while typing was under way is the keyboard's, even when the keyboard closes
// before its release (the heart's calculation closes it too): the button under the release
// does nothing.
TEST_F(Bar, ATapPressedWhileTypingDoesNothingAfterTheKeyboardCloses) {
  auto run = start();
  tap<o_text_field_his>(*run);
  ASSERT_TRUE(run->rt->exists<o_keyboard>());
  const o_language_button* language = run->rt->first<o_language_button>();
  ASSERT_NE(language, nullptr);
  double wx = 0, wy = 0;
  run->rt->layout_to_window(language->x, language->y, wx, wy);
  run->host.press(wx, wy);
  run->steps(1);
  run->rt->first<o_center_heart>()->start_calculation();
  ASSERT_FALSE(run->rt->exists<o_keyboard>());
  run->host.release(wx, wy);
  run->steps(1);
  EXPECT_EQ(run->g().language, 0);
  // The next tap, pressed with no keyboard open, is the button's.
  tap<o_language_button>(*run);
  EXPECT_EQ(run->g().language, 3);
}

TEST(LanguageCycle, NextRow) {
  const int next[12] = {3, 3, 3, 4, 7, 7, 7, 8, 9, 10, 11, 0};
  for (int row = 0; row < 12; ++row) EXPECT_EQ(next_language(row), next[row]) << row;
}

// Eight taps from English visit the eight languages of the cycle; the label shows each name in
// its own label font, and the file holds the language just chosen.
TEST_F(Bar, EightTapsVisitTheCycle) {
  auto run = start();
  const Globals& g = run->g();
  const o_language_button* button = run->rt->first<o_language_button>();
  ASSERT_NE(button, nullptr);
  const std::vector<std::pair<int, std::string>> cycle = {
      {3, "français"}, {4, "Deutsche"}, {7, "Polski"}, {8, "Português"},
      {9, "русский"},  {10, "Español"}, {11, "हिन्दी"}, {0, "English"}};
  for (const auto& [row, name] : cycle) {
    tap<o_language_button>(*run);
    run->steps(settle_steps);
    EXPECT_EQ(g.language, row);
    EXPECT_EQ(run->saved()->language, row) << name;
    const auto labels = texts(*run, name);
    ASSERT_EQ(labels.size(), 1u) << name;
    const DrawCmd& label = labels[0];
    EXPECT_EQ(label.font, g.text.label_font(row)) << name;
    EXPECT_EQ(label.halign, HAlign::center);
    EXPECT_DOUBLE_EQ(label.x, button->x);
    EXPECT_DOUBLE_EQ(label.y, button->y - 12);
    EXPECT_DOUBLE_EQ(label.xs, 0.7);
    EXPECT_DOUBLE_EQ(label.ys, 0.7);
    EXPECT_EQ(label.angle, 0);
  }
}

// Rows 1, 2, 5 and 6 come only from the settings file; one tap leads into the cycle.
TEST_F(Bar, RowsOutsideTheCycleLeadIntoIt) {
  const std::pair<int, int> cases[] = {{1, 3}, {2, 3}, {5, 7}, {6, 7}};
  for (const auto& [from, to] : cases) {
    core::SettingsValues v;
    v.language = from;
    write_settings(storage, v);
    auto run = start();
    EXPECT_EQ(run->g().language, from);
    EXPECT_EQ(texts(*run, run->g().text.entry(from, core::e_name)).size(), 1u) << from;
    tap<o_language_button>(*run);
    EXPECT_EQ(run->g().language, to) << from;
  }
}

// The chosen language is in the file, so the next start is in it.
TEST_F(Bar, ChosenLanguageSurvivesARestart) {
  {
    auto run = start();
    tap<o_language_button>(*run);
    EXPECT_EQ(run->g().language, 3);
    run->key(key_back);  // ends the app without writing
    EXPECT_TRUE(run->host.ended());
  }
  auto next = start();
  EXPECT_EQ(next->g().language, 3);
  EXPECT_EQ(next->rt->first<o_text_field_his>()->myTXT, next->g().text.entry(3, 9));
}

// A switch during a count-up: the heart is idle at once and stays so, nothing of the count is
// drawn, and both fields show the new language's placeholders.
TEST_F(Bar, SwitchDuringACountUpLeavesTheHeartIdle) {
  auto run = start();
  auto* his = run->rt->first<o_text_field_his>();
  auto* her = run->rt->first<o_text_field_her>();
  auto* heart = run->rt->first<o_center_heart>();
  ASSERT_TRUE(his && her && heart);
  his->myTXT = "ROMEO";
  her->myTXT = "JULIET";
  run->steps(1);
  ASSERT_EQ(heart->ready, 1);
  run->tap(heart->x + 20, heart->y);
  run->steps(10);
  ASSERT_EQ(heart->calculating, 1);
  ASSERT_GT(heart->curr_val, 0);
  tap<o_language_button>(*run);
  const Globals& g = run->g();
  EXPECT_EQ(g.language, 3);
  for (int i = 0; i < 30; ++i) {
    EXPECT_EQ(heart->ready, 0) << i;
    EXPECT_EQ(heart->calculating, 0) << i;
    EXPECT_EQ(heart->created, 0) << i;
    EXPECT_EQ(heart->text, "") << i;
    run->steps(1);
  }
  EXPECT_TRUE(heart->face_is("sprite7"));
  EXPECT_EQ(his->myTXT, g.text.entry(3, core::e_his_placeholder));
  EXPECT_EQ(her->myTXT, g.text.entry(3, core::e_her_placeholder));
  for (const DrawCmd& c : run->host.last_frame().commands) {
    if (c.kind != DrawCmd::Kind::text) continue;
    for (const std::string& line : c.lines) EXPECT_EQ(line.find('%'), std::string::npos) << line;
  }
  // The idle face shows the new language's prompt, drawn in lines, and not the old one.
  std::string drawn;
  for (const DrawCmd& c : run->host.last_frame().commands)
    if (c.kind == DrawCmd::Kind::text)
      for (const std::string& line : c.lines) drawn += line + " ";
  EXPECT_NE(drawn.find("Entrez les deux"), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("TYPE"), std::string::npos) << drawn;
}

// The demo's closing line: the names, the score and the verdict of the shown result.
TEST_F(Bar, DemoSummaryNamesTheResult) {
  auto run = start();
  auto* heart = run->rt->first<o_center_heart>();
  run->rt->first<o_text_field_his>()->myTXT = "ROMEO";
  run->rt->first<o_text_field_her>()->myTXT = "JULIET";
  run->steps(1);
  EXPECT_EQ(demo_summary(*run->rt), "ROMEO + JULIET: no result");
  run->tap(heart->x + 20, heart->y);
  run->steps(100);
  ASSERT_EQ(heart->created, 1);
  EXPECT_EQ(demo_summary(*run->rt),
            "ROMEO + JULIET: 56% You are well on your way to a common goal.");
  RoomDef bare{"bare", 800, 1280, {}, {}};
  AppRun empty(shell_temp_dir("summary-bare"), {}, {bare});
  EXPECT_EQ(demo_summary(*empty.rt), "no main screen");
}

}  // namespace
}  // namespace heartfill::testing
