// An element that stands below another and counts the presses that reach it: a 100 x 100
// block (VOKs_white_block) with its top-left corner at its position.
#pragma once

#include "platform/runtime.hpp"

namespace heartfill::testing {

class PressCounter : public Element {
 public:
  HF_KIND(o_press_counter, Element)
  void on_create() override { sprite_index = rt().sprite("VOKs_white_block"); }
  void on_tap_pressed() override { ++presses; }
  int presses = 0;
};

}  // namespace heartfill::testing
