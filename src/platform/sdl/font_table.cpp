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
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

bool parse_int(std::string_view s, int& out) {
  const std::optional<long long> n = core::text_to_whole(s);
  if (!n || *n < std::numeric_limits<int>::min() || *n > std::numeric_limits<int>::max())
    return false;
  out = static_cast<int>(*n);
  return true;
}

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

}  // namespace

std::optional<std::string> parse_font_table(std::string_view text, FontTable& out) {
  FontTable table{};
  int number = 0;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const std::size_t nl = text.find('\n', pos);
    const std::string_view raw =
        text.substr(pos, nl == std::string_view::npos ? std::string_view::npos : nl - pos);
    pos = nl == std::string_view::npos ? text.size() + 1 : nl + 1;
    ++number;
    const std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') continue;
    const std::string where = "font table line " + std::to_string(number) + ": ";
    const auto f = split_fields(line);
    if (f.size() != 6)
      return where + "expected 6 fields separated by '|' (id | family | style | pixel size | " +
             "script | collection index), found " + std::to_string(f.size());
    int id = -1;
    if (!parse_int(f[0], id) || id < 0 || id >= font_count)
      return where + "the id must be a whole number from 0 to " + std::to_string(font_count - 1);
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
  }
  for (int id = 0; id < font_count; ++id)
    if (!table[static_cast<std::size_t>(id)].present)
      return "font table: font " + std::to_string(id) + " is missing";
  out = std::move(table);
  return std::nullopt;
}

std::optional<std::string> load_font_table(const std::string& path, FontTable& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return "cannot read the font table " + path;
  std::stringstream ss;
  ss << f.rdbuf();
  return parse_font_table(ss.str(), out);
}

}  // namespace heartfill::sdl
