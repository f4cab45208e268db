// The font table (assets/fonts.txt): which family, style, pixel size, script and collection
// face each of the app's fonts uses. Parsing is separate from opening so that a bad table is
// reported with its line number before any font is touched.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/types.hpp"

namespace heartfill::sdl {

struct FontEntry {
  bool present = false;
  std::string family;
  std::string style;
  int pixel_size = 0;
  std::string script;  // ISO 15924 tag ("Deva"), empty for none
  int collection_index = 0;
};

using FontTable = std::array<FontEntry, font_count>;

// Lines: `id | family | style | pixel size | script | collection index`; '#' comments and blank
// lines are skipped. Every id from 0 to font_count - 1 must appear exactly once. Returns an
// error message naming the line, or nothing when the table is complete.
std::optional<std::string> parse_font_table(std::string_view text, FontTable& out);
std::optional<std::string> load_font_table(const std::string& path, FontTable& out);

}  // namespace heartfill::sdl
