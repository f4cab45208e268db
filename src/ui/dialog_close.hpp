// VOKo_dialog_close: the close button of the dialog panel, a selectable dimmed button tinted
// red. It acts only when the press began on it and the pointer stayed on it until the release:
// it then removes its owner (if any), every dialog panel and itself.
#pragma once

#include "ui/common_button_zop.hpp"

namespace heartfill {

class VOKo_dialog_close : public VOKo_common_button_zop {
 public:
  HF_KIND(VOKo_dialog_close, VOKo_common_button_zop)

  void on_create() override;
  void on_tap_released() override;
};

}  // namespace heartfill
