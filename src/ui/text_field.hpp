// The behaviour both name fields share: the text the field shows, its fallback to the
// placeholder, the tap that opens the keyboard for it, and its drawing. o_text_field_his and
// o_text_field_her differ only in their placeholder entry and in when they take depth 5.
//
//   state        event                                         next state
//   Placeholder  tap released over the field                   Editing (text "", keyboard open)
//   Named        tap released over the field                   Editing (the name is lost)
//   Editing      tap released over this field                  Editing (text "", new keyboard)
//   Editing      tap released over the other field             keeps its text; the other edits
//   Editing      keyboard removed, text neither "" nor " "     Named
//   Editing      no keyboard at a step, text "" or " "         Placeholder
//   any          text emptied by the language switch           Placeholder at the next step
#pragma once

#include <string>

#include "ui/common_button.hpp"

namespace heartfill {

class NameField : public VOKo_common_button {
 public:
  std::string myTXT;

  // This field's placeholder in the current language, and in a given row of the table.
  std::string placeholder() const;
  const std::string& placeholder_in(int row) const;
  // The font the field draws its text in: the current language's text font, except that with
  // language 11 a typed name (anything but the field's own placeholder in that language) is
  // drawn in the text font of row 0, whose script the keys type.
  int text_font() const;

  void on_create() override;
  void on_step() override;
  void on_tap_released() override;
  void on_draw(Canvas& canvas) override;

  // The field as it shows while being typed in: drawn again by the keyboard over its dimmed
  // panel, undimmed, with the caret at the end of its text when `caret` is set.
  void draw_typing(Canvas& canvas, bool caret);

 protected:
  // Entry 9 (his) or 10 (her) of a language row.
  virtual int placeholder_entry() const = 0;
  // Runs at the end of a tap released over the field.
  virtual void after_tap() {}

 private:
  // Draws the art and the text; the text's right end (where a caret goes) comes back.
  double draw_face(Canvas& canvas);
};

}  // namespace heartfill
