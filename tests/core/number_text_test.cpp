/*
 * Checks how numbers become text and text becomes numbers, through number_to_text and three
 * readers: text_to_number for doubles, text_to_whole for signed whole numbers and text_to_count
 * for unsigned ones. Each table pairs an input with its exact result, and std::nullopt stands for
 * a refused text. A reader takes the whole text or nothing, so a blank or a letter beside the
 * digits is not skipped over. The writer and text_to_number are also tied together: a finite
 * double that is written and read back must equal the original.
 */
#include "core/number_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace heartfill::core {
namespace {

// No exponent appears even at 1e21 or 1e-7, and minus zero loses its sign. Fractions keep just the
// digits they need: 0.1 stays "0.1", while 1.7786458333333333 needs all 17. Infinity and NaN
// become words that text_to_number refuses, so they do not read back.
TEST(NumberToText, WritesPlainDecimal) {
  const std::pair<double, const char*> cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {1, "1"},
      {11, "11"},
      {-3, "-3"},
      {0.5, "0.5"},
      {0.1, "0.1"},
      {-2.25, "-2.25"},
      {1e6, "1000000"},
      {1e21, "1000000000000000000000"},
      {1e-7, "0.0000001"},
      // Values the app's log and state lines show.
      {56, "56"},
      {-300, "-300"},
      {2.8, "2.8"},
      {1600.78125, "1600.78125"},
      {1.7786458333333333, "1.7786458333333333"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"}};
  for (const auto& [v, text] : cases) {
    EXPECT_EQ(number_to_text(v), text);
  }
}

// An optional is compared with a double here, so a refused text fails the test just as a wrong
// number does.
TEST(NumberToText, ReadsBackAsTheSameNumber) {
  std::mt19937_64 random(3);
  const double extremes[] = {std::numeric_limits<double>::max(),
                             std::numeric_limits<double>::lowest(),
                             std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min(),
                             1.0 / 3,
                             123456789.125};
  for (double v : extremes) {
    EXPECT_EQ(text_to_number(number_to_text(v)), v) << number_to_text(v);
  }
  for (int i = 0; i < 10000; ++i) {
    // Random bit patterns spread the values over the exponents of a double, which an even draw
    // from an interval would not. The fixed seed makes a failure repeatable.
    const std::uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    // About one pattern in 2048 has all exponent bits set and is infinity or NaN. Neither could
    // pass: "inf" is refused, and NaN does not even equal itself.
    if (!std::isfinite(v)) {
      continue;
    }
    ASSERT_EQ(text_to_number(number_to_text(v)), v) << number_to_text(v);
  }
}

// An exponent is accepted, but "1e999" is refused because it exceeds the double range, not read as
// infinity.
TEST(TextToNumber, AcceptsDecimalNumbersOnly) {
  const std::pair<const char*, std::optional<double>> cases[] = {{"0", 0},
                                                                 {"11", 11},
                                                                 {"-1", -1},
                                                                 {"3.5", 3.5},
                                                                 {".5", 0.5},
                                                                 {"-.5", -0.5},
                                                                 {"1e2", 100},
                                                                 {"007", 7},
                                                                 {"", std::nullopt},
                                                                 {"-", std::nullopt},
                                                                 {"+1", std::nullopt},
                                                                 {" 1", std::nullopt},
                                                                 {"1 ", std::nullopt},
                                                                 {"1x", std::nullopt},
                                                                 {"abc", std::nullopt},
                                                                 {"0x10", std::nullopt},
                                                                 {"inf", std::nullopt},
                                                                 {"-inf", std::nullopt},
                                                                 {"nan", std::nullopt},
                                                                 {"infinity", std::nullopt},
                                                                 {"1e999", std::nullopt},
                                                                 {".", std::nullopt},
                                                                 {"1,5", std::nullopt}};
  for (const auto& [text, number] : cases) {
    EXPECT_EQ(text_to_number(text), number) << "\"" << text << "\"";
  }
}

// The smallest value lies one further from zero than the largest, so its digits without the sign
// would not fit. It comes from numeric_limits because C++ has no negative literals, and
// 9223372036854775808 alone does not fit a long long.
TEST(TextToWhole, AcceptsASignAndDigitsOnly) {
  const std::pair<const char*, std::optional<long long>> cases[] = {
      {"0", 0},
      {"-5", -5},
      {"007", 7},
      {"9223372036854775807", 9223372036854775807LL},
      {"-9223372036854775808", std::numeric_limits<long long>::min()},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+5", std::nullopt},
      {"1.0", std::nullopt},
      {"1e2", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"nan", std::nullopt},
      {"inf", std::nullopt}};
  for (const auto& [text, number] : cases) {
    EXPECT_EQ(text_to_whole(text), number) << "\"" << text << "\"";
  }
}

// One above the largest 64-bit value must be refused, not wrap round to 0. "-0" is refused
// although its value would fit, as the sign itself is not allowed.
TEST(TextToCount, AcceptsDigitsOnly) {
  const std::pair<const char*, std::optional<std::uint64_t>> cases[] = {
      {"0", 0},
      {"42", 42},
      {"18446744073709551615", 18446744073709551615ULL},
      {"18446744073709551616", std::nullopt},
      {"-1", std::nullopt},
      {"-0", std::nullopt},
      {"+1", std::nullopt},
      {"", std::nullopt},
      {"1e3", std::nullopt},
      {"0x1", std::nullopt}};
  for (const auto& [text, number] : cases) {
    EXPECT_EQ(text_to_count(text), number) << "\"" << text << "\"";
  }
}

}  // namespace
}  // namespace heartfill::core
