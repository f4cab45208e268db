// o_twitter_button: a bottom-bar button. A tap writes the settings file and opens the maker's
// account (`twitter_page`).
#pragma once

#include "shell/bar_button.hpp"

namespace heartfill {

class o_twitter_button : public BarButton {
 public:
  HF_KIND(o_twitter_button, BarButton)

 protected:
  std::string_view art() const override { return "s_twitter"; }
  void act() override;
};

}  // namespace heartfill
