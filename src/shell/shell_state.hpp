// The shell's parts of the script's `state` line and of the demo's closing summary.
#pragma once

#include <string>

#include "platform/runtime.hpp"

namespace heartfill {

// {"rate_enabled":R,"rate_count":C} of VOKo_rate_init, or null when there is none.
std::string rate_state_json(Runtime& rt);

// The open rate question's text as a JSON string, or null when no question is open.
std::string question_state_json(Runtime& rt);

// Text as a JSON string literal: quotes, backslashes and control characters escaped; other
// characters, UTF-8 included, as they stand.
std::string json_string(const std::string& text);

// One line for the end of a demo run: both names, the score and the verdict, e.g.
// "ROMEO + JULIET: 56% You are well on your way to a common goal."; without a shown result,
// the names and "no result".
std::string demo_summary(Runtime& rt);

}  // namespace heartfill
