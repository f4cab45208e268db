/*
 * Opens the store link that VOKo_init chose for the system at start-up.
 */
#include "shell/publisher.hpp"

#include "state/globals.hpp"

namespace heartfill {

void VOKo_publisher::act() {
  save_and_open(globals(rt()).pub_location);
}

}  // namespace heartfill
