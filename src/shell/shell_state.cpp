#include "shell/shell_state.hpp"

#include <cstdio>
#include <optional>

#include "platform/debug.hpp"
#include "shell/rate_init.hpp"

namespace heartfill {

std::string rate_state_json(Runtime& rt) {
  const VOKo_rate_init* rate = rt.first<VOKo_rate_init>();
  if (!rate) return "null";
  return "{\"rate_enabled\":" + format_number(rate->rate_enabled) +
         ",\"rate_count\":" + format_number(rate->rate_count) + "}";
}

std::string question_state_json(Runtime& rt) {
  const std::optional<std::string> q = rt.host().open_question();
  if (!q) return "null";
  return json_string(*q);
}

std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (u < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", u);
          out += buf;
        } else {
          out += c;
        }
    }
  }
  out += "\"";
  return out;
}

}  // namespace heartfill
