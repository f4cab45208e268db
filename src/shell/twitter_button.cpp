/*
 * Supplies the button's action, reading the page address afresh each time.
 */
#include "shell/twitter_button.hpp"

#include "state/globals.hpp"

namespace heartfill {

void o_twitter_button::act() {
  save_and_open(globals(rt()).twitter_page);
}

}  // namespace heartfill
