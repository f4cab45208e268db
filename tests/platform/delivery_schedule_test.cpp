// The steps at which network results enter the frame: off-screen a request's result is delivered
// a fixed number of steps after it was sent, whatever the machine's speed and the server's, the
// step waiting for a result not yet in; in a window at the first step after it arrived, no step
// ever waiting; and either way a request that gets no answer ends at its deadline.
#include "platform/delivery_schedule.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <vector>

namespace heartfill {
namespace {

using Pace = DeliverySchedule::Pace;

constexpr double never = std::numeric_limits<double>::infinity();

// A request of the run: sent during a step, its result in at a real time (never: no answer),
// given up `timeout` seconds of real time after it was sent.
struct Request {
  int id;
  std::uint64_t sent_step;
  double arrives;
};

struct Delivery {
  int id;
  std::uint64_t step;
  bool failed;  // given up
  bool operator==(const Delivery&) const = default;
};

struct Outcome {
  std::vector<Delivery> deliveries;
  int waited_steps = 0;
};

// Runs `steps` steps of a host on a machine whose steps each take `step_cost` seconds, the way a
// host's frame does it: the results in by now are taken, a step that must wait lets real time
// pass until the next result comes or a deadline passes, then the step's results are delivered.
Outcome run(Pace pace, const std::vector<Request>& requests, double step_cost, double timeout,
            std::uint64_t steps) {
  DeliverySchedule schedule(pace);
  Outcome out;
  std::map<int, bool> failed;
  std::vector<int> in;
  double now = 0;
  auto take_arrivals = [&] {
    for (const Request& r : requests)
      if (r.arrives <= now && std::find(in.begin(), in.end(), r.id) == in.end() &&
          schedule.awaits(r.id)) {
        EXPECT_TRUE(schedule.arrived(r.id));
        in.push_back(r.id);
      }
    for (int id : schedule.give_up(now)) failed[id] = true;
  };
  for (std::uint64_t step = 1; step <= steps; ++step) {
    now = std::max(now, static_cast<double>(step) * step_cost);
    take_arrivals();
    if (schedule.waits(step)) ++out.waited_steps;
    while (schedule.waits(step)) {
      // Real time passes until the first thing that can end the wait.
      double next = never;
      for (const Request& r : requests) {
        if (!schedule.awaits(r.id)) continue;
        next = std::min({next, r.arrives, static_cast<double>(r.sent_step) * step_cost + timeout});
      }
      EXPECT_LT(next, never);
      if (next == never) break;
      now = std::max(now, next);
      take_arrivals();
    }
    for (int id : schedule.take_due(step)) out.deliveries.push_back({id, step, failed[id]});
    // Requests are sent during their step, after the step's deliveries.
    for (const Request& r : requests)
      if (r.sent_step == step)
        schedule.sent(r.id, step, static_cast<double>(step) * step_cost + timeout);
  }
  EXPECT_EQ(schedule.size(), 0u) << "a request was never delivered";
  return out;
}

// Replies early and late, two sent together that come back in the other order, and one the
// server never answers.
const std::vector<Request> requests = {
    {1, 1, 0.05}, {2, 1, 0.5}, {3, 3, 0.3}, {4, 3, 0.1}, {5, 4, never},
};

TEST(DeliverySchedule, OnStepsEachResultComesTwelveStepsAfterItsRequestOnAnyMachine) {
  // 12 steps after each request, in the order sent; the unanswered one as a failure.
  const std::vector<Delivery> expected = {
      {1, 13, false}, {2, 13, false}, {3, 15, false}, {4, 15, false}, {5, 16, true},
  };
  struct Machine {
    const char* name;
    double step_cost;
    bool waits;  // some step has to wait for its result
  };
  const std::vector<Machine> machines = {
      {"an off-screen run's own speed", 0.0001, true},
      {"a loaded machine", 0.02, true},
      {"a machine slower than every reply", 0.25, false},
  };
  for (const Machine& m : machines) {
    const Outcome r = run(Pace::on_steps, requests, m.step_cost, 2.0, 40);
    EXPECT_EQ(r.deliveries, expected) << m.name;
    EXPECT_EQ(r.waited_steps > 0, m.waits) << m.name;
  }
}

TEST(DeliverySchedule, AsArrivedNoStepWaitsAndEachResultComesAtTheFirstStepAfterIt) {
  // Steps of 0.02 s: a result in at time t is delivered at the first step k with 0.02 k >= t,
  // in the order the results came; the unanswered one at its deadline, 0.08 + 1.99 s.
  const std::vector<Delivery> expected = {
      {1, 3, false}, {4, 6, false}, {3, 16, false}, {2, 26, false}, {5, 104, true},
  };
  const std::vector<Request> late = {
      {1, 1, 0.05}, {2, 1, 0.51}, {3, 3, 0.31}, {4, 3, 0.11}, {5, 4, never},
  };
  const Outcome r = run(Pace::as_arrived, late, 0.02, 1.99, 120);
  EXPECT_EQ(r.deliveries, expected);
  EXPECT_EQ(r.waited_steps, 0);
}

TEST(DeliverySchedule, AResultIsNeverDeliveredEarlyAndOneGivenUpIsDroppedWhenItComesLate) {
  DeliverySchedule s(Pace::on_steps);
  s.sent(7, 10, 5.0);
  EXPECT_TRUE(s.awaits(7));
  EXPECT_FALSE(s.waits(21)) << "due at step 22";
  EXPECT_TRUE(s.waits(22));
  EXPECT_TRUE(s.give_up(4.9).empty());
  EXPECT_EQ(s.give_up(5.0), std::vector<int>{7});
  EXPECT_FALSE(s.awaits(7));
  EXPECT_FALSE(s.waits(22));
  EXPECT_FALSE(s.arrived(7)) << "the late result of a request given up";
  EXPECT_TRUE(s.take_due(21).empty());
  EXPECT_EQ(s.take_due(22), std::vector<int>{7});
  EXPECT_EQ(s.size(), 0u);
  EXPECT_FALSE(s.arrived(8)) << "no request 8 was sent";
  // A result in early waits for its step.
  s.sent(9, 30, 100.0);
  EXPECT_TRUE(s.arrived(9));
  EXPECT_TRUE(s.take_due(41).empty());
  EXPECT_EQ(s.take_due(42), std::vector<int>{9});
}

}  // namespace
}  // namespace heartfill
