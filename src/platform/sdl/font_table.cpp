/*
 * Reads two kinds of text table, the fonts by id and the places of their files, and writes the
 * second kind. Both parsers hand their row check to for_each_row, which splits lines into trimmed
 * fields and stops at the first error. Errors travel as optional strings, nothing meaning success,
 * and the parsers build their result apart, so the caller's output changes only when the whole
 * text is good. The formatter passes its own output through the parser before handing it over.
 */
#include "platform/sdl/font_table.hpp"

#include <fstream>
#include <limits>
#include <sstream>
#include <vector>

#include "core/number_text.hpp"

namespace heartfill::sdl {

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // Lines are split at '\n' alone, so a file with CRLF line ends leaves a '\r' here.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Leaves `out` alone on failure; the range is checked before the cast, which would otherwise
// change a number too large for int.
bool parse_int(std::string_view s, int& out) {
  const std::optional<long long> n = core::text_to_whole(s);
  if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
    return false;
  out = static_cast<int>(*n);
  return true;
}

// Empty fields are kept, so the callers' field counts hold: "a||b" gives three fields and "a|"
// two, the last one empty. The views point into the caller's text.
std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t bar = line.find('|', start);
    fields.push_back(trim(line.substr(start, bar == std::string_view::npos ? bar : bar - start)));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  return fields;
}

// Calls each(line number, fields) for every line that is neither blank nor a comment, until
// it returns an error.
template <typename Each>
std::optional<std::string> for_each_row(std::string_view text, Each each) {
  int number = 0;
  std::size_t pos = 0;
  // A position of size + 1 marks the end. For "a\n" the second pass starts at 2, equal to the
  // size, and sees an empty line, which is skipped; the position then becomes 3 and the loop ends.
  while (pos <= text.size()) {
    const std::size_t nl = text.find('\n', pos);
    const std::string_view raw =
        text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    // Counted before blank lines and comments are skipped, so that the number in an error is the
    // line's place in the file.
    ++number;
    const std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    if (auto err = each(number, split_fields(line))) return err;
  }
  return std::nullopt;
}

std::optional<std::string> read_file(const std::string& path, const std::string& what,
                                     std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return "cannot read " + what + " " + path;
  std::stringstream ss;
  ss << f.rdbuf();
  out = ss.str();
  return std::nullopt;
}

}  // namespace

std::optional<std::string> parse_font_table(std::string_view text, FontTable& out) {
  FontTable table{};
  auto row = [&](int number, const std::vector<std::string_view>& f) -> std::optional<std::string> {
    const std::string where = "font table line " + std::to_string(number) + ": ";
    if (f.size() != 6)
      return where + "expected 6 fields separated by '|' (id | family | style | pixel size | " +
             "script | collection index), found " + std::to_string(f.size());
    int id = -1;
    if (!parse_int(f[0], id) || id < 0 || id >= font_count)
      return where + "the id must be a whole number from 0 to " + std::to_string(font_count - 1);
    // The id is known to be in range here, so it can index the table. Rows may come in any order,
    // as each goes to its id's slot.
    FontEntry& entry = table[static_cast<std::size_t>(id)];
    if (entry.present) return where + "font " + std::to_string(id) + " is listed twice";
    if (f[1].empty()) return where + "the family is empty";
    if (f[2].empty()) return where + "the style is empty";
    if (!parse_int(f[3], entry.pixel_size) || entry.pixel_size < 4 || entry.pixel_size > 400)
      return where + "the pixel size must be a whole number from 4 to 400";
    if (f[4] != "-" && f[4].size() != 4)
      return where + "the script must be a four-letter ISO 15924 tag or '-'";
    if (!parse_int(f[5], entry.collection_index) || entry.collection_index < 0)
      return where + "the collection index must be a whole number, 0 or more";
    entry.present = true;
    entry.family = std::string(f[1]);
    entry.style = std::string(f[2]);
    entry.script = f[4] == "-" ? std::string() : std::string(f[4]);
    return std::nullopt;
  };
  if (auto err = for_each_row(text, row)) return err;
  // Duplicates were refused row by row; this pass finds the gaps and reports the lowest missing
  // id.
  for (int id = 0; id < font_count; ++id)
    if (!table[static_cast<std::size_t>(id)].present)
      return "font table: font " + std::to_string(id) + " is missing";
  out = std::move(table);
  return std::nullopt;
}

std::optional<std::string> load_font_table(const std::string& path, FontTable& out) {
  std::string text;
  if (auto err = read_file(path, "the font table", text)) return err;
  return parse_font_table(text, out);
}

// Unlike the font table, this list need not be complete: a text with no rows gives an empty list
// and no error.
std::optional<std::string> parse_font_places(std::string_view text, FontPlaces& out) {
  FontPlaces places;
  auto row = [&](int number, const std::vector<std::string_view>& f) -> std::optional<std::string> {
    const std::string where = "font places line " + std::to_string(number) + ": ";
    if (f.size() != 4)
      return where + "expected 4 fields separated by '|' (family | style | file | " +
             "collection index), found " + std::to_string(f.size());
    FontPlace place{std::string(f[0]), std::string(f[1]), std::string(f[2]), 0};
    if (place.family.empty()) return where + "the family is empty";
    if (place.style.empty()) return where + "the style is empty";
    if (place.file.empty() || place.file.front() != '/')
      return where + "the file must be an absolute path";
    if (!parse_int(f[3], place.index) || place.index < 0)
      return where + "the collection index must be a whole number, 0 or more";
    // Keeps each pair of family and style unique, so the first hit in find_font_place is the only
    // one.
    for (const FontPlace& p : places)
      if (p.family == place.family && p.style == place.style)
        return where + "'" + place.family + "' " + place.style + " is listed twice";
    places.push_back(std::move(place));
    return std::nullopt;
  };
  if (auto err = for_each_row(text, row)) return err;
  out = std::move(places);
  return std::nullopt;
}

std::optional<std::string> load_font_places(const std::string& path, FontPlaces& out) {
  std::string text;
  if (auto err = read_file(path, "the font places", text)) return err;
  return parse_font_places(text, out);
}

// Writes rows that parse_font_places can read, or returns an error and leaves `out` as it was.
std::optional<std::string> format_font_places(const FontPlaces& places, std::string& out) {
  std::string text =
      "# The font table's files as fontconfig found them when the program was built:\n"
      "#   family | style | file | collection index\n";
  for (const FontPlace& p : places) {
    // A '|' or line break would split the row differently, and outer blanks would be trimmed away
    // on reading: "/a b.ttf" passes, "/a.ttf " does not.
    for (const std::string* field : {&p.family, &p.style, &p.file})
      if (field->find_first_of("|\r\n") != std::string::npos || trim(*field) != *field)
        return "'" + *field + "' cannot be written as a field of the font places";
    text += p.family + " | " + p.style + " | " + p.file + " | " + std::to_string(p.index) + "\n";
  }
  // Parsing the text again applies the remaining row rules, such as no empty family, an absolute
  // path, an index of 0 or more and no repeated pair, without stating them twice.
  FontPlaces check;
  if (auto err = parse_font_places(text, check)) return err;
  out = std::move(text);
  return std::nullopt;
}

// Compares names exactly, case included. The pointer refers into `places`, so it holds only while
// that list is neither changed nor destroyed.
const FontPlace* find_font_place(const FontPlaces& places, const FontEntry& entry) {
  for (const FontPlace& p : places)
    if (p.family == entry.family && p.style == entry.style) return &p;
  return nullptr;
}

}  // namespace heartfill::sdl
