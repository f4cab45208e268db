// VOKo_common_button_zop: a selectable dimmed button. It is selected while a press that began
// on it stays on it; it draws a soft shadow, its art (white while selected, else its own tint)
// and an optional label. It has no tap action of its own; kinds built on it add one.
//
//   state       event                        next state
//   unselected  tap pressed on it            selected
//   selected    tap pressed on another one   unselected
//   selected    the pointer leaves it        unselected
#pragma once

#include <string>

#include "platform/runtime.hpp"

namespace heartfill {

class VOKo_common_button_zop : public Element {
 public:
  HF_KIND(VOKo_common_button_zop, Element)

  double selected = 0;     // 1 while pressed and not left
  double alp = 0.7;        // alpha base of the label
  std::string myText;      // the label; none when ""
  Ref<Element> myParrent;  // an owner that a closing button removes too

  void on_create() override;
  void on_tap_pressed() override;
  void on_pointer_left() override;
  void on_draw(Canvas& canvas) override;
};

}  // namespace heartfill
