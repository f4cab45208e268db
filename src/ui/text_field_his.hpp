// o_text_field_his: the field for his name (placeholder entry 9). It keeps the depth the room
// gives it until its first tap, and takes the fields' depth then.
#pragma once

#include "ui/text_field.hpp"

namespace heartfill {

class o_text_field_his : public NameField {
 public:
  HF_KIND(o_text_field_his, NameField)

 protected:
  int placeholder_entry() const override;
  void after_tap() override;
};

}  // namespace heartfill
