// The portable way of reading and writing numbers against the standard library's <charconv>:
// the same texts and the same numbers, bit for bit, over the boundaries of every field the app
// reads, the edges of the double range and a large random set; and no locale changes it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/number_text.hpp"

namespace heartfill::core {
namespace {

using namespace number_paths;

std::uint64_t bits_of(double v) {
  std::uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// Doubles that stand at an edge: the fields' limits (font numbers 0 to 13, pixel sizes 4 to 400,
// display sides 1 to 16384, raster shares up to 1, languages 0 to 11, the layout's 800 x 1280,
// the settings' counts), the largest exact whole numbers, every power of two and of ten (where
// the reading interval is lopsided), the double range's ends; each with its sign turned and
// with its two neighbours.
std::vector<double> edge_values() {
  std::vector<double> centres = {0,
                                 1,
                                 0.25,
                                 0.5,
                                 1.0 / 3,
                                 2.8,
                                 4,
                                 13,
                                 14,
                                 400,
                                 401,
                                 800,
                                 1280,
                                 16384,
                                 16385,
                                 11,
                                 12,
                                 300,
                                 1600.78125,
                                 0.1,
                                 0.2,
                                 0.3,
                                 1e-7,
                                 1e21,
                                 1e22,
                                 1e23,
                                 9007199254740992.0,
                                 std::numeric_limits<double>::max(),
                                 std::numeric_limits<double>::min(),
                                 std::numeric_limits<double>::denorm_min(),
                                 std::numeric_limits<double>::epsilon()};
  for (int e = -1074; e <= 1023; ++e) centres.push_back(std::ldexp(1.0, e));
  for (int e = -323; e <= 308; ++e) centres.push_back(std::pow(10.0, e));
  std::vector<double> out;
  for (double c : centres) {
    for (double v : {c, -c}) {
      out.push_back(v);
      out.push_back(std::nextafter(v, std::numeric_limits<double>::infinity()));
      out.push_back(std::nextafter(v, -std::numeric_limits<double>::infinity()));
    }
  }
  return out;
}

// Short decimals of every magnitude, as people write them: 1 to 17 digits, exponents from far
// below the smallest double to beyond the largest.
std::vector<std::string> short_decimals(std::mt19937_64& random, int count) {
  std::uniform_int_distribution<int> digits(1, 17), exponent(-340, 320);
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    const std::string mantissa = std::to_string(random() % 100000000000000000ULL);
    out.push_back(mantissa.substr(0, static_cast<std::size_t>(digits(random))) + "e" +
                  std::to_string(exponent(random)));
  }
  return out;
}

#if defined(__cpp_lib_to_chars)

// Finite doubles of every magnitude: random bit patterns and the values of short decimals.
std::vector<double> random_values() {
  std::mt19937_64 random(18);
  std::vector<double> out;
  while (out.size() < 200000) {
    double v;
    const std::uint64_t bits = random();
    std::memcpy(&v, &bits, sizeof v);
    if (std::isfinite(v)) out.push_back(v);
  }
  for (const std::string& text : short_decimals(random, 100000)) {
    if (const auto v = charconv_to_number(text)) out.push_back(*v);
  }
  return out;
}

TEST(NumberPaths, WriteTheSameTexts) {
  std::vector<double> values = edge_values();
  const std::vector<double> more = random_values();
  values.insert(values.end(), more.begin(), more.end());
  values.push_back(std::numeric_limits<double>::infinity());
  values.push_back(-std::numeric_limits<double>::infinity());
  values.push_back(std::numeric_limits<double>::quiet_NaN());
  int differences = 0;
  for (double v : values) {
    const std::string portable = portable_to_text(v);
    const std::string standard = charconv_to_text(v);
    if (portable != standard && ++differences <= 10) {
      ADD_FAILURE() << "bits " << std::hex << bits_of(v) << ": portable " << portable
                    << ", <charconv> " << standard;
    }
  }
  EXPECT_EQ(differences, 0) << "of " << values.size() << " values";
  EXPECT_GT(values.size(), 300000u);
}

TEST(NumberPaths, ReadTheSameNumbers) {
  std::mt19937_64 random(19);
  std::vector<std::string> texts = {
      // Near the ends of the range: the last texts that read as a double and the first that
      // do not (too large, or so small that they read as zero).
      "1e-400", "2e-324", "3e-324", "4e-324", "2.4703282292062327e-324", "2.4703282292062328e-324",
      "1e-320", "1.7976931348623157e308", "1.7976931348623158e308", "1.7976931348623159e308",
      "1e308", "1e309", "1e999", "-1e999", "0e999999", "0e-99999999999999999999",
      "1e99999999999999999999", "1e-99999999999999999999",
      // The spellings the grammar takes or refuses.
      "-0", "0", "5.", ".5", "-.5", "007", "1e", "1e+", "1e+5", "1E5", "1e-5", "1e05", "nan", "inf",
      "-inf", "infinity", "+1", " 1", "1 ", "0x10", ".", "-", "", "1,5", "1e5.5", "--1", "1..2",
      "1.2.3", "e5", "-e5", ".e5", "5e", "1.5e+", "١"};
  // Long texts: many digits before and after the point, and a halfway case carried far.
  texts.push_back("1" + std::string(400, '0'));
  texts.push_back("0." + std::string(400, '0') + "1");
  texts.push_back("0." + std::string(300, '0') + "1");
  texts.push_back("9007199254740993" + std::string(300, '0') + "1e-300");
  texts.push_back("2.2250738585072011" + std::string(200, '9') + "e-308");
  for (double v : edge_values()) {
    texts.push_back(charconv_to_text(v));
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.17e", v);
    texts.push_back(buffer);
    std::snprintf(buffer, sizeof buffer, "%.3e", v);
    texts.push_back(buffer);
  }
  for (std::string& text : short_decimals(random, 100000)) texts.push_back(std::move(text));
  // Scraps of the grammar's own characters, most of them no number.
  const std::string alphabet = "0123456789.-+eE";
  for (int i = 0; i < 100000; ++i) {
    std::string text(random() % 9 + 1, ' ');
    for (char& c : text) c = alphabet[random() % alphabet.size()];
    texts.push_back(text);
  }
  int differences = 0;
  for (const std::string& text : texts) {
    const auto portable = portable_to_number(text);
    const auto standard = charconv_to_number(text);
    const bool same = portable.has_value() == standard.has_value() &&
                      (!portable || bits_of(*portable) == bits_of(*standard));
    if (!same && ++differences <= 10) {
      ADD_FAILURE() << "\"" << text.substr(0, 60) << "\": portable "
                    << (portable ? std::to_string(*portable) : "nothing") << ", <charconv> "
                    << (standard ? std::to_string(*standard) : "nothing");
    }
  }
  EXPECT_EQ(differences, 0) << "of " << texts.size() << " texts";
}

#endif

// A locale whose decimal point is a comma changes what strtod reads and what printf writes;
// the portable way reads and writes the same under it. The locale is compiled for the test
// (localedef), as a machine may have none installed.
TEST(NumberPaths, NoLocaleChangesThePortableWay) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "locales";
  std::filesystem::create_directories(folder);
  const std::string command =
      "localedef -i de_DE -f UTF-8 '" + (folder / "de_DE.UTF-8").string() + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "localedef cannot make de_DE.UTF-8";
  ::setenv("LOCPATH", folder.c_str(), 1);
  ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
  char comma[16];
  std::snprintf(comma, sizeof comma, "%.1f", 0.5);
  EXPECT_STREQ(comma, "0,5") << "the locale does not use a decimal comma";

  const std::pair<double, const char*> cases[] = {
      {0.5, "0.5"},        {-2.25, "-2.25"}, {1600.78125, "1600.78125"},
      {1e-7, "0.0000001"}, {56, "56"},       {1e21, "1000000000000000000000"}};
  for (const auto& [v, text] : cases) {
    EXPECT_EQ(portable_to_text(v), text);
    EXPECT_EQ(portable_to_number(text), v) << text;
  }
  EXPECT_EQ(portable_to_number("0,5"), std::nullopt);
  EXPECT_EQ(portable_to_number("2.5e-3"), 0.0025);
  std::setlocale(LC_NUMERIC, "C");
}

}  // namespace
}  // namespace heartfill::core
