#include "core/number_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

namespace heartfill::core {

std::string number_to_text(double v) {
  if (std::isnan(v)) {
    return "nan";
  }
  if (std::isinf(v)) {
    return v < 0 ? "-inf" : "inf";
  }
  if (v == 0) {
    return "0";  // also for -0, which reads back equal
  }
  // The longest shortest-fixed form is that of the smallest subnormal: "0." followed by 323
  // zeros and a digit; the largest doubles have 309 integer digits.
  std::array<char, 400> buffer;
  auto [end, ec] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, std::chars_format::fixed);
  if (ec != std::errc{}) {
    return "nan";  // cannot happen with this buffer size
  }
  return std::string(buffer.data(), end);
}

std::optional<double> text_to_number(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  // from_chars also takes "inf", "nan" and their spellings; a number must start with a digit,
  // or with '-' and a digit, or with '.' / "-." and a digit.
  std::size_t first = text[0] == '-' ? 1 : 0;
  if (first < text.size() && text[first] == '.') {
    ++first;
  }
  if (first >= text.size() || text[first] < '0' || text[first] > '9') {
    return std::nullopt;
  }
  double v = 0;
  auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

}  // namespace heartfill::core
