// Counting code points, which the hosts' text metrics measure by.
#include "platform/utf8.hpp"

#include <gtest/gtest.h>

#include "platform/headless/headless_host.hpp"

namespace heartfill {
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

TEST(CodePoints, TheHeadlessMetricsMeasureByThem) {
  FixedMetrics m;
  m.char_width = 10;
  EXPECT_EQ(m.text_width(0, "\xC3\x9C\xC3\x9C"), 20);
}

}  // namespace
}  // namespace heartfill
