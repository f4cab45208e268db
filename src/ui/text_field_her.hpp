// o_text_field_her: the field for her name (placeholder entry 10). It takes the fields' depth
// as soon as it is created.
#pragma once

#include "ui/text_field.hpp"

namespace heartfill {

class o_text_field_her : public NameField {
 public:
  HF_KIND(o_text_field_her, NameField)

  void on_create() override;

 protected:
  int placeholder_entry() const override;
};

}  // namespace heartfill
