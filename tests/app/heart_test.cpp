// The heart: readiness, the count-up to the love score, the result, the resets by the name
// fields, and what it draws in each state.
#include <gtest/gtest.h>

#include <string>

#include "app_world.hpp"
#include "core/love_score.hpp"
#include "ui/center_heart.hpp"
#include "ui/k_button.hpp"
#include "ui/keyboard.hpp"
#include "ui/share_button.hpp"
#include "ui/text_field_her.hpp"
#include "ui/text_field_his.hpp"

namespace heartfill::testing {
namespace {

// Plays the heart through whole rounds on a headless main screen: names typed on the on-screen
// keys, a tap, the count-up step by step and the result, then the ways out of it. The fixture
// holds one settled AppWorld per test; start() leads into the count-up and run_to_result() to its
// end, so the tests differ in what they do between or after these two. Checks read both the
// heart's own fields and the commands of the last frame. The release of the starting tap already
// runs one count-up step, which the step counts have to include.
class Heart : public ::testing::Test {
 protected:
  AppWorld w{"heart"};
  void SetUp() override { w.settle(); }
  // Looks the heart up on each call and throws if there is none, so no reference is kept across
  // steps.
  o_center_heart& heart() { return w.the<o_center_heart>(); }
  // Enters both names and taps the heart; the count-up's first step has run on return.
  void start(const std::string& his, const std::string& her) {
    w.enter_names(his, her);
    // ASSERT in a helper ends the helper, not the test: if the heart is not ready the tap is
    // skipped and the caller goes on.
    ASSERT_EQ(heart().ready, 1);
    w.tap(heart_middle);
  }
  // Steps until the result is shown; returns the number of steps it took (at most `limit`).
  int run_to_result(int limit = 1000) {
    // The limit keeps a count-up that does not end from hanging the test. The caller then gets the
    // limit back with created still 0.
    int n = 0;
    while (heart().created == 0 && n < limit) {
      w.rt.step();
      ++n;
    }
    return n;
  }
};

// Two names with the score they must give and the length of its count-up. The score is a double
// because it is compared with the heart's own values.
struct CountUpCase {
  const char* description;
  std::string his;
  std::string her;
  double score;
  int steps;  // per-step runs of the count-up, the last of which shows the result
};

void PrintTo(const CountUpCase& c, std::ostream* os) {
  *os << c.description;
}

class CountUp : public Heart, public ::testing::WithParamInterface<CountUpCase> {};

TEST_P(CountUp, LandsOnTheScoreAfterItsNumberOfSteps) {
  const CountUpCase& c = GetParam();
  // Checked first, so that a change in the scoring shows up as such and not as a wrong step count.
  ASSERT_EQ(core::love_score(c.his, c.her), static_cast<std::int64_t>(c.score))
      << "the names of this case must give its score";
  start(c.his, c.her);
  // The tap's release step already ran the first step of the count-up.
  EXPECT_EQ(heart().max_val, c.score);
  // The first step covers 5 percent of the way from 0, for example 2.8 of 56.
  EXPECT_DOUBLE_EQ(heart().val, c.score * 0.05);
  EXPECT_TRUE(heart().face_is("sprite6"));
  int runs = 1;
  while (heart().created == 0 && runs < 1000) {
    EXPECT_EQ(heart().calculating, 1);
    EXPECT_LT(heart().val, c.score);
    w.rt.step();
    ++runs;
  }
  // The expected counts fit a value that closes 5 percent of the remaining gap per step and lands
  // once the gap is below 1. For 56 the gap is about 1.02 after 78 steps and 0.97 after 79, so the
  // 79th shows the result.
  EXPECT_EQ(runs, c.steps);
  EXPECT_EQ(heart().calculating, 0);
  EXPECT_EQ(heart().val, c.score);
  EXPECT_EQ(heart().curr_val, c.score);
  EXPECT_FALSE(heart().text.empty());
  // The result stays as it is.
  w.steps(20);
  EXPECT_EQ(heart().val, c.score);
  EXPECT_EQ(heart().created, 1);
  ASSERT_NE(w.text_command(std::to_string(static_cast<long long>(c.score)) + "%"), nullptr);
}

// The scores run from one digit to four; 1105 shows that the count-up and the printed percentage
// do not stop at 100.
INSTANTIATE_TEST_SUITE_P(
    Scores, CountUp,
    ::testing::Values(CountUpCase{"score 2", "A", "A", 2, 14},
                      CountUpCase{"score 10", "AAAAA", "AAAAA", 10, 45},
                      CountUpCase{"score 56", "ROMEO", "JULIET", 56, 79},
                      CountUpCase{"score 100", "ABBBBBBBBB", "CCCCCCCCC", 100, 90},
                      CountUpCase{"score 1105", std::string(60, 'A') + std::string(5, 'B'),
                                  std::string(50, 'C'), 1105, 137}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "score 56"
      // becomes "score_56".
      std::string name = info.param.description;
      for (char& ch : name)
        if (ch == ' ') ch = '_';
      return name;
    });

TEST_F(Heart, TheFirstCountUpStepDrawsFivePercentRoundedDown) {
  start("ROMEO", "JULIET");
  EXPECT_DOUBLE_EQ(heart().val, 2.8);
  const DrawCmd* percent = w.text_command("2%");
  ASSERT_NE(percent, nullptr);
  EXPECT_EQ(percent->font, font_percent);
  EXPECT_EQ(percent->colour, c_black);
  // Centred on (x + 20, y - 10) = (400, 550): "2%" is 20 wide and 20 high here.
  EXPECT_DOUBLE_EQ(percent->x, 390);
  EXPECT_DOUBLE_EQ(percent->y, 540);
  // The fill: the lowest 2.8 x 2.4 rows of sprite7, bottom edge on y + 120.
  std::vector<DrawCmd> parts = w.of_kind(DrawCmd::Kind::sprite_part);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].sprite, w.rt.sprite("sprite7"));
  // One percent is 2.4 of the art's 240 rows, so 2.8 percent is 6.72 rows, taken from row 233.28
  // down.
  EXPECT_DOUBLE_EQ(parts[0].h, 2.8 * 2.4);
  EXPECT_DOUBLE_EQ(parts[0].top, 240 - 2.8 * 2.4);
  EXPECT_DOUBLE_EQ(parts[0].x, 380 - 130);
  EXPECT_DOUBLE_EQ(parts[0].y + parts[0].h, 560 + 120);
}

TEST_F(Heart, AResultDrawsTheWholeFillAndTheVerdictOnTheTextColumn) {
  start("ROMEO", "JULIET");
  run_to_result();
  // One more step gives a frame drawn wholly from the finished state.
  w.steps(1);
  EXPECT_EQ(heart().text, "You are well on your way to a common goal.");
  const DrawCmd* verdict = w.text_command("You are well on your way to a common goal.");
  ASSERT_NE(verdict, nullptr);
  EXPECT_EQ(verdict->halign, HAlign::center);
  EXPECT_DOUBLE_EQ(verdict->x, 400);
  EXPECT_DOUBLE_EQ(verdict->y, 560 + 400);
  EXPECT_DOUBLE_EQ(verdict->sep, 50);
  EXPECT_EQ(verdict->font, w.g().text.text_font(0));
  EXPECT_NE(w.text_command("56%"), nullptr);
  EXPECT_EQ(w.text_command("TYPE BOTH NAMES"), nullptr);
}

TEST_F(Heart, AScoreAbove100FillsTheWholeHeartAndPrintsInFull) {
  start("AAAAAAAAAA", "B");  // counts 10, 1: the score 101
  ASSERT_EQ(heart().max_val, 101);
  run_to_result();
  w.steps(1);
  std::vector<DrawCmd> parts = w.of_kind(DrawCmd::Kind::sprite_part);
  ASSERT_EQ(parts.size(), 1u);
  // 101 x 2.4 would be 242.4 rows, more than the art has, so the fill is capped at its 240 rows
  // from the top, while the text keeps the full number.
  EXPECT_DOUBLE_EQ(parts[0].top, 0);
  EXPECT_DOUBLE_EQ(parts[0].h, 240);
  EXPECT_DOUBLE_EQ(parts[0].y, 560 - 120);
  EXPECT_NE(w.text_command("101%"), nullptr);
}

TEST_F(Heart, IdleDrawsThePromptAndNoFill) {
  w.steps(1);
  // text_command compares the first line of a command only, so the wrapped prompt is looked up by
  // "TYPE BOTH".
  const DrawCmd* prompt = w.text_command("TYPE BOTH");
  ASSERT_NE(prompt, nullptr) << "the prompt wraps at 100 units";
  EXPECT_EQ(prompt->lines, (std::vector<std::string>{"TYPE BOTH", "NAMES"}));
  EXPECT_EQ(prompt->halign, HAlign::center);
  EXPECT_DOUBLE_EQ(prompt->x, 380);
  EXPECT_DOUBLE_EQ(prompt->y, 500);
  EXPECT_DOUBLE_EQ(prompt->sep, 30);
  EXPECT_EQ(prompt->font, w.g().text.label_font(0));
  EXPECT_TRUE(w.of_kind(DrawCmd::Kind::sprite_part).empty());
}

TEST_F(Heart, ATapDuringTheCountUpChangesNothing) {
  start("ROMEO", "JULIET");
  w.steps(20);  // the settle of the starting tap is over
  const double score = heart().max_val;
  const double scale = heart().image_xscale;
  w.press(heart_middle);
  EXPECT_EQ(heart().clicked, 1);
  w.steps(3);
  EXPECT_EQ(heart().image_xscale, scale) << "no growth with the counting face";
  w.release(heart_middle);
  EXPECT_EQ(heart().calculating, 1);
  EXPECT_EQ(heart().max_val, score);
  // The 26 steps already run are the first count-up step in start(), 20 steps of waiting, one for
  // the press, 3 while held and one for the release. That leaves 53 of the 79.
  EXPECT_EQ(run_to_result() + 26, 79) << "the count-up goes on as if untouched";
}

TEST_F(Heart, ATapOnAShownResultStartsNoNewCountUp) {
  start("ROMEO", "JULIET");
  run_to_result();
  w.steps(1);
  EXPECT_EQ(heart().ready, 1) << "the next step's readiness test passes again";
  const std::string verdict = heart().text;
  w.tap(heart_middle);
  // The tap does pass the readiness test and sets calculating, but created stays 1 and the value
  // already equals its target. The hundred steps below show that nothing counts again and the
  // verdict stays.
  EXPECT_EQ(heart().calculating, 1);
  EXPECT_EQ(heart().created, 1);
  EXPECT_EQ(heart().ready, 0);
  for (int i = 0; i < 100; ++i) {
    w.rt.step();
    ASSERT_EQ(heart().val, 56);
    ASSERT_EQ(heart().curr_val, 56);
  }
  EXPECT_EQ(heart().text, verdict);
  EXPECT_TRUE(heart().face_is("sprite6"));
  EXPECT_NE(w.text_command("56%"), nullptr);
}

TEST_F(Heart, AFieldTapDuringTheCountUpResetsItAtOnce) {
  start("ROMEO", "JULIET");
  w.steps(5);
  w.tap(his_field);
  EXPECT_EQ(heart().calculating, 0);
  EXPECT_EQ(heart().created, 0);
  EXPECT_EQ(heart().ready, 0);
  EXPECT_EQ(heart().curr_val, 0);
  EXPECT_EQ(heart().max_val, 0);
  EXPECT_EQ(heart().text, "");
  EXPECT_TRUE(heart().face_is("sprite7"));
  EXPECT_TRUE(w.of_kind(DrawCmd::Kind::sprite_part).empty());
  // New names count up from 0 again.
  w.type("A");
  w.tap(ok_key);
  w.tap(heart_middle);
  EXPECT_EQ(heart().max_val, core::love_score("A", "JULIET"));
  // Five percent of the new score means the count began at 0, with nothing left of the interrupted
  // one.
  EXPECT_DOUBLE_EQ(heart().val, heart().max_val * 0.05);
}

TEST_F(Heart, AFieldTapOnAResultTakesTheHeartBackToIdle) {
  start("ROMEO", "JULIET");
  run_to_result();
  w.tap(her_field);
  EXPECT_EQ(heart().created, 0);
  EXPECT_EQ(heart().text, "");
  EXPECT_TRUE(heart().face_is("sprite7"));
  EXPECT_EQ(w.text_command("56%"), nullptr);
}

TEST_F(Heart, TheShareButtonGoesWhenACalculationStartsAndNotBefore) {
  w.enter_names("ROMEO", "JULIET");
  EXPECT_TRUE(w.rt.exists<o_share_button>());
  // Press and release are split to show which of them removes the share button: it is the release,
  // which starts the calculation.
  w.press(heart_middle);
  EXPECT_TRUE(w.rt.exists<o_share_button>());
  w.release(heart_middle);
  EXPECT_FALSE(w.rt.exists<o_share_button>());
  // Nothing brings it back while the screen lasts.
  run_to_result();
  w.tap(his_field);
  w.steps(5);
  EXPECT_FALSE(w.rt.exists<o_share_button>());
}

TEST_F(Heart, ATapOnTheIdleHeartOnlyClosesTheKeyboard) {
  w.tap(his_field);
  w.type("ROMEO");
  w.press(heart_middle);
  EXPECT_EQ(heart().clicked, 1);
  w.steps(6);
  // The name fields ignore a press while the keyboard is open, but the heart takes it. Its release
  // then goes to closing the keyboard and not to a calculation.
  EXPECT_GT(heart().image_xscale, 1) << "the heart grows even while the keyboard is open";
  w.release(heart_middle);
  EXPECT_FALSE(w.rt.exists<o_keyboard>());
  EXPECT_EQ(w.rt.count<o_k_button>(), 0);
  EXPECT_EQ(heart().calculating, 0);
  EXPECT_TRUE(w.rt.exists<o_share_button>());
  EXPECT_EQ(heart().ready, 0) << "her name is still missing";
}

TEST_F(Heart, TheAdvertFaceTapRunsTheAdvertHookAndStartsNothing) {
  // The heart alone: without the gate's poll the flags stand as the test sets them.
  heart().readiness_poll = nullptr;
  w.enter_names("ROMEO", "JULIET");
  w.g().rewarded_ready = 1;
  // The face is chosen during a step, so the flag set above shows after this one.
  w.steps(1);
  ASSERT_TRUE(heart().face_is("s_start_movie"));
  int shown = 0;
  heart().on_advert_face_tap = [&shown](o_center_heart&) { ++shown; };
  w.tap(heart_middle);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(heart().calculating, 0);
  // The heart stays ready after the advert tap, so the start event sent below can still begin the
  // count-up.
  EXPECT_EQ(heart().ready, 1);
  EXPECT_TRUE(w.rt.exists<o_share_button>());
  // The ads gate then runs the start-calculation event by name.
  w.rt.user_event(heart(), o_center_heart::start_calculation_event);
  EXPECT_EQ(heart().calculating, 1);
  EXPECT_EQ(heart().max_val, 56);
}

// The two advert flags, as doubles like the app state's, and the sprite that a ready heart shows
// for them.
struct FaceCase {
  double rewarded_ready;
  double rewarded_displayed;
  const char* face;
};

// "Ready1Displayed0": the two flags of the case.
std::string face_case_name(const FaceCase& c) {
  // Without the cast std::to_string would give "1.000000", and the dot is not allowed in a test
  // name.
  return "Ready" + std::to_string(static_cast<int>(c.rewarded_ready)) + "Displayed" +
         std::to_string(static_cast<int>(c.rewarded_displayed));
}

void PrintTo(const FaceCase& c, std::ostream* os) {
  *os << face_case_name(c) << " shows " << c.face;
}

class ReadyFace : public Heart, public ::testing::WithParamInterface<FaceCase> {};

TEST_P(ReadyFace, FollowsTheAdFlags) {
  heart().readiness_poll = nullptr;  // the flags as the test sets them
  w.enter_names("ROMEO", "JULIET");
  w.g().rewarded_ready = GetParam().rewarded_ready;
  w.g().rewarded_displayed = GetParam().rewarded_displayed;
  w.steps(1);
  EXPECT_TRUE(heart().face_is(GetParam().face));
}

// All four combinations are covered: the movie face needs an advert that is ready and not yet
// displayed, and the other three give the plain start face.
INSTANTIATE_TEST_SUITE_P(
    Flags, ReadyFace,
    ::testing::Values(FaceCase{0, 0, "s_start_empty"}, FaceCase{1, 0, "s_start_movie"},
                      FaceCase{1, 1, "s_start_empty"}, FaceCase{0, 1, "s_start_empty"}),
    [](const ::testing::TestParamInfo<FaceCase>& info) { return face_case_name(info.param); });

TEST_F(Heart, TheVerdictIsThatOfTheLanguageWhenTheCountUpEnded) {
  start("ROMEO", "JULIET");
  // Changed while the count-up runs, to show that the verdict is picked at its end and not at the
  // tap.
  w.g().language = 4;
  run_to_result();
  EXPECT_EQ(heart().text, core::scr_text(w.g().text, 4, 56));
  // The language switch clears the verdict and empties both fields.
  heart().reset_for_language();
  // reset_for_language covers the heart alone, so the test empties the fields by hand. With no
  // names the next step finds the heart not ready and it shows its idle face.
  w.the<o_text_field_his>().myTXT.clear();
  w.the<o_text_field_her>().myTXT.clear();
  w.steps(1);
  EXPECT_EQ(heart().text, "");
  EXPECT_EQ(heart().max_val, 56) << "the language switch keeps the values";
  EXPECT_TRUE(heart().face_is("sprite7"));
  EXPECT_EQ(w.text_command("56%"), nullptr);
}

}  // namespace
}  // namespace heartfill::testing
