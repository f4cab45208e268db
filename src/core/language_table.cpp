#include "core/language_table.hpp"

#include <cmath>

namespace heartfill::core {

namespace {

constexpr int entry_count = 12;

// A row out of the table's range is read as row 0, the way a stored language out of range is
// brought back (clamp_language).
int valid_row(int row) {
  return row >= 0 && row < language_count ? row : 0;
}

std::string ascii_upper(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return s;
}

// The first entry of each verdict band: a score at or above it (and below the next) selects
// verdict entry 1 + its index.
constexpr double band_floor[] = {0, 10, 20, 40, 50, 70, 80, 90};

}  // namespace

const std::string& LanguageTable::entry(int row, int e) const {
  static const std::string none;
  if (e < 0 || e >= entry_count) {
    return none;
  }
  return texts[valid_row(row)][e];
}

int LanguageTable::label_font(int row) const {
  return fonts[valid_row(row)][0];
}

int LanguageTable::text_font(int row) const {
  return fonts[valid_row(row)][1];
}

void scr_translation_table(LanguageTable& table) {
  for (int row = 0; row < language_count; ++row) {
    const TranslationRow& source = translation_rows[row];
    for (int e = 0; e < entry_count; ++e) {
      table.texts[row][e] = source.entries[e] != nullptr ? source.entries[e] : "";
    }
    table.fonts[row] = {source.label_font, source.text_font};
  }
  // Only the English prompt is shown in capitals; the other rows' prompts stand as written.
  table.texts[0][e_prompt] = ascii_upper(table.texts[0][e_prompt]);
  table.filled = true;
}

std::string scr_text(const LanguageTable& table, int row, double value) {
  // A value below 0 (or NaN) falls in no band.
  if (!(value >= 0)) {
    return "";
  }
  int band = 0;
  for (int i = 0; i < static_cast<int>(std::size(band_floor)); ++i) {
    if (value >= band_floor[i]) {
      band = i;
    }
  }
  return table.entry(row, 1 + band);
}

int clamp_language(double language) {
  if (language >= 0 && language < language_count && std::floor(language) == language) {
    return static_cast<int>(language);
  }
  return 0;
}

}  // namespace heartfill::core
