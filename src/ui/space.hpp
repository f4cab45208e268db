// o_space: the space key. A tap released over it appends one blank to the keyboard's field.
#pragma once

#include "ui/k_button.hpp"

namespace heartfill {

class o_space : public o_k_button {
 public:
  HF_KIND(o_space, o_k_button)

  void on_create() override;
  void on_tap_released() override;
};

}  // namespace heartfill
