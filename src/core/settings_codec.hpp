// The settings file's text: seven values in one Base64 string.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace heartfill::core {

// The seven values the settings file keeps, in file order, with their first-run defaults.
struct SettingsValues {
  std::string playerName = "Player";
  double rate_enabled = 1;
  double rate_count = 0;
  double music = 0;
  double sound = 0;
  double highScore = 0;
  double language = 0;

  bool operator==(const SettingsValues&) const = default;
};

inline constexpr int settings_field_count = 7;

// The most a settings file may hold, for the reader and the writer alike: a larger file is read
// as damaged, without being read whole, and the app never writes one (values that would encode
// larger are not written). The app's own values take under 100 bytes.
inline constexpr std::size_t settings_max_bytes = 64 * 1024;

// The file's whole content: the Base64 text (padded, no line end) of the settings line, which
// is each value as text followed by "|". `playerName` is written unchanged; numbers in plain
// decimal, whole numbers without a decimal point.
std::string encode_settings(const SettingsValues& values);

// The values a file's content holds, starting from `defaults`. Only the text up to the first
// line end ("\n" or "\r") is read. Content that is not Base64 keeps every default. The decoded
// line is cut at each "|" into fields (text after the last "|" is dropped) and the fields are
// assigned by position: the first to `playerName` as it stands, the next six as numbers. A
// missing field, or a number field that is empty or not a decimal number, keeps that value's
// default; a `language` that is not a whole number from 0 to 11 becomes 0; fields after the
// seventh are ignored. Each such finding is described in `problems` when it is given. Never
// throws for any content.
SettingsValues decode_settings(std::string_view file_text, const SettingsValues& defaults,
                               std::vector<std::string>* problems = nullptr);

// decode_settings, and whether the content is whole: Base64 whose line gives all seven values
// (a language brought into range and fields after the seventh still count as whole). A file
// that is not whole has lost values and is kept aside before it is replaced.
struct SettingsReading {
  SettingsValues values;
  std::vector<std::string> problems;
  bool whole = true;
};
SettingsReading read_settings(std::string_view file_text, const SettingsValues& defaults);

}  // namespace heartfill::core
