// o_letter: a letter key. Its face is frame myLetter of s_alphabet (A = 0 to Z = 25), and a tap
// released over it appends that letter to the keyboard's field.
#pragma once

#include "ui/k_button.hpp"

namespace heartfill {

class o_letter : public o_k_button {
 public:
  HF_KIND(o_letter, o_k_button)

  double myLetter = 0;  // the letter's place in the alphabet table

  void on_create() override;
  void on_tap_released() override;
  // The take-face event: art s_alphabet, frame myLetter, animation stopped.
  void take_face();
};

}  // namespace heartfill
