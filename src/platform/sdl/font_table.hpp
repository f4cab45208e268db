// The font table (assets/fonts.txt): which family, style, pixel size, script and collection
// face each of the app's fonts uses. Parsing is separate from opening so that a bad table is
// reported with its line number before any font is touched.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Where a family and style of the table was found when the program was built: fontconfig's
// file and collection face for the family itself (tools/font_places records them), so that a
// start opens the fonts without loading fontconfig's configuration.
struct FontPlace {
  std::string family;
  std::string style;
  std::string file;
  int index = 0;
};
using FontPlaces = std::vector<FontPlace>;

// Lines: `family | style | file | collection index`, '#' comments and blank lines skipped; a
// family and style listed twice, a file that is not an absolute path, or a field holding '|'
// or a line break (format_font_places) is an error naming the line.
std::optional<std::string> parse_font_places(std::string_view text, FontPlaces& out);
std::optional<std::string> load_font_places(const std::string& path, FontPlaces& out);
std::optional<std::string> format_font_places(const FontPlaces& places, std::string& out);
// The place of the entry's family and style, or nullptr.
const FontPlace* find_font_place(const FontPlaces& places, const FontEntry& entry);

}  // namespace heartfill::sdl
