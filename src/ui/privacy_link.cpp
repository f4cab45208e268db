/*
 * Labels the About link for privacy and looks its address up in the globals at each call.
 */
#include "ui/privacy_link.hpp"

#include "state/globals.hpp"
#include "ui/ui_layout.hpp"

namespace heartfill {

void o_privacy_link::on_create() {
  o_about_link::on_create();
  myText = ui::about_privacy_label;
}

std::string o_privacy_link::address() const {
  return globals(rt()).privacy_page;
}

}  // namespace heartfill
