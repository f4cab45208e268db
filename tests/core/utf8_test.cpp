// Walking UTF-8 text by code point: the one rule the fields, the keys, the scripts, the art's
// labels and the hosts' text metrics share.
#include "core/utf8.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace heartfill::core {
namespace {

TEST(CodePoints, OnePerCharacterWhateverItsBytes) {
  const std::pair<std::string, std::size_t> cases[] = {
      {"", 0},
      {"ROMEO", 5},
      {"\xC3\x9C", 1},                  // U+00DC, two bytes
      {"\xE0\xA4\xB9\xE0\xA4\xBF", 2},  // Devanagari HA and vowel sign I, three bytes each
      {"\xF0\x9F\x92\x98!", 2},         // U+1F498 and '!', four bytes and one
      {"\x80\x80", 0},                  // stray continuation bytes start nothing
      {"A\xC3", 2},                     // a cut sequence counts by its lead byte
  };
  for (const auto& [text, n] : cases) EXPECT_EQ(count_code_points(text), n) << text;
}

// The boundaries a walk meets going forward, and going back from the end: the same ones.
TEST(CodePoints, WalksStopOnlyBetweenCodePoints) {
  const std::pair<std::string, std::vector<std::size_t>> cases[] = {
      {"", {0}},
      {"AB", {0, 1, 2}},
      {"A\xC3\x9C"
       "B",
       {0, 1, 3, 4}},
      {"\xE0\xA4\xB9\xE0\xA4\xBF", {0, 3, 6}},
      {"\xF0\x9F\x92\x98!", {0, 4, 5}},
      {"\x80\x80"
       "A",
       {0, 2, 3}},                        // leading strays: one piece
      {"A\xC3", {0, 1, 2}},               // a cut sequence ends with the text
      {"A\x80\x80\x80\x80\x80", {0, 6}},  // too many continuation bytes stay with their lead
  };
  for (const auto& [text, boundaries] : cases) {
    std::vector<std::size_t> forward = {0};
    for (std::size_t at = 0; at < text.size();) forward.push_back(at = next_boundary(text, at));
    EXPECT_EQ(forward, boundaries) << text;
    std::vector<std::size_t> back = {text.size()};
    for (std::size_t at = text.size(); at > 0;)
      back.insert(back.begin(), at = previous_boundary(text, at));
    EXPECT_EQ(back, boundaries) << text;
  }
}

TEST(CodePoints, WalksStayWithinTheText) {
  const std::string text = "A\xC3\x9C";
  EXPECT_EQ(next_boundary(text, 3), 3u);
  EXPECT_EQ(next_boundary(text, 10), 3u);
  EXPECT_EQ(previous_boundary(text, 0), 0u);
  EXPECT_EQ(previous_boundary(text, 10), 1u);
  // From inside a sequence both walks reach its edges.
  EXPECT_EQ(next_boundary(text, 2), 3u);
  EXPECT_EQ(previous_boundary(text, 2), 1u);
}

}  // namespace
}  // namespace heartfill::core
