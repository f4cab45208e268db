// The debug print `scr_sdm` that every layer above the runtime uses: values turned into text
// (numbers by the one rule, core::number_to_text), each followed by two blanks, written as one
// line to the debug log. It lives here, beneath ui, shell and ads and above core and platform,
// because it needs both: the number rule of core and the runtime's log.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

#include "core/number_text.hpp"
#include "platform/runtime.hpp"

namespace heartfill {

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
  return core::number_to_text(static_cast<double>(n));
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
