// The shell's parts of the script's `state` line and of the demo's closing summary.
#pragma once

#include <string>

#include "platform/runtime.hpp"

namespace heartfill {

// {"rate_enabled":R,"rate_count":C} of VOKo_rate_init, or null when there is none.
std::string rate_state_json(Runtime& rt);

// One line for the end of a demo run: both names, the score and the verdict, e.g.
// "ROMEO + JULIET: 56% You are well on your way to a common goal."; without a shown result,
// the names and "no result".
std::string demo_summary(Runtime& rt);

}  // namespace heartfill
