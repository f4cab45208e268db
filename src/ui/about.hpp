// o_about: the About panel, the content of the dialog panel that the settings icon opens. It
// shows the app's name and version and, once the panel has grown, its two links (the privacy
// policy and the licences the app ships). It also stands over the whole visible screen as the
// panel's shield: it catches every tap under it, so nothing beneath the open panel acts; its
// own art is never drawn.
//
//   state     event                                 next state
//   growing   the panel grown                       shown (links created, texts drawn)
//   any       the panel gone (back key, its close)  removed (links removed too)
#pragma once

#include "platform/runtime.hpp"

namespace heartfill {

class VOKo_dialog_window;
class o_about_link;

class o_about : public Element {
 public:
  HF_KIND(o_about, Element)

  Ref<VOKo_dialog_window> panel;  // set by whoever opens it, right after creating it
  Ref<o_about_link> privacy;
  Ref<o_about_link> licences;

  void on_create() override;
  void on_step() override;
  void on_draw(Canvas& canvas) override;
  void on_draw_end(Canvas& canvas) override;
  void on_destroy() override;

  // Opens the About panel: the dialog panel and its content over it, the close button's owner
  // the content. Does nothing while a dialog panel is open.
  static void open(Runtime& rt);
};

}  // namespace heartfill
