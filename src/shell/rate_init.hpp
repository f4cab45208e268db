// VOKo_rate_init: the rate prompt's state holder. Created once at start-up and persistent, it
// keeps the two counters that the settings file stores and receives the answer to the rate
// question that VOKo_rate_checker asks.
//
// The prompt over the runs of the app (state, event, next state):
//   Counting (enabled 1, count 0..2) | main screen starts       | Counting, or Asking at count 3
//   Asking   (enabled 1, count >= 3) | answer yes               | Off (rating page opened)
//   Asking                           | answer no                | Counting with count 0
//   Asking                           | app ends unanswered      | Asking again at the next start
//   any                              | rate button              | Off
//   Off      (enabled 0, count 0)    | anything                 | Off
#pragma once

#include "platform/element.hpp"

namespace heartfill {

// The rate question, asked as a yes/no question of the system.
inline constexpr const char* rate_question_text =
    "If you like this app please rate us with 5 stars. Thanks!";

// From this many counted starts on, each start asks the question.
inline constexpr double rate_ask_from = 3;

class VOKo_rate_init : public Element {
 public:
  HF_KIND(VOKo_rate_init, Element)

  double rate_enabled = 1;    // 1 while the prompt is on
  double rate_count = 0;      // starts of the main screen counted since the last reset
  double dialog_started = 0;  // 1 from asking until the next dialog answer arrives
  int msg = -1;               // id of the question asked last; -1 before any

  // Counts one start of the main screen and asks the question from the third on.
  void count_start();

  void on_create() override;
  void on_async(AsyncKind kind, const AsyncRecord& record) override;
  void on_draw(Canvas& /*canvas*/) override {}
};

}  // namespace heartfill
