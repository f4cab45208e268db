// The `score` command: the love score and verdict of two names, without a window.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace heartfill {

// `args` is the command line after the program name, with args[0] == "score":
// `score HIS HER [--language N]`. Prints "<score>% <verdict>" and a line end to `out` and
// returns 0. The two names are the next two arguments exactly as given (any text, a leading
// '-' included). N, given at most once, is written in decimal digits, 0 to 11 (default 0). Any
// other form (a missing name, an unknown option, a bad N, an extra argument) prints the usage line
// to `err` and returns 2.
int run_score_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace heartfill
