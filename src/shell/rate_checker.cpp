/*
 * Counts a main screen start at its own creation, through the persistent VOKo_rate_init, and logs
 * when there is none.
 */
#include "shell/rate_checker.hpp"

#include "platform/runtime.hpp"
#include "shell/rate_init.hpp"

namespace heartfill {

void VOKo_rate_checker::on_create() {
  VOKo_rate_init* holder = rt().first<VOKo_rate_init>();
  if (!holder) {
    rt().log("VOKo_rate_checker: no VOKo_rate_init; this start is not counted");
    return;
  }
  holder->count_start();
}

}  // namespace heartfill
