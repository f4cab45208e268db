/*
 * Asks for the next room as soon as its element is created.
 */
#include "app/start_room.hpp"

namespace heartfill {

void o_goto_main::on_create() {
  rt().goto_next_room();
}

}  // namespace heartfill
