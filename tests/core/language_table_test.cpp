/*
 * Checks the table of on-screen texts by language: its contents after filling, the fonts that go
 * with each row, the verdict picked for a score, and what reads give for indexes outside the
 * table. Most tests share a fixture that fills a table first, because one never filled answers
 * with empty text. The score and index tests also pin the fallbacks: a bad row reads as English, a
 * bad entry or a negative score as empty text.
 */
#include "core/language_table.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace heartfill::core {
namespace {

// GoogleTest builds a new fixture object for each test, so every test gets its own freshly filled
// table.
class FilledTable : public testing::Test {
 protected:
  void SetUp() override { scr_translation_table(table); }
  LanguageTable table;
};

TEST_F(FilledTable, EachRowHasItsLanguageNameAndFonts) {
  struct Row {
    const char* name;
    int label_font;
  };
  // The position in this list is the language number, so reordering it would change what a stored
  // number selects.
  const Row rows[language_count] = {
      {"English", 0},   {"简体中文", 2}, {"中國傳統的", 3}, {"français", 0},
      {"Deutsche", 0},  {"日本語", 1},   {"한국어", 4},     {"Polski", 0},
      {"Português", 0}, {"русский", 0},  {"Español", 0},    {"हिन्दी", 5},
  };
  EXPECT_TRUE(table.filled);
  for (int r = 0; r < language_count; ++r) {
    SCOPED_TRACE("row " + std::to_string(r));
    EXPECT_EQ(table.entry(r, e_name), rows[r].name);
    EXPECT_EQ(table.label_font(r), rows[r].label_font);
    // Text fonts run parallel to label fonts, six higher: Japanese has label font 1 and text font
    // 7.
    EXPECT_EQ(table.text_font(r), rows[r].label_font + 6);
  }
}

TEST_F(FilledTable, EnglishRowReadsInFull) {
  // The order is the entry order: 0 is the language's name, 1 to 8 the verdicts from worst to
  // best, 9 and 10 the placeholders, 11 the prompt.
  const char* english[12] = {"English",
                             "Forgive yourself and move on the hunt!",
                             "None of this, you better go for shopping.",
                             "Be ready for breaking and entering.",
                             "Is it friendship or is it love?",
                             "You are well on your way to a common goal.",
                             "Crazy passion will add you wings.",
                             "The common future is in pink colors.",
                             "Love that survives all",
                             "His name",
                             "Her name",
                             "TYPE BOTH NAMES"};
  for (int e = 0; e < 12; ++e) {
    EXPECT_EQ(table.entry(0, e), english[e]) << "entry " << e;
  }
}

TEST_F(FilledTable, NoEntryIsEmpty) {
  for (int r = 0; r < language_count; ++r) {
    for (int e = 0; e < 12; ++e) {
      EXPECT_FALSE(table.entry(r, e).empty()) << "row " << r << " entry " << e;
    }
  }
}

TEST_F(FilledTable, FrenchSpanishAndHindiShareOnePlaceholder) {
  for (int r : {3, 10, 11}) {
    EXPECT_EQ(table.entry(r, e_his_placeholder), table.entry(r, e_her_placeholder)) << "row " << r;
  }
  // English keeps two different texts, which shows that the equality above does not compare one
  // entry with itself.
  EXPECT_NE(table.entry(0, e_his_placeholder), table.entry(0, e_her_placeholder));
}

// Filling copies the rows as written; only the English prompt is turned to capitals.
TEST_F(FilledTable, OnlyTheEnglishPromptChangesCase) {
  EXPECT_STREQ(translation_rows[0].entries[e_prompt], "Type both names");
  EXPECT_EQ(table.entry(0, e_prompt), "TYPE BOTH NAMES");
  for (int r = 0; r < language_count; ++r) {
    for (int e = 0; e < 12; ++e) {
      if (r == 0 && e == e_prompt) {
        continue;
      }
      EXPECT_EQ(table.entry(r, e), translation_rows[r].entries[e]) << "row " << r << " entry " << e;
    }
  }
}

TEST_F(FilledTable, VerdictBandsIncludeTheirLowerBound) {
  struct Band {
    double value;
    int entry;
  };
  // Both sides of each bound are covered. Fractions are not rounded up: 9.99 stays in entry 1 and
  // 19.5 in entry 2. The last band has no upper limit, so 1105 still gets entry 8.
  const Band bands[] = {{0, 1},    {2, 1},   {9, 1},    {9.99, 1}, {10, 2}, {19, 2},
                        {19.5, 2}, {20, 3},  {39, 3},   {40, 4},   {49, 4}, {50, 5},
                        {56, 5},   {69, 5},  {70, 6},   {79, 6},   {80, 7}, {89, 7},
                        {90, 8},   {100, 8}, {1105, 8}, {1e18, 8}};
  for (const Band& b : bands) {
    EXPECT_EQ(scr_text(table, 0, b.value), table.entry(0, b.entry)) << "score " << b.value;
    EXPECT_EQ(scr_text(table, 7, b.value), table.entry(7, b.entry)) << "score " << b.value;
  }
  EXPECT_EQ(scr_text(table, 0, 56), "You are well on your way to a common goal.");
  EXPECT_NE(scr_text(table, 7, 56), scr_text(table, 0, 56));
}

TEST_F(FilledTable, ValuesBelowZeroSelectNoVerdict) {
  // NaN compares false with every bound, and -0.01 must not be truncated to 0, which would select
  // entry 1.
  for (double v : {-1.0, -0.01, -1e9, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(scr_text(table, 0, v), "") << v;
  }
}

TEST_F(FilledTable, OutOfRangeReadsFallBack) {
  // Index 12 is the first past the end for both entries and rows, yet the results differ: empty
  // text for the entry, row 0 for the language.
  EXPECT_EQ(table.entry(0, 12), "");
  EXPECT_EQ(table.entry(0, -1), "");
  EXPECT_EQ(table.entry(12, e_name), "English");
  EXPECT_EQ(table.entry(-1, e_name), "English");
  EXPECT_EQ(table.label_font(99), 0);
  EXPECT_EQ(table.text_font(-5), 6);
  EXPECT_EQ(scr_text(table, 12, 56), scr_text(table, 0, 56));
}

TEST(LanguageTable, IsEmptyUntilFilled) {
  // On the heap: clang 14 crashes constant-evaluating a LanguageTable held in a local variable.
  const auto table = std::make_unique<LanguageTable>();
  EXPECT_FALSE(table->filled);
  EXPECT_EQ(table->entry(0, e_name), "");
}

TEST(ClampLanguage, KeepsWholeNumbersFrom0To11Only) {
  struct Case {
    double stored;
    int row;
  };
  // Fractions are refused, not cut off: 11.5 gives 0, not 11. Huge values, infinity and NaN matter
  // because converting a double that does not fit an int is undefined behaviour, so the range has
  // to be checked before the conversion.
  const Case cases[] = {{0, 0},
                        {1, 1},
                        {9, 9},
                        {11, 11},
                        {-0.0, 0},
                        {12, 0},
                        {-1, 0},
                        {3.5, 0},
                        {11.5, 0},
                        {1e300, 0},
                        {-1e300, 0},
                        {std::numeric_limits<double>::infinity(), 0},
                        {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(clamp_language(c.stored), c.row) << c.stored;
  }
}

}  // namespace
}  // namespace heartfill::core
