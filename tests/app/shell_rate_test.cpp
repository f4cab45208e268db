// The rate prompt over several runs of the app: each run is a fresh host, runtime and Globals
// over the same storage folder, as a restart of the app would be.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shell/menu.hpp"
#include "shell/rate_init.hpp"
#include "shell/shell_state.hpp"
#include "shell_fixture.hpp"
#include "ui/keyboard.hpp"

namespace heartfill::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class RatePrompt : public ::testing::Test {
 protected:
  void SetUp() override { storage = shell_temp_dir("rate"); }

  // Starts the app, runs it to the main screen and a few steps more.
  std::unique_ptr<AppRun> start() {
    auto run = std::make_unique<AppRun>(storage);
    EXPECT_TRUE(run->reach_main());
    run->steps(3);
    return run;
  }
  static core::SettingsValues counted(double enabled, double count) {
    core::SettingsValues v;
    v.rate_enabled = enabled;
    v.rate_count = count;
    return v;
  }

  std::filesystem::path storage;
};

TEST_F(RatePrompt, FirstTwoStartsCountAndTheThirdAsks) {
  {
    auto first = start();
    // The first start creates the file with its count.
    EXPECT_EQ(first->saved(), counted(1, 1));
    EXPECT_THAT(first->host.questions, IsEmpty());
  }
  {
    auto second = start();
    EXPECT_EQ(second->saved(), counted(1, 2));
    EXPECT_THAT(second->host.questions, IsEmpty());
    EXPECT_EQ(rate_state_json(*second->rt), "{\"rate_enabled\":1,\"rate_count\":2}");
    EXPECT_EQ(second->host.panels().question_text(), std::nullopt);
  }
  auto third = start();
  EXPECT_THAT(third->host.questions,
              ElementsAre("If you like this app please rate us with 5 stars. Thanks!"));
  // The count is in the file while the question shows.
  EXPECT_EQ(third->saved(), counted(1, 3));
  EXPECT_EQ(third->host.panels().question_text(),
            "If you like this app please rate us with 5 stars. Thanks!");
}

TEST_F(RatePrompt, AnswerYesOpensTheRatingPageAndSwitchesThePromptOffForGood) {
  write_settings(storage, counted(1, 2));
  {
    auto run = start();
    ASSERT_EQ(run->host.questions.size(), 1u);
    ASSERT_TRUE(run->host.panels().answer_question(true, run->host.metrics()));
    run->steps(2);
    EXPECT_EQ(run->saved(), counted(0, 0));
    EXPECT_THAT(run->host.opened_urls, ElementsAre(run->g().rate_page));
    EXPECT_EQ(rate_state_json(*run->rt), "{\"rate_enabled\":0,\"rate_count\":0}");
  }
  for (int i = 0; i < 4; ++i) {
    auto later = start();
    EXPECT_THAT(later->host.questions, IsEmpty());
    EXPECT_EQ(later->saved(), counted(0, 0));
  }
}

TEST_F(RatePrompt, AnswerNoStartsTheCountAgain) {
  write_settings(storage, counted(1, 2));
  {
    auto run = start();
    ASSERT_TRUE(run->host.panels().answer_question(false, run->host.metrics()));
    run->steps(2);
    EXPECT_EQ(run->saved(), counted(1, 0));
    EXPECT_THAT(run->host.opened_urls, IsEmpty());
  }
  for (double count : {1, 2}) {
    auto run = start();
    EXPECT_THAT(run->host.questions, IsEmpty()) << count;
    EXPECT_EQ(run->saved(), counted(1, count));
  }
  auto asks = start();
  EXPECT_EQ(asks->host.questions.size(), 1u);
  EXPECT_EQ(asks->saved(), counted(1, 3));
}

// On the headless host as in the real program: while the question shows, a tap on a bottom-bar
// button or a name field does nothing and the back key answers "no"; a tap on Yes answers "yes".
TEST_F(RatePrompt, WhileTheQuestionShowsOnlyItsButtonsAndTheBackKeyAct) {
  write_settings(storage, counted(1, 2));
  {
    auto run = start();
    ASSERT_TRUE(run->host.panels().question_text());
    run->tap(100, run->g().bDownY - 80);  // the facebook button
    run->tap(400, 190);                   // the his-name field
    run->steps(2);
    EXPECT_THAT(run->host.opened_urls, IsEmpty());
    EXPECT_FALSE(run->rt->exists<o_keyboard>());
    EXPECT_TRUE(run->host.panels().question_text());
    run->key(key_back);
    run->steps(2);
    EXPECT_FALSE(run->host.panels().question_text());
    EXPECT_FALSE(run->rt->ended());
    EXPECT_EQ(run->saved(), counted(1, 0));
    EXPECT_THAT(run->host.opened_urls, IsEmpty());
    // The question gone, the same tap is the facebook button's again.
    run->tap(100, run->g().bDownY - 80);
    run->steps(2);
    EXPECT_THAT(run->host.opened_urls, ElementsAre(run->g().facebook_page));
  }
  write_settings(storage, counted(1, 2));
  auto run = start();
  const auto yes = run->host.panels().button(*run->rt, "yes");
  ASSERT_TRUE(yes);
  run->tap(yes->x, yes->y);
  run->steps(2);
  EXPECT_FALSE(run->host.panels().question_text());
  EXPECT_EQ(run->saved(), counted(0, 0));
  EXPECT_THAT(run->host.opened_urls, ElementsAre(run->g().rate_page));
}

// An answer given while a full-screen overlay has deactivated every other element (the house
// advert does, and the question stays in front of it) is not lost: it counts once they are
// active again.
TEST_F(RatePrompt, AnAnswerGivenWhileTheOtherElementsAreDeactivatedCountsWhenTheyAreBack) {
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "yes" : "no");
    write_settings(storage, counted(1, 2));
    auto run = start();
    ASSERT_TRUE(run->host.panels().question_text());
    VOKo_menu* overlay = run->rt->first<VOKo_menu>();
    ASSERT_NE(overlay, nullptr);
    run->rt->deactivate_all_except(*overlay);
    const auto button = run->host.panels().button(*run->rt, yes ? "yes" : "no");
    ASSERT_TRUE(button);
    run->tap(button->x, button->y);
    run->steps(2);
    EXPECT_FALSE(run->host.panels().question_text());
    EXPECT_EQ(run->saved(), counted(1, 3));  // nothing has taken the answer yet
    run->rt->activate_all();
    run->steps(2);
    EXPECT_EQ(run->saved(), yes ? counted(0, 0) : counted(1, 0));
    EXPECT_EQ(run->host.opened_urls.size(), yes ? 1u : 0u);
  }
}

TEST_F(RatePrompt, UnansweredQuestionIsAskedAgainAtTheNextStart) {
  write_settings(storage, counted(1, 2));
  {
    auto run = start();
    ASSERT_EQ(run->host.questions.size(), 1u);
    // The app ends with the question still open.
  }
  auto next = start();
  EXPECT_EQ(next->host.questions.size(), 1u);
  EXPECT_EQ(next->saved(), counted(1, 4));
}

TEST_F(RatePrompt, PromptOffNeitherCountsNorWrites) {
  // A line end after the text is read past, and no write would keep it: an unchanged file
  // proves that nothing was written.
  const std::string content = core::encode_settings(counted(0, 0));
  {
    FILE* f = std::fopen((storage / "QRM_save.txt").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    const std::string marked = content + "\n";
    std::fwrite(marked.data(), 1, marked.size(), f);
    std::fclose(f);
  }
  auto run = start();
  EXPECT_THAT(run->host.questions, IsEmpty());
  EXPECT_EQ(run->host.storage().read("QRM_save.txt"), content + "\n");
  EXPECT_EQ(rate_state_json(*run->rt), "{\"rate_enabled\":0,\"rate_count\":0}");
}

// An answer for another dialog spends the guard and changes nothing; the real answer that
// comes after it is then ignored too.
TEST_F(RatePrompt, AnswerForAnotherDialogSpendsTheGuard) {
  write_settings(storage, counted(1, 2));
  auto run = start();
  auto* holder = run->rt->first<VOKo_rate_init>();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->dialog_started, 1);
  AsyncRecord other;
  other.set("id", static_cast<double>(holder->msg + 100)).set("status", 1.0);
  run->host.post(AsyncKind::dialog, other);
  run->steps(1);
  EXPECT_EQ(holder->dialog_started, 0);
  EXPECT_EQ(holder->rate_enabled, 1);
  EXPECT_EQ(holder->rate_count, 3);
  ASSERT_TRUE(run->host.panels().answer_question(true, run->host.metrics()));
  run->steps(1);
  EXPECT_EQ(holder->rate_enabled, 1);
  EXPECT_THAT(run->host.opened_urls, IsEmpty());
  EXPECT_EQ(run->saved(), counted(1, 3));
}

// Each start of the main screen counts, also a restart of that room within one run.
TEST_F(RatePrompt, RestartOfTheMainRoomCountsAnotherStart) {
  auto run = start();
  run->g().debug = 1;
  run->key(key_r);
  run->steps(1);
  EXPECT_EQ(run->saved(), counted(1, 2));
  run->key(key_r);
  run->steps(1);
  EXPECT_EQ(run->saved(), counted(1, 3));
  EXPECT_EQ(run->host.questions.size(), 1u);
}

}  // namespace
}  // namespace heartfill::testing
