/*
 * Counts code points in one pass without decoding: bytes C3 A9 give 1, since A9 masks to 0x80.
 */
#include "platform/utf8.hpp"

namespace heartfill {

std::size_t count_code_points(std::string_view text) {
  std::size_t n = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace heartfill
