// VOKo_rate: the bottom-bar button of the app's own page in the app store. A tap switches the
// rate prompt off for good, writes the settings file and opens the rating page.
#pragma once

#include "shell/bar_button.hpp"

namespace heartfill {

class VOKo_rate : public BarButton {
 public:
  HF_KIND(VOKo_rate, BarButton)

 protected:
  std::string_view art() const override { return "s_rate"; }
  void act() override;
};

}  // namespace heartfill
