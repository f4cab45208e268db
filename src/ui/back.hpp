// o_back: the backspace key. A tap released over it removes the last character of the
// keyboard's field; an empty text stays empty.
#pragma once

#include "ui/k_button.hpp"

namespace heartfill {

class o_back : public o_k_button {
 public:
  HF_KIND(o_back, o_k_button)

  void on_create() override;
  void on_tap_released() override;
};

}  // namespace heartfill
