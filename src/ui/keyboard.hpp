// o_keyboard: the on-screen keyboard. Its creation builds the 29 keys of the key table; it
// draws the dimmed panel behind them and knows the field it types into. Whether an o_keyboard
// exists is the app-wide sign that typing is under way. The panel has no art of its own, so it
// catches no taps: what lies beneath still receives them and decides for itself.
#pragma once

#include "platform/runtime.hpp"
#include "ui/text_field.hpp"

namespace heartfill {

class o_keyboard : public Element {
 public:
  HF_KIND(o_keyboard, Element)

  // The field the keys type into; the field that opens the keyboard sets it right after
  // creating it.
  Ref<NameField> kparent;

  void on_create() override;
  void on_draw(Canvas& canvas) override;
};

}  // namespace heartfill
