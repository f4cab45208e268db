#include "ui/question_look.hpp"

#include "ui/ui_layout.hpp"

namespace heartfill::ui {

QuestionStyle question_look() {
  QuestionStyle s;
  s.shade_colour = colour_shade;
  s.shade_alpha = question_shade_alpha;
  s.panel_colour = colour_dialog_body;
  s.panel_alpha = dialog_body_alpha;
  s.corner_radius = 0;
  s.width = question_width;
  s.margin = question_margin;
  s.shadow_colour = colour_shade;
  s.shadow_alpha = dialog_shadow_alpha;
  s.shadow_offset = dialog_shadow_offset;
  s.rim_colour = colour_dialog_rim;
  s.rim_alpha = dialog_rim_alpha;
  s.rim_width = dialog_rim;
  s.text_colour = colour_question_text;
  s.text_font = font_button;
  s.button_width = question_button_width;
  s.button_height = question_button_height;
  s.button_gap = question_button_gap;
  s.yes_colour = colour_question_yes;
  s.no_colour = colour_question_no;
  s.label_colour = colour_question_text;
  s.label_font = font_button;
  s.button_shadow_colour = colour_shade;
  s.button_shadow_alpha = zop_shadow_alpha;
  s.button_shadow_offset = zop_shadow_offset;
  return s;
}

}  // namespace heartfill::ui
