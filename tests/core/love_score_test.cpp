#include "core/love_score.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "test_names.hpp"

namespace heartfill::core {
namespace {

// A join whose count list, in order of first appearance, is `counts`: character i (A, B, ...)
// appears counts[i] times, all of its occurrences together. Split into two names at the middle
// so that both names are used.
struct Names {
  std::string his, her;
};
Names names_for_counts(const std::vector<int>& counts) {
  std::string join;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    join.append(static_cast<std::size_t>(counts[i]), static_cast<char>('A' + i));
  }
  const std::size_t middle = join.size() / 2;
  return {join.substr(0, middle), join.substr(middle)};
}

struct ScoreCase {
  const char* what;
  std::string his, her;
  std::int64_t score;
};

void PrintTo(const ScoreCase& c, std::ostream* os) {
  *os << c.what;
}

class LoveScoreTable : public testing::TestWithParam<ScoreCase> {};

TEST_P(LoveScoreTable, GivesTheScore) {
  const ScoreCase& c = GetParam();
  EXPECT_EQ(love_score(c.his, c.her), c.score)
      << c.what << ": \"" << c.his << "\" + \"" << c.her << "\"";
}

ScoreCase from_counts(const char* what, const std::vector<int>& counts, std::int64_t score) {
  Names n = names_for_counts(counts);
  return {what, n.his, n.her, score};
}

INSTANTIATE_TEST_SUITE_P(
    WorkedExamplesAndEdges, LoveScoreTable,
    testing::Values(
        ScoreCase{"four pairs and a middle value", "ROMEO", "JULIET", 56},
        ScoreCase{"the order of the join matters", "JULIET", "ROMEO", 65},
        ScoreCase{"a two-digit pair sum splits", "ANASTASIA", "SAM", 30},
        ScoreCase{"the stop list ends the folding", "ABBBBBBBBB", "CCCCCCCCC", 100},
        ScoreCase{"two values are not folded", "AB", "AB", 22},
        ScoreCase{"two distinct characters, first count first", "AB", "B", 12},
        ScoreCase{"one value is the score", "A", "A", 2},
        ScoreCase{"one distinct character gives the join length", "AAAAA", "AAAAA", 10},
        ScoreCase{"a blank counts like a letter", "ANN A", "BOB", 44},
        ScoreCase{"without the blank", "ANNA", "BOB", 34},
        ScoreCase{"upper and lower case count apart", "Aa", "", 11},
        ScoreCase{"the empty join", "", "", 0}, ScoreCase{"one name empty", "ROMEOJULIET", "", 56},
        from_counts("a two-digit middle value splits", {1, 10, 1}, 21),
        from_counts("four values beginning 1, 0, 0 fold on",
                    {1, 1, 1, 1, 1, 1, 1, 9, 9, 8, 9, 7, 9, 6, 9}, 10),
        from_counts("two distinct characters above 100", {10, 1}, 101),
        from_counts("a join of 100+ characters keeps three-digit values whole", {60, 5, 50}, 1105),
        // Code points, not bytes: "É" is two bytes in UTF-8 but one character.
        ScoreCase{"a two-byte character counts once", "\xC3\x89\xC3\x89", "\xC3\x89", 3},
        ScoreCase{"four-byte characters", "\xF0\x9F\x92\x98", "\xF0\x9F\x92\x98X", 21},
        // Bytes that are not UTF-8 count as characters of their own, apart from code points.
        ScoreCase{"stray bytes count apart", "\xFF\xFF", "\xC3", 21},
        ScoreCase{"a cut sequence is a stray byte", "\xC3", "A", 11},
        // The join is walked, not the names: a sequence split across them is one character.
        ScoreCase{"a sequence across the names", "\xC3", "\x89", 1}),
    [](const testing::TestParamInfo<ScoreCase>& info) { return test::case_name(info.param.what); });

TEST(LoveScore, IsTheSameForTheSameNames) {
  EXPECT_EQ(love_score("ROMEO", "JULIET"), love_score("ROMEO", "JULIET"));
}

// For names typed on the keyboard (capitals and blanks) with three or more distinct characters
// and a join shorter than 100 characters, every score lies from 10 to 100.
TEST(LoveScore, TypedNamesOfThreeOrMoreCharactersScoreFrom10To100) {
  std::mt19937 random(20261223);
  const std::string keys = "ABCDEFGHIJKLMNOPQRSTUVWXYZ ";
  std::set<std::int64_t> seen;
  int checked = 0;
  while (checked < 20000) {
    std::string names[2];
    for (std::string& name : names) {
      const int length = std::uniform_int_distribution<int>(1, 49)(random);
      const int alphabet = std::uniform_int_distribution<int>(3, 27)(random);
      for (int i = 0; i < length; ++i) {
        name += keys[std::uniform_int_distribution<int>(0, alphabet - 1)(random)];
      }
    }
    const std::string join = names[0] + names[1];
    if (std::set<char>(join.begin(), join.end()).size() < 3) {
      continue;
    }
    const std::int64_t score = love_score(names[0], names[1]);
    ASSERT_GE(score, 10) << names[0] << " + " << names[1];
    ASSERT_LE(score, 100) << names[0] << " + " << names[1];
    seen.insert(score);
    ++checked;
  }
  // The scores spread over the whole range rather than piling up in a few values.
  EXPECT_GT(seen.size(), 80u);
}

TEST(LoveScore, LongJoinsOfManyCharactersEnd) {
  // A million characters over 27 keys: the folding ends and the result is a positive number.
  std::string his(500000, 'A');
  std::string her;
  for (int i = 0; i < 500000; ++i) {
    her += static_cast<char>(i % 27 == 26 ? ' ' : 'A' + i % 27);
  }
  EXPECT_GT(love_score(his, her), 0);
}

}  // namespace
}  // namespace heartfill::core
