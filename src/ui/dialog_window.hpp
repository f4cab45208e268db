// VOKo_dialog_window: a dark panel that grows from half its size to full size over its first
// ten steps, centred on the layout, and then shows its close button at its top-right corner.
// The back key removes it at any time; its close button goes with it.
//
//   state        event                             next state
//   created      first step                        growing (scale 2.5, nothing drawn before)
//   growing      a step that reaches full scale    grown (close button active)
//   any          back key, or its close button     removed (close button removed too)
#pragma once

#include "platform/runtime.hpp"
#include "ui/ui_layout.hpp"

namespace heartfill {

class VOKo_dialog_close;

class VOKo_dialog_window : public Element {
 public:
  HF_KIND(VOKo_dialog_window, Element)

  double xs = 0, ys = 0;  // current scale of the 100 x 100 block
  double full_xs = ui::dialog_full_scale, full_ys = ui::dialog_full_scale;
  double grow_x = 0, grow_y = 0;  // growth per step
  Colour body_colour = ui::colour_dialog_body;
  Ref<VOKo_dialog_close> close;
  bool stepped = false;  // drawn only from its first step on
  bool grown = false;

  // "growing" until it has grown, then "grown".
  const char* phase() const { return grown ? "grown" : "growing"; }

  void on_create() override;
  void on_step() override;
  void on_key(int code) override;
  void on_draw(Canvas& canvas) override;
  void on_destroy() override;

 private:
  void centre_for_scale();
};

}  // namespace heartfill
