// o_keyboard: the on-screen keyboard. Its creation builds the 29 keys of the key table; it
// draws the dimmed panel behind them and knows the field it types into. Whether an o_keyboard
// exists is the app-wide sign that typing is under way. The panel has no art of its own, so it
// catches no taps: what lies beneath still receives them and decides for itself.
// Over its panel it draws the field being typed in once more, undimmed, with a caret at the end
// of the text; the other field stays under the panel. The caret blinks at the keyboard's pace:
//
//   state         event                                   next state
//   caret shown   30 steps                                caret hidden
//   caret hidden  30 steps                                caret shown
//   either        the field's text changes (a key typed)  caret shown, 30 steps afresh
//
// The keys stand at the key table's places, raised together by `lift` while the bottom bar
// stands so high (over a banner) that the lowest keys would lie on it (clear_of_bar); the lift
// follows the bar every step, so a banner placed while the keyboard is open moves the keys too,
// but never while a key is held (a tap's press and release land on the same keys):
//
//   state         event                             next state
//   keys placed   the bar moves, no key held        keys placed at the bar's new lift
//   keys placed   the bar moves, a key held         waiting (the keys stay)
//   waiting       the held key is let go            keys placed at the bar's lift then
#pragma once

#include <string>

#include "platform/runtime.hpp"
#include "ui/text_field.hpp"

namespace heartfill {

class o_keyboard : public Element {
 public:
  HF_KIND(o_keyboard, Element)

  // The field the keys type into; the field that opens the keyboard sets it right after
  // creating it.
  Ref<NameField> kparent;
  bool caret_shown = true;
  // How far the keys stand above their places in the key table, in layout units.
  double lift = 0;

  void on_create() override;
  void on_step() override;
  void on_timer(int n) override;
  void on_draw(Canvas& canvas) override;

 private:
  // Moves the keys by the change of `lift` when the bar has moved.
  void follow_bar();

  std::string typed_;  // the field's text at the last step, to see a key's effect
};

}  // namespace heartfill
