// What the five bottom-bar buttons share: the shared button feel, their place at the visible
// bottom edge (above the banner while one is placed), and a tap that does nothing while the
// on-screen keyboard is open, or that was pressed while it was. Each button kind gives its art and
// its action.
//
// The bar's height is one rule, bar_y(): bar_above_bottom above the visible bottom edge, raised
// by the banner's height in layout units as the ads gate publishes it in the app-wide state.
// Every button places itself by it when created and again every step, so a button created
// after the banner loaded (the room restarted) stands above the banner too, and a banner
// placed later lifts the bar in the step after. The bar publishes its top edge in the app-wide
// state (Globals::bar_top) for what must stay above it: the keyboard and the verdict.
#pragma once

#include <string>
#include <string_view>

#include "ui/common_button.hpp"

namespace heartfill {

struct Globals;

// The height at which the bottom-bar buttons stand, from the app-wide state.
double bar_y(const Globals& g);

class BarButton : public VOKo_common_button {
 public:
  void on_create() override;
  void on_step() override;
  void on_tap_pressed() override;
  void on_tap_released() override;
  void on_global_released() override;
  void on_destroy() override;

 protected:
  virtual std::string_view art() const = 0;
  // Runs on a tap released over the button while no keyboard is open.
  virtual void act() = 0;
  // Writes the settings file, then opens the link (an empty link is logged, not opened).
  void save_and_open(const std::string& url);

 private:
  // Stands at bar_y and publishes the bar's top edge.
  void place();

  // Whether the tap now down was pressed while typing was under way: its release does nothing
  // even when the keyboard has closed meanwhile, since the tap was the keyboard's.
  bool pressed_while_typing_ = false;
};

}  // namespace heartfill
