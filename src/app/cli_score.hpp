// The `score` command: the love score and verdict of two names, without a window.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace heartfill {

// `args` is the command line after the program name, with args[0] == "score":
// `score HIS HER [--language N]`. Prints "<score>% <verdict>" and a line end to `out` and
// returns 0, or 1 (with a message on `err`) when `out` cannot take it. `--language N` may stand
// before, between or after the names; N, given at most once, is written in decimal digits, 0 to
// 11 (default 0). The names are the two other arguments exactly as given; one that begins with
// "--" follows a "--" argument, after which every argument is a name. Any other form (a missing
// name, an unknown option, a bad N, an extra argument) prints the usage line to `err` and
// returns 2.
int run_score_command(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace heartfill
