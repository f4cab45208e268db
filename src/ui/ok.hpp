// o_ok: the OK key. A tap released over it closes the keyboard: every o_keyboard and every key
// goes. It runs no inherited release behaviour first.
#pragma once

#include "ui/k_button.hpp"

namespace heartfill {

class o_ok : public o_k_button {
 public:
  HF_KIND(o_ok, o_k_button)

  void on_create() override;
  void on_tap_released() override;
};

}  // namespace heartfill
