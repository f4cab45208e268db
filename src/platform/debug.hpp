// The debug print and number formatting shared by every layer.
#pragma once

#include <string>
#include <string_view>

#include "platform/runtime.hpp"

namespace heartfill {

// Numbers as text: plain decimal, whole numbers without a fraction or decimal point, other
// values in the shortest form that reads back as the same number.
std::string format_number(double v);

// The text with every control byte written as \xNN: the C0 controls and DEL, and the C1
// controls as UTF-8 writes them (0xC2 0x80 to 0xC2 0x9F), so that a log line stays one line and
// carries no terminal controls from outside input. Other bytes are kept.
std::string escape_control(std::string_view text);

inline std::string debug_text(std::string_view s) {
  return std::string(s);
}
inline std::string debug_text(const char* s) {
  return std::string(s);
}
inline std::string debug_text(const std::string& s) {
  return s;
}
template <class N>
requires std::is_arithmetic_v<N> std::string debug_text(N n) {
  return format_number(static_cast<double>(n));
}

// Appends each value, as text, followed by two blanks; writes the line to the debug log and
// returns it. With no values the line is empty.
template <class... Values>
std::string scr_sdm(Runtime& rt, const Values&... values) {
  std::string line;
  ((line += debug_text(values), line += "  "), ...);
  rt.log(line);
  return line;
}

}  // namespace heartfill
