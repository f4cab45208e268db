/*
 * Plugs her placeholder entry and depth into the shared field.
 */
#include "ui/text_field_her.hpp"

#include "core/language_table.hpp"
#include "ui/ui_layout.hpp"

namespace heartfill {

void o_text_field_her::on_create() {
  NameField::on_create();
  // Set last, so 5 overrides any base depth.
  depth = ui::depth_field;
}

int o_text_field_her::placeholder_entry() const {
  return core::e_her_placeholder;
}

}  // namespace heartfill
