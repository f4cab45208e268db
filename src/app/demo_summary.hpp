// The one line that closes an off-screen demo run.
#pragma once

#include <string>

#include "platform/runtime.hpp"

namespace heartfill {

// Both names, the score and the verdict, e.g.
// "ROMEO + JULIET: 56% You are well on your way to a common goal."; without a shown result,
// the names and "no result"; "no main screen" before the main room stands.
std::string demo_summary(Runtime& rt);

// The summary led by the current language's own name, e.g.
// "English: ROMEO + JULIET: 56% You are well on your way to a common goal."
std::string demo_language_line(Runtime& rt);

}  // namespace heartfill
