/*
 * Tracks requests until their results are handed over. sent appends a request, arrived or give_up
 * marks it in and numbers its arrival, and take_due removes those both in and due. On steps, a
 * caller asks waits before take_due, which otherwise leaves a due request that is not in for a
 * later call.
 */
#include "platform/delivery_schedule.hpp"

#include <algorithm>

namespace heartfill {

void DeliverySchedule::sent(int id, std::uint64_t step, double deadline) {
  Request r;
  r.id = id;
  // Sent during step 5, it is due at step 17; due_by ignores this when the pace is as_arrived.
  r.due = step + latency_steps;
  r.deadline = deadline;
  requests_.push_back(r);
}

bool DeliverySchedule::arrived(int id) {
  for (Request& r : requests_) {
    // Skipping requests already in makes a repeated id match its earliest open one.
    if (r.id != id || r.in) continue;
    r.in = true;
    r.arrival = ++arrivals_;
    return true;
  }
  return false;
}

bool DeliverySchedule::awaits(int id) const {
  return std::any_of(requests_.begin(), requests_.end(),
                     [id](const Request& r) { return r.id == id && !r.in; });
}

bool DeliverySchedule::due_by(const Request& r, std::uint64_t step) const {
  return pace_ == Pace::as_arrived ? r.in : r.due <= step;
}

bool DeliverySchedule::waits(std::uint64_t step) const {
  if (pace_ == Pace::as_arrived) return false;
  return std::any_of(requests_.begin(), requests_.end(),
                     [&](const Request& r) { return !r.in && due_by(r, step); });
}

std::vector<int> DeliverySchedule::give_up(double now) {
  std::vector<int> ids;
  for (Request& r : requests_) {
    // A deadline equal to now counts as passed.
    if (r.in || now < r.deadline) continue;
    r.in = true;
    r.arrival = ++arrivals_;
    ids.push_back(r.id);
  }
  return ids;
}

std::vector<int> DeliverySchedule::take_due(std::uint64_t step) {
  std::vector<Request> due;
  std::vector<Request> later;
  // Both lists are filled in sending order, so requests_ keeps that order.
  for (const Request& r : requests_) (r.in && due_by(r, step) ? due : later).push_back(r);
  requests_ = std::move(later);
  // On steps the order sent is the order due; as they arrive, the order they came in.
  if (pace_ == Pace::as_arrived)
    std::stable_sort(due.begin(), due.end(),
                     [](const Request& a, const Request& b) { return a.arrival < b.arrival; });
  std::vector<int> ids;
  for (const Request& r : due) ids.push_back(r.id);
  return ids;
}

}  // namespace heartfill
