// An element that stands below another and counts the presses and releases that reach it: a
// 100 x 100 block (VOKs_white_block) with its top-left corner at its position.
#pragma once

#include "platform/runtime.hpp"

namespace heartfill::testing {

class PressCounter : public Element {
 public:
  HF_KIND(o_press_counter, Element)
  void on_create() override { sprite_index = rt().sprite("VOKs_white_block"); }
  void on_tap_pressed() override { ++presses; }
  void on_tap_released() override { ++releases; }
  void on_global_released() override { ++releases_anywhere; }
  int presses = 0;
  int releases = 0;           // released over it
  int releases_anywhere = 0;  // released anywhere on the screen
};

}  // namespace heartfill::testing
