// The yes/no question as a modal panel that the host draws over the app (a system message box
// would block the frame loop). It never blocks: the app keeps stepping and drawing under it.
// Its answer arrives as a dialog record: "id" (the question's handle) and "status" (1 yes, 0 no).
// The back key answers "no", as a system dialog's cancel would.
//
// Taps on the buttons follow the app's selectable buttons: a button answers when the press began
// on it and the pointer did not leave it before the release. Its look is the app's: the host
// draws it by a QuestionStyle that the app supplies (ModalPanels::question_style).
//
//   state     event                                   next state
//   open      press on Yes/No                         held (that button)
//   open      press elsewhere, release, move          open
//   held      move off the held button                open
//   held      release over the held button            answered (closed)
//   held      release elsewhere                       open
//   any       back key                                answered "no" (closed)
//   any       answer from a test                      answered (closed)
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/modal_panel.hpp"
#include "platform/types.hpp"

namespace heartfill {

// The question panel's look, in layout units and the app's colours. Every field has a plain
// default, so a host can ask before the app has said how its panel looks.
struct QuestionStyle {
  // The screen behind the panel is dimmed with this colour.
  Colour shade_colour = c_black;
  double shade_alpha = 0.5;
  // The panel.
  Colour panel_colour = c_gray;
  double panel_alpha = 1;
  double corner_radius = 0;
  double width = 620;  // at most; narrower views get `margin` on both sides
  double margin = 40;  // from the view's edges, around the text and below the buttons
  Colour shadow_colour = c_black;
  double shadow_alpha = 0;
  double shadow_offset = 0;
  double shadow_softness = 0;   // the shadow's edge fades out over a band this wide
  Colour rim_colour = c_white;  // a faint line around the panel
  double rim_alpha = 0;
  double rim_width = 0;
  // The question.
  Colour text_colour = c_white;
  FontId text_font = font_button;
  double text_scale = 1;
  // The buttons; a held button swaps its colour and its label's.
  double button_width = 220;
  double button_height = 90;
  double button_gap = 40;
  double button_radius = 0;
  Colour yes_colour = c_black;
  Colour no_colour = c_black;
  Colour label_colour = c_white;
  FontId label_font = font_button;
  double label_scale = 1;
  Colour button_shadow_colour = c_black;
  double button_shadow_alpha = 0;
  double button_shadow_offset = 0;
  std::string yes_label = "Yes";
  std::string no_label = "No";
};

class QuestionPanel : public ModalPanel {
 public:
  struct Layout {
    Rect panel;
    Rect yes;
    Rect no;
    std::vector<std::string> lines;
    double text_top = 0;
    double line_sep = 0;
  };
  enum class Button { none, yes, no };

  QuestionPanel(int id, std::string text, QuestionStyle style)
      : id_(id), text_(std::move(text)), style_(std::move(style)) {}

  std::string_view kind() const override { return "question"; }
  int id() const { return id_; }
  const std::string& text() const { return text_; }
  Button held() const { return held_; }
  Layout layout(const Rect& view, TextMetrics& metrics) const;

  // Posts the answer and closes; a closed question answers nothing.
  bool answer(PanelContext& ctx, bool yes);

  void press(PanelContext& ctx, double lx, double ly) override;
  void move(PanelContext& ctx, double lx, double ly) override;
  void release(PanelContext& ctx, double lx, double ly) override;
  void back(PanelContext& ctx) override { answer(ctx, false); }
  void draw(PanelContext& ctx, std::vector<DrawCmd>& out) const override;
  // "yes" and "no".
  std::optional<LayoutPoint> button(PanelContext& ctx, std::string_view name) const override;

 private:
  Button under(PanelContext& ctx, double lx, double ly) const;

  int id_;
  std::string text_;
  QuestionStyle style_;
  Button held_ = Button::none;
};

}  // namespace heartfill
