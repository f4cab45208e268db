// o_up_scale2_land: fits the fixed layout to the screen. Created by the start-up element, it
// waits until the window has a size, then picks a view that shows the whole layout and extends
// it along one axis to the screen's proportions, centres it on the layout, resizes the rendering
// surface to it, publishes the visible bounds, gives every later room the same view and moves
// on to the next room. The fit is made once per run.
//
// (state, event, next state):
//   waiting | timer 0, window has no width or no height | waiting (looks again 5 steps later)
//   waiting | timer 0, window has a size                | fitted (and the next room is asked)
//   fitted  | anything                                  | fitted
#pragma once

#include "platform/element.hpp"
#include "platform/types.hpp"

namespace heartfill {

// The result of the fit for a layout W x H on a measured screen.
struct Fit {
  bool portrait = false;
  double device_aspect = 0;
  bool extends_length = false;  // the first case of its orientation (logged as 1111)
  double width = 0;             // view size, layout units; whole in portrait
  double height = 0;
  double x = 0;  // view position, whole, zero or negative
  double y = 0;
};

// The arithmetic of the fit alone. Portrait when the measured width is below its height; a
// square counts as landscape. The portrait case rounds the extended side; the landscape case
// keeps its fraction. Halves round away from zero.
Fit compute_fit(double layout_w, double layout_h, double display_w, double display_h);

class o_up_scale2_land : public Element {
 public:
  HF_KIND(o_up_scale2_land, Element)

  static constexpr int wait_steps = 5;

  void on_create() override;
  void on_timer(int n) override;
  void on_draw(Canvas& /*canvas*/) override {}

 private:
  void fit();
};

}  // namespace heartfill
