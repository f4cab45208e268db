// VOKo_menu: the main screen's background. It draws the backdrop over the visible bounds (the
// stretched gradients, then their decoration unstretched),
// creates the rate-prompt trigger each time the main screen begins, and ends the app on the
// back key (without writing the settings file).
#pragma once

#include "platform/element.hpp"

namespace heartfill {

class VOKo_menu : public Element {
 public:
  HF_KIND(VOKo_menu, Element)

  void on_create() override;
  void on_key(int code) override;
  void on_draw(Canvas& canvas) override;
};

}  // namespace heartfill
