// The shell's part of the script's `state` line.
#pragma once

#include <string>

#include "platform/runtime.hpp"

namespace heartfill {

// {"rate_enabled":R,"rate_count":C} of VOKo_rate_init, or null when there is none.
std::string rate_state_json(Runtime& rt);

}  // namespace heartfill
