/*
 * Checks that settings survive being written to a file's text and read back, and that a damaged
 * file costs as little as possible. encode_settings joins seven fields, each closed by a bar, and
 * wraps the line in Base64; decode_settings undoes this over a set of defaults and can report
 * problems to a list. A text that is not Base64, or holds no bar, yields the defaults whole, while
 * a single bad field leaves its neighbours intact. A table of bad files pins down each outcome,
 * and a folder of sample files checks that a decoded result is stable.
 */
#include "core/settings_codec.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/base64.hpp"
#include "test_names.hpp"

namespace heartfill::core {

// GoogleTest finds this by argument-dependent lookup, so it has to stand outside the unnamed
// namespace. The name is cut at 40 bytes because one case below uses a name of 5 MiB.
void PrintTo(const SettingsValues& v, std::ostream* os) {
  *os << "{\"" << v.playerName.substr(0, 40) << (v.playerName.size() > 40 ? "..." : "") << "\", "
      << v.rate_enabled << ", " << v.rate_count << ", " << v.music << ", " << v.sound << ", "
      << v.highScore << ", " << v.language << "}";
}

namespace {

TEST(EncodeSettings, DefaultsGiveTheBase64OfTheDefaultLine) {
  const std::string file = encode_settings(SettingsValues{});
  EXPECT_EQ(file, "UGxheWVyfDF8MHwwfDB8MHwwfA==");
  EXPECT_EQ(base64_decode(file), "Player|1|0|0|0|0|0|");
}

// The high score 1e7 must come out as 10000000, without an exponent, and the last field is closed
// by a bar like the others.
TEST(EncodeSettings, WritesNumbersInPlainDecimal) {
  SettingsValues v;
  v.playerName = "Ann";
  v.rate_enabled = 0;
  v.rate_count = 11;
  v.music = 0.5;
  v.sound = -2;
  v.highScore = 1e7;
  v.language = 9;
  EXPECT_EQ(base64_decode(encode_settings(v)), "Ann|0|11|0.5|-2|10000000|9|");
}

// The third set holds a line end and a tab in the name. They survive because Base64 hides them; a
// bare line end in the file would end the text.
TEST(DecodeSettings, RoundTripsWhatWasWritten) {
  SettingsValues first;
  first.language = 9;
  SettingsValues second{"", 0, 3, 0.25, -7, 123456789, 11};
  SettingsValues third{"Zoë 💘\n\tend", 1, 1e15, 1.0 / 3, 0, 1e-300, 0};
  for (const SettingsValues& v : {SettingsValues{}, first, second, third}) {
    std::vector<std::string> problems;
    EXPECT_EQ(decode_settings(encode_settings(v), SettingsValues{}, &problems), v);
    // problems.front() is reached only when the expectation fails, which is when the list has an
    // entry.
    EXPECT_TRUE(problems.empty()) << problems.front();
  }
}

// Defaults that differ from every value the cases below write, so that a value that keeps its
// default is told apart from one that was read as 0.
const SettingsValues custom_defaults{"Default", 7, 8, 9, 10, 11, 5};

// One row of the table below, decoded over custom_defaults. The expected values therefore show
// which fields were read and which were kept.
struct BadFile {
  const char* what;
  std::string file;  // the file's whole content
  SettingsValues expected;
  bool reports_problem;
};

void PrintTo(const BadFile& c, std::ostream* os) {
  *os << c.what;
}

std::string line(std::string_view settings_line) {
  return base64_encode(settings_line);
}

// The arguments follow the order of the fields in the file, so an expected value can be compared
// with its line from left to right.
SettingsValues with(std::string name, double rate_enabled, double rate_count, double music,
                    double sound, double high_score, double language) {
  return {std::move(name), rate_enabled, rate_count, music, sound, high_score, language};
}

class DecodeBadFiles : public testing::TestWithParam<BadFile> {};

TEST_P(DecodeBadFiles, KeepsDefaultsWhereTheFileFails) {
  const BadFile& c = GetParam();
  std::vector<std::string> problems;
  EXPECT_EQ(decode_settings(c.file, custom_defaults, &problems), c.expected);
  // Only whether something was reported is checked, not how many problems there are or their
  // wording.
  EXPECT_EQ(!problems.empty(), c.reports_problem);
}

const std::string big_name(5 << 20, 'N');

// A field that is not a number keeps its default, so language "fr" gives 5, but a number that is
// no valid language (12, -1 or 3.5) gives 0. Missing fields keep their defaults too: "Ann|"
// changes the name alone. Text after the seventh bar is ignored silently unless another bar closes
// it, which makes it an extra field and a problem. Descriptions become test names with other
// characters turned into underscores, so two that differ only in punctuation would clash.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeBadFiles,
    testing::Values(
        BadFile{"empty file", "", custom_defaults, true},
        BadFile{"not Base64", "not base64!", custom_defaults, true},
        BadFile{"Base64 without its padding", "UGxheWVyfDF8MHwwfDB8MHwwfA", custom_defaults, true},
        BadFile{"blank inside the Base64", "UGxheWVy fDF8MHwwfDB8MHwwfA==", custom_defaults, true},
        BadFile{"no bar", line("Ann"), custom_defaults, true},
        BadFile{"six fields", line("Ann|0|3|1|2|4|"), with("Ann", 0, 3, 1, 2, 4, 5), true},
        BadFile{"one field", line("Ann|"), with("Ann", 7, 8, 9, 10, 11, 5), true},
        BadFile{"eight fields", line("Ann|0|3|1|2|4|6|extra|"), with("Ann", 0, 3, 1, 2, 4, 6),
                true},
        BadFile{"text after the last bar", line("Ann|0|3|1|2|4|6|tail"),
                with("Ann", 0, 3, 1, 2, 4, 6), false},
        BadFile{"empty name first", line("|0|3|1|2|4|6|"), with("", 0, 3, 1, 2, 4, 6), false},
        BadFile{"two bars first", line("||3|1|2|4|6|"), with("", 7, 3, 1, 2, 4, 6), true},
        BadFile{"language 12", line("Ann|0|3|1|2|4|12|"), with("Ann", 0, 3, 1, 2, 4, 0), true},
        BadFile{"language -1", line("Ann|0|3|1|2|4|-1|"), with("Ann", 0, 3, 1, 2, 4, 0), true},
        BadFile{"language 3.5", line("Ann|0|3|1|2|4|3.5|"), with("Ann", 0, 3, 1, 2, 4, 0), true},
        BadFile{"language not a number", line("Ann|0|3|1|2|4|fr|"), with("Ann", 0, 3, 1, 2, 4, 5),
                true},
        BadFile{"numbers not numbers", line("Ann|yes|0x10| 1|inf|nan|6|"),
                with("Ann", 7, 8, 9, 10, 11, 6), true},
        BadFile{"an exponent is a number", line("Ann|0|1e2|1|2|4|6|"),
                with("Ann", 0, 100, 1, 2, 4, 6), false},
        BadFile{"a line end ends the text", line("Ann|0|3|1|2|4|6|") + "\nZm9v",
                with("Ann", 0, 3, 1, 2, 4, 6), false},
        BadFile{"a Windows line end", line("Ann|0|3|1|2|4|6|") + "\r\n",
                with("Ann", 0, 3, 1, 2, 4, 6), false},
        BadFile{"a line end first", "\n" + line("Ann|0|3|1|2|4|6|"), custom_defaults, true},
        BadFile{"several megabytes of name", line(big_name + "|0|3|1|2|4|6|"),
                with(big_name, 0, 3, 1, 2, 4, 6), false},
        BadFile{"several megabytes of bars", line("Ann|0|3|1|2|4|6|" + std::string(3 << 20, '|')),
                with("Ann", 0, 3, 1, 2, 4, 6), true},
        BadFile{"several megabytes not Base64", std::string(4 << 20, '#'), custom_defaults, true}),
    [](const testing::TestParamInfo<BadFile>& info) { return test::case_name(info.param.what); });

// The fuzzer's seed files are kept as regression inputs: each decodes, and what it decodes to
// is written and read back unchanged.
TEST(DecodeSettings, CorpusFilesRoundTrip) {
  const std::filesystem::path corpus =
      std::filesystem::path(HEARTFILL_TEST_DATA) / "settings_corpus";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    // Binary mode hands the decoder the file's bytes unchanged, line ends included.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    // The first decoding may replace bad fields with defaults, so the comparison starts from its
    // result and not from the file's own text.
    const SettingsValues once = decode_settings(content.str(), SettingsValues{});
    EXPECT_EQ(decode_settings(encode_settings(once), SettingsValues{}), once) << entry.path();
    ++files;
  }
  // Without this count an empty folder would pass, as the loop would check nothing.
  EXPECT_GT(files, 5);
}

// With the list left out, a text that is not Base64 must still give back the defaults unchanged.
TEST(DecodeSettings, ReportsNothingToANullProblemList) {
  EXPECT_EQ(decode_settings("%%%", custom_defaults), custom_defaults);
}

}  // namespace
}  // namespace heartfill::core
