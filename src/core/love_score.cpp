#include "core/love_score.hpp"

#include <limits>
#include <string>
#include <unordered_map>
#include <vector>

namespace heartfill::core {

namespace {

// A character of the join: a Unicode code point, or (for a byte that does not start a
// well-formed UTF-8 sequence) a key above the code-point range so that it never equals one.
using CharKey = std::uint32_t;
constexpr CharKey stray_byte_base = 0x110000;

// Reads one character from `text` at `pos` and advances `pos` past it. Overlong forms,
// surrogates and values above U+10FFFF are not well formed; their first byte is then a stray
// byte and decoding resumes at the next byte.
CharKey next_char(std::string_view text, std::size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 0;
  CharKey cp = 0;
  CharKey min = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, cp = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, min = 0x10000;
  }
  if (length != 0 && pos + length <= text.size()) {
    bool ok = true;
    for (std::size_t i = 1; i < length && ok; ++i) {
      const auto c = static_cast<unsigned char>(text[pos + i]);
      ok = (c & 0xC0) == 0x80;
      cp = (cp << 6) | (c & 0x3F);
    }
    if (ok && cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
      pos += length;
      return cp;
    }
  }
  ++pos;
  return stray_byte_base + lead;
}

// The counts of the distinct characters of the join, in order of first appearance.
std::vector<std::uint64_t> count_characters(std::string_view join) {
  std::vector<std::uint64_t> counts;
  std::unordered_map<CharKey, std::size_t> position;
  std::size_t pos = 0;
  while (pos < join.size()) {
    const CharKey c = next_char(join, pos);
    auto [it, added] = position.try_emplace(c, counts.size());
    if (added) {
      counts.push_back(1);
    } else {
      ++counts[it->second];
    }
  }
  return counts;
}

// Appends a value: a two-digit value as its tens digit and then its units digit, any other
// value whole.
void append_value(std::vector<std::uint64_t>& list, std::uint64_t value) {
  if (value >= 10 && value <= 99) {
    list.push_back(value / 10);
    list.push_back(value % 10);
  } else {
    list.push_back(value);
  }
}

// One fold: outer pairs summed from the outside in, then the middle value of an odd list.
std::vector<std::uint64_t> fold(const std::vector<std::uint64_t>& values) {
  std::vector<std::uint64_t> folded;
  folded.reserve(values.size() + 1);
  std::size_t left = 0;
  std::size_t right = values.size() - 1;
  while (left < right) {
    append_value(folded, values[left] + values[right]);
    ++left;
    --right;
  }
  if (left == right) {
    append_value(folded, values[left]);
  }
  return folded;
}

bool is_stop_list(const std::vector<std::uint64_t>& values) {
  return values.size() == 3 && values[0] == 1 && values[1] == 0 && values[2] == 0;
}

// The values written side by side and read as a decimal number, saturated at INT64_MAX.
std::int64_t digits_value(const std::vector<std::uint64_t>& values) {
  std::string digits;
  for (std::uint64_t v : values) {
    digits += std::to_string(v);
  }
  constexpr auto max = std::numeric_limits<std::int64_t>::max();
  std::int64_t result = 0;
  for (char d : digits) {
    const int digit = d - '0';
    if (result > (max - digit) / 10) {
      return max;
    }
    result = result * 10 + digit;
  }
  return result;
}

}  // namespace

std::int64_t love_score(std::string_view his, std::string_view her) {
  std::string join;
  join.reserve(his.size() + her.size());
  join += his;
  join += her;
  std::vector<std::uint64_t> values = count_characters(join);
  if (values.empty()) {
    return 0;
  }
  // The folding always ends, so it needs no limit: after the first fold the list holds single
  // digits and, only for joins of 100 characters or more, whole values of three or more digits;
  // a list of single digits keeps its length over at most two folds in a row, and a fold that
  // pairs a value of three or more digits shortens the list.
  while (values.size() > 2) {
    values = fold(values);
    if (is_stop_list(values)) {
      break;
    }
  }
  return digits_value(values);
}

}  // namespace heartfill::core
