/*
 * Reports the first VOKo_rate_init as JSON text built by hand, with both numbers unquoted; without
 * one, the bare word null.
 */
#include "shell/shell_state.hpp"

#include "core/number_text.hpp"
#include "shell/rate_init.hpp"

namespace heartfill {

std::string rate_state_json(Runtime& rt) {
  const VOKo_rate_init* rate = rt.first<VOKo_rate_init>();
  if (!rate) return "null";
  return "{\"rate_enabled\":" + core::number_to_text(rate->rate_enabled) +
         ",\"rate_count\":" + core::number_to_text(rate->rate_count) + "}";
}

}  // namespace heartfill
