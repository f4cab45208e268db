// o_language_button: the bottom-bar language switch. A tap writes the settings file, steps the
// interface language to the next one of its cycle, empties both name fields, takes the heart
// back to idle and writes the file again so that the chosen language survives a restart. It
// shows the current language's name in that language's label font.
//
// The cycle (row, next row): 0 English -> 3 français -> 4 Deutsche -> 7 Polski -> 8 Português
// -> 9 русский -> 10 Español -> 11 हिन्दी -> 0. Rows 1 and 2 lead to 3, rows 5 and 6 to 7; the
// switch never lands on them, only a settings file does.
#pragma once

#include "shell/bar_button.hpp"

namespace heartfill {

// The row after `row` in the switch's cycle.
int next_language(int row);

class o_language_button : public BarButton {
 public:
  HF_KIND(o_language_button, BarButton)

  void on_draw(Canvas& canvas) override;

 protected:
  std::string_view art() const override { return "s_language"; }
  void act() override;
};

}  // namespace heartfill
