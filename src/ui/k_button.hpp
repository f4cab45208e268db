// o_k_button: what every key of the on-screen keyboard shares. A held key turns grey and shows
// an enlarged copy of itself above the finger; any release lets it go. A key whose keyboard is
// gone removes itself at its next step. Each key kind adds its action on a tap released over it.
//
//   state     event                          next state
//   released  tap pressed on it              held (grey, preview shown)
//   held      tap pressed on another key     released (white)
//   held      tap released anywhere          released (white); the key under the finger acts
// A tap pressed on a key is the keys' alone (Runtime::claim_tap): what lies beneath the keys
// neither grows under the press nor acts on the release.
#pragma once

#include "platform/runtime.hpp"

namespace heartfill {

class o_keyboard;
class NameField;

class o_k_button : public Element {
 public:
  HF_KIND(o_k_button, Element)

  Ref<o_keyboard> parent;  // the keyboard the key belongs to
  double pressed = 0;      // 1 while the key is held

  void on_create() override;
  void on_step() override;
  void on_tap_pressed() override;
  void on_global_released() override;
  void on_draw(Canvas& canvas) override;
  void on_draw_end(Canvas& canvas) override;

 protected:
  // The field the key types into: kparent of its keyboard, or nullptr when either is gone.
  NameField* target() const;
};

}  // namespace heartfill
