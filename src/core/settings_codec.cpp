/*
 * Turns the settings into one Base64 line and back. A field is known only by its position, so
 * writing and reading both go through number_fields in the same order. Reading starts from the
 * defaults and overwrites a value only once its field has parsed, so whatever fails leaves its
 * default standing. read_settings does the work, and decode_settings passes on its values and
 * problems.
 */
#include "core/settings_codec.hpp"

#include <array>

#include "core/base64.hpp"
#include "core/language_table.hpp"
#include "core/number_text.hpp"

namespace heartfill::core {

namespace {

// Indexed by field position, playerName included, so it runs one ahead of number_fields: field 3
// is "music" here and number_fields[2] there.
constexpr std::array<const char*, settings_field_count> field_names = {
    "playerName", "rate_enabled", "rate_count", "music", "sound", "highScore", "language"};

// The six number fields, positions 2 to 7, in file order.
constexpr std::array<double SettingsValues::*, settings_field_count - 1> number_fields = {
    &SettingsValues::rate_enabled, &SettingsValues::rate_count, &SettingsValues::music,
    &SettingsValues::sound,        &SettingsValues::highScore,  &SettingsValues::language};

void note(std::vector<std::string>* problems, std::string text) {
  if (problems != nullptr) {
    problems->push_back(std::move(text));
  }
}

// The fields of a settings line: each text before a "|"; what follows the last "|" is dropped.
// Stops after `limit` fields, since later ones are ignored.
std::vector<std::string_view> split_fields(std::string_view line, std::size_t limit, bool& more) {
  // These views point into the caller's text, which must outlive them.
  std::vector<std::string_view> fields;
  more = false;
  std::size_t bar;
  while ((bar = line.find('|')) != std::string_view::npos) {
    // Tested only once another bar is found, so exactly `limit` fields leave `more` false and one
    // further bar sets it.
    if (fields.size() == limit) {
      more = true;
      break;
    }
    fields.push_back(line.substr(0, bar));
    line.remove_prefix(bar + 1);
  }
  return fields;
}

}  // namespace

std::string encode_settings(const SettingsValues& values) {
  std::string line = values.playerName + "|";
  for (double SettingsValues::*field : number_fields) {
    line += number_to_text(values.*field);
    line += '|';
  }
  return base64_encode(line);
}

SettingsValues decode_settings(std::string_view file_text, const SettingsValues& defaults,
                               std::vector<std::string>* problems) {
  SettingsReading reading = read_settings(file_text, defaults);
  // Appends, so problems the caller already holds stay in front.
  if (problems != nullptr) {
    for (std::string& p : reading.problems) {
      problems->push_back(std::move(p));
    }
  }
  return reading.values;
}

SettingsReading read_settings(std::string_view file_text, const SettingsValues& defaults) {
  SettingsReading reading;
  reading.values = defaults;
  SettingsValues& values = reading.values;
  std::vector<std::string>* problems = &reading.problems;
  // Cut before decoding, so that a line end after the text never reaches the Base64 decoder.
  const std::size_t line_end = file_text.find_first_of("\r\n");
  if (line_end != std::string_view::npos) {
    file_text = file_text.substr(0, line_end);
  }
  const std::optional<std::string> line = base64_decode(file_text);
  if (!line) {
    note(problems, "the settings are not valid Base64; every value keeps its default");
    reading.whole = false;
    return reading;
  }

  bool more = false;
  const std::vector<std::string_view> fields = split_fields(*line, settings_field_count, more);
  if (fields.size() < settings_field_count) {
    note(problems, "the settings hold " + std::to_string(fields.size()) + " of " +
                       std::to_string(settings_field_count) +
                       " fields; the missing ones keep their defaults");
    reading.whole = false;
  }
  if (more) {
    note(problems, "the settings hold more than seven fields; the extra ones are ignored");
  }

  // An empty first field still counts as given: "|1|" puts an empty name over the default.
  if (!fields.empty()) {
    values.playerName = std::string(fields[0]);
  }
  for (std::size_t i = 1; i < fields.size(); ++i) {
    const std::optional<double> number = text_to_number(fields[i]);
    if (!number) {
      note(problems, std::string("the settings field ") + field_names[i] + " is not a number (\"" +
                         std::string(fields[i].substr(0, 40)) + "\"); it keeps its default");
      reading.whole = false;
      // The loop goes on, so one bad number does not cost the fields after it.
      continue;
    }
    values.*number_fields[i - 1] = *number;
  }

  // Comparing the int with the stored double catches fractions too, since 2.5 equals no int. A
  // default that was kept passes through the same check.
  const int language = clamp_language(values.language);
  if (language != values.language) {
    note(problems, "the stored language " + number_to_text(values.language) +
                       " is not one of the twelve languages; it becomes 0");
    values.language = language;
  }
  return reading;
}

}  // namespace heartfill::core
