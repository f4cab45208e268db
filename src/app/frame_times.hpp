// --frame-times FILE: each step's cost beside a floor frame's, one line a step, for ./dev bench.
// In a window a step's cost includes its present and not the wait for the next tick; the floor
// is the same off-screen copy as in an off-screen run, so the two runs' ratios compare. Off-screen
// a step may also wait in place for a network result due at it (so that runs repeat); that wait
// is its last column, inside its cost, for a reader to tell the step's work from the round trip
// a window's frame never waits for.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>

#include "platform/runtime.hpp"

namespace heartfill {

class FrameTimes {
 public:
  // What a step is set beside: the floor frame's seconds, the frames the host has presented
  // so far (a step that presented nothing new says so), and the seconds the frames have waited
  // for the network so far.
  struct Probe {
    std::function<double()> floor;
    std::function<std::uint64_t()> presents;
    std::function<double()> network_waited;
  };

  // Starts the file with its heading; false when it cannot be written.
  bool open(const std::string& path);
  bool is_open() const { return file_.is_open(); }
  // One step of `rt`, timed and written when the file is open.
  void step(Runtime& rt, const Probe& probe);
  // Ends the file; false when its lines could not all be written.
  bool close();

 private:
  std::ofstream file_;
};

}  // namespace heartfill
