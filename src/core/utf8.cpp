/*
 * Both walks move at least one byte unless already at the text's end or start, so loops over them
 * finish.
 */
#include "core/utf8.hpp"

namespace heartfill::core {

std::size_t next_boundary(std::string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  ++at;
  while (at < text.size() && is_continuation(text[at])) ++at;
  return at;
}

std::size_t previous_boundary(std::string_view text, std::size_t at) {
  if (at > text.size()) at = text.size();
  if (at == 0) return 0;
  // In "a€" (4 bytes), 4 steps to 3, then back to 1.
  --at;
  while (at > 0 && is_continuation(text[at])) --at;
  return at;
}

std::size_t count_code_points(std::string_view text) {
  std::size_t n = 0;
  for (char byte : text)
    if (!is_continuation(byte)) ++n;
  return n;
}

}  // namespace heartfill::core
