// The program: `heartfill score HIS HER [--language N]` for now.
#include <iostream>
#include <string>
#include <vector>

#include "app/cli_score.hpp"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "score") {
    return heartfill::run_score_command(args, std::cout, std::cerr);
  }
  std::cerr << "usage: heartfill score HIS HER [--language N]\n";
  return 2;
}
