// VOKo_facebook: a bottom-bar button. A tap writes the settings file and opens the maker's
// social page (`facebook_page`).
#pragma once

#include "shell/bar_button.hpp"

namespace heartfill {

class VOKo_facebook : public BarButton {
 public:
  HF_KIND(VOKo_facebook, BarButton)

 protected:
  std::string_view art() const override { return "s_facebook"; }
  void act() override;
};

}  // namespace heartfill
