/*
 * Plugs his placeholder entry and a tap hook into the shared field.
 */
#include "ui/text_field_his.hpp"

#include "core/language_table.hpp"
#include "ui/ui_layout.hpp"

namespace heartfill {

int o_text_field_his::placeholder_entry() const {
  return core::e_his_placeholder;
}

void o_text_field_his::after_tap() {
  // Later taps just set 5 again.
  depth = ui::depth_field;
}

}  // namespace heartfill
