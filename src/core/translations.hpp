// The interface texts of the twelve languages, one row per language, as a translator reviews
// them. The language table `text` is filled from these rows (see language_table.hpp).
#pragma once

namespace heartfill::core {

inline constexpr int language_count = 12;

struct TranslationRow {
  const char* language;     // English name of the language, for reviewers only
  const char* entries[12];  // entry 0: the language's own name; 1-8 verdicts; 9, 10
                            // placeholders; 11 the prompt
  int label_font;           // entry 12
  int text_font;            // entry 13
};

// Rows 0 to 11 in table order: English, simplified Chinese, traditional Chinese, French,
// German, Japanese, Korean, Polish, Portuguese, Russian, Spanish, Hindi.
extern const TranslationRow translation_rows[language_count];

}  // namespace heartfill::core
