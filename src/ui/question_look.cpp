#include "ui/question_look.hpp"

#include "core/translations.hpp"
#include "ui/ui_layout.hpp"

namespace heartfill::ui {

QuestionStyle question_look() {
  QuestionStyle s;
  s.shade_colour = colour_shade;
  s.shade_alpha = question_shade_alpha;
  // An opaque card: nothing of the heart shows through it.
  s.panel_colour = colour_question_panel;
  s.panel_alpha = 1;
  s.corner_radius = question_radius;
  s.width = question_width;
  s.margin = question_margin;
  s.shadow_colour = colour_shade;
  s.shadow_alpha = question_shadow_alpha;
  s.shadow_offset = question_shadow_offset;
  s.shadow_softness = question_shadow_softness;
  s.rim_alpha = 0;
  s.rim_width = 0;
  // The question is English; it takes English's text font, the verdict's, so that it reads as
  // large as a verdict on every screen.
  s.text_colour = colour_question_text;
  s.text_font = core::translation_rows[0].text_font;
  s.button_width = question_button_width;
  s.button_height = question_button_height;
  s.button_gap = question_button_gap;
  s.button_radius = question_button_radius;
  s.yes_colour = colour_question_yes;
  s.no_colour = colour_question_no;
  s.label_colour = colour_question_label;
  s.label_font = font_button;
  s.label_scale = question_label_scale;
  s.button_shadow_colour = colour_key_shadow;
  s.button_shadow_alpha = question_button_shadow_alpha;
  s.button_shadow_offset = question_button_shadow_offset;
  return s;
}

}  // namespace heartfill::ui
