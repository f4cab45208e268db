// Name fields: placeholders, the fallback when a keyboard closes, the tap that opens the
// keyboard, the readiness they give the heart, and how they draw their text.
#include <gtest/gtest.h>

#include "app_world.hpp"
#include "ui/center_heart.hpp"
#include "ui/keyboard.hpp"
#include "ui/text_field_her.hpp"
#include "ui/text_field_his.hpp"

namespace heartfill::testing {
namespace {

class NameFields : public ::testing::Test {
 protected:
  AppWorld w{"fields"};
  void SetUp() override { w.settle(); }
  o_text_field_his& his() { return w.the<o_text_field_his>(); }
  o_text_field_her& her() { return w.the<o_text_field_her>(); }
  o_center_heart& heart() { return w.the<o_center_heart>(); }
};

TEST_F(NameFields, StartWithTheirPlaceholdersAndTheHeartIdle) {
  EXPECT_EQ(his().myTXT, "His name");
  EXPECT_EQ(her().myTXT, "Her name");
  EXPECT_EQ(heart().ready, 0);
  EXPECT_TRUE(heart().face_is("sprite7"));
}

TEST_F(NameFields, ATapEmptiesTheFieldAndOpensTheKeyboardForIt) {
  w.tap(his_field);
  EXPECT_EQ(his().myTXT, "");
  ASSERT_TRUE(w.rt.exists<o_keyboard>());
  EXPECT_EQ(w.the<o_keyboard>().kparent.get(), &his());
  EXPECT_EQ(his().depth, 5);
  // Typing stays "" while the keyboard is open: no fallback to the placeholder.
  w.steps(5);
  EXPECT_EQ(his().myTXT, "");
}

TEST_F(NameFields, BothNamesReadyTheHeartInTheStepThatClosesTheKeyboardNotBefore) {
  w.enter(his_field, "ROMEO");
  EXPECT_EQ(heart().ready, 0) << "her field still shows its placeholder";
  w.tap(her_field);
  w.type("JULIET");
  EXPECT_EQ(her().myTXT, "JULIET");
  EXPECT_EQ(heart().ready, 0) << "the keyboard is still open";
  w.press(ok_key);
  EXPECT_EQ(heart().ready, 0) << "a press on OK does not close the keyboard";
  EXPECT_TRUE(w.rt.exists<o_keyboard>());
  w.release(ok_key);
  EXPECT_FALSE(w.rt.exists<o_keyboard>());
  EXPECT_EQ(heart().ready, 1);
  EXPECT_TRUE(heart().face_is("s_start_empty"));
}

struct FallbackCase {
  const char* typed;  // keys: letters, ' ' for the space key, '<' for backspace
  const char* shown;  // the his field's text once the keyboard is closed
  bool ready;         // whether the heart becomes ready (her name is "JULIET")
};

// The keys of a case as a test name: "Nothing", or e.g. "BlankABlank", "ABBack".
std::string fallback_name(const FallbackCase& c) {
  std::string name;
  for (const char* k = c.typed; *k; ++k)
    name += *k == ' ' ? std::string("Blank") : *k == '<' ? std::string("Back") : std::string(1, *k);
  return name.empty() ? "Nothing" : name;
}

void PrintTo(const FallbackCase& c, std::ostream* os) {
  *os << fallback_name(c);
}

class FieldFallback : public NameFields, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(FieldFallback, AfterOk) {
  const FallbackCase& c = GetParam();
  w.enter(her_field, "JULIET");
  w.tap(his_field);
  for (const char* p = c.typed; *p; ++p) {
    if (*p == '<') {
      w.tap(back_key);
    } else {
      w.type(std::string(1, *p));
    }
  }
  w.tap(ok_key);
  EXPECT_EQ(his().myTXT, c.shown);
  EXPECT_EQ(heart().ready, c.ready ? 1 : 0);
  w.steps(3);
  EXPECT_EQ(his().myTXT, c.shown);
  EXPECT_EQ(heart().ready, c.ready ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FieldFallback,
    ::testing::Values(FallbackCase{"", "His name", false}, FallbackCase{" ", "His name", false},
                      FallbackCase{"A<", "His name", false}, FallbackCase{"  ", "  ", true},
                      FallbackCase{" A ", " A ", true}, FallbackCase{"AB<", "A", true}),
    [](const ::testing::TestParamInfo<FallbackCase>& info) { return fallback_name(info.param); });

TEST_F(NameFields, ATapOnTheOtherFieldWhileTypingMovesTheKeyboardAndKeepsTheText) {
  w.tap(his_field);
  w.type("ROM");
  const ElementId first_keyboard = w.the<o_keyboard>().id();
  w.tap(her_field);
  ASSERT_TRUE(w.rt.exists<o_keyboard>());
  EXPECT_NE(w.the<o_keyboard>().id(), first_keyboard);
  EXPECT_EQ(w.rt.count<o_keyboard>(), 1);
  EXPECT_EQ(w.the<o_keyboard>().kparent.get(), &her());
  EXPECT_EQ(his().myTXT, "ROM");
  EXPECT_EQ(her().myTXT, "");
  w.type("JU");
  EXPECT_EQ(his().myTXT, "ROM");
  EXPECT_EQ(her().myTXT, "JU");
}

TEST_F(NameFields, ABlankLeftInTheFirstFieldWaitsForTheKeyboardToClose) {
  w.tap(his_field);
  w.type(" ");
  w.tap(her_field);
  w.steps(3);
  EXPECT_EQ(his().myTXT, " ") << "a keyboard is open, for the other field";
  w.tap(ok_key);
  EXPECT_EQ(his().myTXT, "His name");
}

TEST_F(NameFields, TappingANamedFieldClearsTheName) {
  w.enter(his_field, "ROMEO");
  w.tap(his_field);
  EXPECT_EQ(his().myTXT, "");
}

TEST_F(NameFields, TextIsCentredOnTheTextColumnAndOnTheFieldsY) {
  w.enter(his_field, "ROMEO");
  w.steps(1);
  // The headless metrics make every character 10 wide and a line 20 high.
  const DrawCmd* name = w.text_command("ROMEO");
  ASSERT_NE(name, nullptr);
  EXPECT_DOUBLE_EQ(name->x, 400 - 25);
  EXPECT_DOUBLE_EQ(name->y, 190 - 10);
  EXPECT_EQ(name->colour, c_black);
  EXPECT_EQ(name->halign, HAlign::left);
  const DrawCmd* placeholder = w.text_command("Her name");
  ASSERT_NE(placeholder, nullptr);
  EXPECT_DOUBLE_EQ(placeholder->x, 400 - 40);
  EXPECT_DOUBLE_EQ(placeholder->y, 310 - 10);
}

struct LongNameCase {
  const char* name;
  int letters;
  double char_width;  // of the headless font
  double scale;       // the drawn text's scale
  int drawn_letters;  // how many of the name's last letters are drawn (one cut by the border)
};

void PrintTo(const LongNameCase& c, std::ostream* os) {
  *os << c.name;
}

class LongNames : public ::testing::TestWithParam<LongNameCase> {};

// A name drawn inside its field: the field's text width is 480, centred on x = 400; the name
// as typed is kept whole whatever is drawn.
TEST_P(LongNames, StayInsideTheirField) {
  const LongNameCase& c = GetParam();
  AppWorld w{"long-names"};
  w.host.fixed_metrics.char_width = c.char_width;
  w.settle();
  w.host.fixed_metrics.longest_measured = 0;
  std::string typed;
  for (int i = 0; i < c.letters; ++i) typed += static_cast<char>('A' + (i * 7) % 26);
  w.enter(his_field, typed);
  w.steps(1);
  ASSERT_EQ(w.the<o_text_field_his>().myTXT, typed);
  const std::string tail = typed.substr(typed.size() - static_cast<std::size_t>(c.drawn_letters));
  const DrawCmd* name = w.text_command(tail);
  ASSERT_NE(name, nullptr);
  ASSERT_EQ(name->lines.size(), 1u);
  EXPECT_DOUBLE_EQ(name->xs, c.scale);
  EXPECT_DOUBLE_EQ(name->ys, c.scale);
  const double drawn = name->line_widths[0] * name->xs;
  EXPECT_DOUBLE_EQ(name->y + 20 * name->ys / 2, 190) << "centred on the field's y";
  // What shows: the text's box, within the clip when there is one.
  double left = name->x, right = name->x + drawn;
  if (c.drawn_letters < c.letters) {
    EXPECT_DOUBLE_EQ(right, 640) << "the end being typed stands at the right";
    ASSERT_GT(name->clip.w, 0) << "the start is cut at the border";
    EXPECT_DOUBLE_EQ(name->clip.x, 160);
    EXPECT_DOUBLE_EQ(name->clip.x + name->clip.w, 640);
    EXPECT_LE(name->clip.y, name->y);
    EXPECT_GE(name->clip.y + name->clip.h, name->y + 20 * name->ys);
    const double letter = c.char_width * c.scale;
    EXPECT_LT(left, 160) << "the first drawn letter reaches over the border";
    EXPECT_GE(left, 160 - letter) << "by one letter at most";
    left = std::max(left, name->clip.x);
    right = std::min(right, name->clip.x + name->clip.w);
  } else {
    EXPECT_EQ(name->clip.w, 0);
    EXPECT_DOUBLE_EQ(name->x + drawn / 2, 400) << "a whole name stays centred";
  }
  EXPECT_LE(right - left, 480 + 1e-9);
  EXPECT_GE(left, 400 - 240 - 1e-9);
  EXPECT_LE(right, 400 + 240 + 1e-9);
  // A keystroke's cost must not grow with the name: no text measured on the way was more than
  // twice what the field shows at half size (480 / (char width / 2) letters).
  EXPECT_LE(static_cast<double>(w.host.fixed_metrics.longest_measured), 2 * 960 / c.char_width);
}

INSTANTIATE_TEST_SUITE_P(NameFields, LongNames,
                         ::testing::Values(
                             // 36 letters at 10 is 360 wide: drawn as it is.
                             LongNameCase{"FitsAsItIs", 36, 10, 1, 36},
                             // 60 letters at 10 is 600 wide: shrunk to 480 / 600.
                             LongNameCase{"SixtyLettersShrink", 60, 10, 0.8, 60},
                             // 96 letters at 10 still fit at half size.
                             LongNameCase{"NinetySixAtHalfSize", 96, 10, 0.5, 96},
                             // 60 letters at 24 (about the real font's capitals) are 1440 wide, 720
                             // at half size: the last 40 letters (480 at half size) show, and the
                             // one before them, cut by the border.
                             LongNameCase{"SixtyWideLettersShowTheirEnd", 60, 24, 0.5, 41},
                             LongNameCase{"FiveHundredLettersShowTheirEnd", 500, 10, 0.5, 97}),
                         [](const ::testing::TestParamInfo<LongNameCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(NameFields, ALanguageSwitchEmptyingTheFieldsShowsTheNewPlaceholdersNextStep) {
  w.enter(his_field, "ROMEO");
  w.g().language = 4;  // German
  his().myTXT.clear();
  her().myTXT.clear();
  w.steps(1);
  EXPECT_EQ(his().myTXT, w.g().text.entry(4, 9));
  EXPECT_EQ(her().myTXT, w.g().text.entry(4, 10));
  EXPECT_NE(his().myTXT, "His name");
}

// Language 11 draws its placeholders in its own text font but typed names, which the keys type
// in capitals A to Z, in the text font of row 0.
TEST(NameFieldFont, Language11DrawsTypedNamesInTheFontOfRow0) {
  AppWorld w{"fields-hi", [](Globals& g) { g.language = 11; }};
  w.settle();
  const int own_font = w.g().text.text_font(11);
  const int latin_font = w.g().text.text_font(0);
  ASSERT_NE(own_font, latin_font);
  const std::string his_placeholder = w.g().text.entry(11, 9);
  ASSERT_EQ(w.the<o_text_field_his>().myTXT, his_placeholder);

  const DrawCmd* placeholder = w.text_command(his_placeholder);
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(placeholder->font, own_font);

  w.enter(his_field, "ROMEO");
  w.steps(1);
  const DrawCmd* name = w.text_command("ROMEO");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->font, latin_font);
  // The other field still shows its placeholder, in the language's own font.
  const DrawCmd* her_placeholder = w.text_command(w.g().text.entry(11, 10));
  ASSERT_NE(her_placeholder, nullptr);
  EXPECT_EQ(her_placeholder->font, own_font);
}

TEST(NameFieldFont, OtherLanguagesDrawEverythingInTheirOwnTextFont) {
  AppWorld w{"fields-ja", [](Globals& g) { g.language = 5; }};
  w.settle();
  w.enter(his_field, "ROMEO");
  w.steps(1);
  const DrawCmd* name = w.text_command("ROMEO");
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->font, w.g().text.text_font(5));
}

}  // namespace
}  // namespace heartfill::testing
