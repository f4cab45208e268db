/*
 * Times each step of the runtime and writes one line for it to a file; with no file open, the step
 * just runs and the probe is not called.
 */
#include "app/frame_times.hpp"

#include <chrono>

namespace heartfill {

bool FrameTimes::open(const std::string& path) {
  file_.open(path, std::ios::trunc);
  if (!file_) return false;
  file_ << "# step room step_us floor_us presented end_us waited_us\n";
  return true;
}

void FrameTimes::step(Runtime& rt, const Probe& probe) {
  if (!file_.is_open()) {
    rt.step();
    return;
  }
  using clock = std::chrono::steady_clock;
  // The probe's counts are running totals, so they are read before and after the step and the line
  // is made from the difference.
  const std::uint64_t presents = probe.presents();
  const double waited = probe.network_waited();
  const int room = rt.room_index();  // the room this step draws (a change comes at its end)
  const auto t0 = clock::now();
  rt.step();
  const auto t1 = clock::now();
  // Run after t1, so the floor frame is not in the step's cost.
  const double floor_s = probe.floor();
  file_ << rt.frame() - 1 << ' ' << room << ' '
        << std::chrono::duration<double, std::micro>(t1 - t0).count() << ' ' << floor_s * 1e6 << ' '
        << (probe.presents() > presents ? 1 : 0) << ' '
        << std::chrono::duration_cast<std::chrono::microseconds>(t1.time_since_epoch()).count()
        << ' ' << (probe.network_waited() - waited) * 1e6 << '\n';
}

bool FrameTimes::close() {
  if (!file_.is_open()) return true;
  file_.close();
  return static_cast<bool>(file_);
}

}  // namespace heartfill
