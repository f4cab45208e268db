// The program's command line (everything but `heartfill score ...`, which cli_score handles):
//
//   heartfill [--offscreen] [--script FILE | --monkey EVENTS] [--frames N] [--display WxH]
//             [--storage DIR] [--seed N] [--log FILE] [--state-file FILE] [--sample]
//             [--ads test|none|fail] [--promo URL] [--frame-times FILE] [--help]
//
// Every option is given at most once. --offscreen needs --script or --frames, since nothing
// else would end the run. With --script, --frames bounds the run: a script that has not ended
// after N steps fails. --monkey EVENTS runs off-screen only, with no script, frames or sample.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads_mode.hpp"
#include "platform/types.hpp"

namespace heartfill {

struct CliOptions {
  bool help = false;
  bool offscreen = false;
  bool sample = false;
  std::optional<Size> display;
  std::string storage;
  std::optional<std::uint64_t> seed;
  std::optional<long long> frames;
  std::optional<long long> monkey;  // events of seeded random input (--monkey EVENTS)
  std::string log_file;
  std::string script;
  std::string state_file;      // where a script's state lines go; empty: standard output
  std::optional<AdsMode> ads;  // --ads test|none|fail; nothing when not given
  std::string promo;           // the promotion server's address; empty when not given
  std::string frame_times;     // --frame-times FILE; empty when not given
};

// Parses the arguments after the program name. Returns the reason when they are bad.
std::optional<std::string> parse_cli(const std::vector<std::string>& args, CliOptions& out);

// The --help text.
std::string cli_usage();

}  // namespace heartfill
