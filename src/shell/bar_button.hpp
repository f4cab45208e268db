// What the five bottom-bar buttons share: the shared button feel, their place at the visible
// bottom edge, and a tap that does nothing while the on-screen keyboard is open. Each button
// kind gives its art and its action.
#pragma once

#include <string>
#include <string_view>

#include "ui/common_button.hpp"

namespace heartfill {

class BarButton : public VOKo_common_button {
 public:
  void on_create() override;
  void on_tap_released() override;

 protected:
  virtual std::string_view art() const = 0;
  // Runs on a tap released over the button while no keyboard is open.
  virtual void act() = 0;
  // Writes the settings file, then opens the link (an empty link is logged, not opened).
  void save_and_open(const std::string& url);
};

}  // namespace heartfill
