// VOKo_publisher: a bottom-bar button. A tap writes the settings file and opens the
// publisher's page in the app store (`pub_location`).
#pragma once

#include "shell/bar_button.hpp"

namespace heartfill {

class VOKo_publisher : public BarButton {
 public:
  HF_KIND(VOKo_publisher, BarButton)

 protected:
  std::string_view art() const override { return "s_publisher"; }
  void act() override;
};

}  // namespace heartfill
