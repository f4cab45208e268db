// The language table `text` (12 rows of 14 entries) and the verdict lookup.
#pragma once

#include <array>
#include <string>

#include "core/translations.hpp"

namespace heartfill::core {

// Entry numbers of a row.
inline constexpr int e_name = 0;
inline constexpr int e_his_placeholder = 9;
inline constexpr int e_her_placeholder = 10;
inline constexpr int e_prompt = 11;
inline constexpr int e_label_font = 12;
inline constexpr int e_text_font = 13;

struct LanguageTable {
  // Entries 0 to 11 of each row (texts); entries 12 and 13 (font numbers) in fonts.
  std::array<std::array<std::string, 12>, language_count> texts;
  std::array<std::array<int, 2>, language_count> fonts{};
  bool filled = false;

  const std::string& entry(int row, int e) const;  // e in 0..11
  int label_font(int row) const;                   // entry 12
  int text_font(int row) const;                    // entry 13
};

// Fills all 12 x 14 entries from the translation rows; the English prompt is turned to capitals.
void scr_translation_table(LanguageTable& table);

// The verdict (entries 1 to 8) of `row` for a score; "" for a value below 0.
std::string scr_text(const LanguageTable& table, int row, double value);

// A stored language brought into range: whole numbers 0 to 11 stay, anything else is 0.
int clamp_language(double language);

}  // namespace heartfill::core
