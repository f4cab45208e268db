#include "shell/rate.hpp"

#include "shell/rate_init.hpp"
#include "state/globals.hpp"

namespace heartfill {

void VOKo_rate::act() {
  // The shared button kind draws no selection highlight, so there is no `selected` flag to
  // clear here.
  if (VOKo_rate_init* holder = rt().first<VOKo_rate_init>()) {
    holder->rate_enabled = 0;
    holder->rate_count = 0;
  }
  save_and_open(globals(rt()).rate_page);
}

}  // namespace heartfill
