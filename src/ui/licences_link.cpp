/*
 * Gives the About link its licences label and reads the address from the globals at each call.
 */
#include "ui/licences_link.hpp"

#include "state/globals.hpp"
#include "ui/ui_layout.hpp"

namespace heartfill {

void o_licences_link::on_create() {
  o_about_link::on_create();
  myText = ui::about_licences_label;
}

std::string o_licences_link::address() const {
  return globals(rt()).licences_page;
}

}  // namespace heartfill
