// When a host's network results (an HTTP reply, a downloaded picture once decoded) enter the
// frame. A result takes real time to come, while an off-screen run's steps take none: were it
// delivered as it arrived, the same script against the same server would see it steps later on
// a loaded machine than on a quiet one. So a host delivers at a pace it chooses once:
//
// - as_arrived (a window, on real time): at the first step after the result arrived; no step
//   ever waits on the network.
// - on_steps (an off-screen run): a request sent during step s is delivered during step
//   s + latency_steps, never sooner, however early its result came; a step at which a result is
//   due and not yet in waits for it in real time. A run then sees every reply at the same step,
//   quiet or loaded.
//
// Either way a request ends by its deadline (real time, a little past its transfer's own time
// limit): a result not in by then is given up, and the host delivers a failure in its place.
// Results due at the same step are delivered in the order they were sent (as_arrived: in the
// order they arrived).
//
//   request    event                               next
//   sent       its result arrives                  in
//   sent       its step comes (on_steps)           sent: the step waits for it
//   sent       its deadline passes                 in (given up: the host holds a failure)
//   in         its step comes                      delivered (it leaves the schedule)
//   given up   its late result arrives             dropped (arrived() says false)
//
// A value type: steps and real time are given by the caller, so it is tested without a host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace heartfill {

class DeliverySchedule {
 public:
  enum class Pace { as_arrived, on_steps };

  // Steps from a request to its result on_steps: 12 steps of 1/60 s, 200 ms, a phone's round
  // trip to a server on a mobile network.
  static constexpr std::uint64_t latency_steps = 12;

  explicit DeliverySchedule(Pace pace) : pace_(pace) {}
  Pace pace() const { return pace_; }

  // A request `id` sent during step `step`; its result is given up at real time `deadline`.
  void sent(int id, std::uint64_t step, double deadline);
  // Its result is in: true when the request awaited it, false when no request does (an unknown
  // id, or one given up), and the caller drops it.
  bool arrived(int id);
  // Whether a result for `id` is still awaited.
  bool awaits(int id) const;
  // Whether step `step` must wait for a result (on_steps only): one due by then is not in.
  bool waits(std::uint64_t step) const;
  // The requests not in whose deadline has passed at real time `now`, in the order sent; each
  // is in from now on, and the caller holds a failure for it.
  std::vector<int> give_up(double now);
  // The requests to deliver during step `step`, in delivery order; they leave the schedule.
  std::vector<int> take_due(std::uint64_t step);
  // Requests not delivered yet.
  std::size_t size() const { return requests_.size(); }

 private:
  struct Request {
    int id = 0;
    std::uint64_t due = 0;  // on_steps: the step it is delivered in
    double deadline = 0;
    bool in = false;
    std::uint64_t arrival = 0;  // the order it came in
  };
  bool due_by(const Request& r, std::uint64_t step) const;

  Pace pace_;
  std::vector<Request> requests_;  // in the order sent
  std::uint64_t arrivals_ = 0;
};

}  // namespace heartfill
