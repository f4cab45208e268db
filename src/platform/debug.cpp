#include "platform/debug.hpp"

#include <charconv>
#include <cmath>

namespace heartfill {

std::string format_number(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  if (v == 0) return "0";  // -0 too
  // The shortest text in plain positional notation that reads back as the same number: whole
  // numbers without a point, no exponent ever.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

}  // namespace heartfill
