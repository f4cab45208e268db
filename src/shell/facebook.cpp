/*
 * Reads its link from the globals at each tap, after BarButton's keyboard check.
 */
#include "shell/facebook.hpp"

#include "state/globals.hpp"

namespace heartfill {

void VOKo_facebook::act() {
  save_and_open(globals(rt()).facebook_page);
}

}  // namespace heartfill
