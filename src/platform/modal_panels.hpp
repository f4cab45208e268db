// The open modal panels of a host and the one input path of every host. Each host owns one
// ModalPanels and sends all its input through route(): the system's input and the input that
// scripts and tests inject (Host::inject). So a script's tap meets an open panel exactly as a
// finger would.
//
// Routing (window pixels in, layout units to the panel):
//   input                                   while no panel is shown   while a panel is shown
//   press on the placed banner              the banner                the panel
//   press anywhere else                     the runtime               the panel
//   move / release of a press               whoever got its press     whoever got its press
//   move / release with no press down       the runtime               the panel
//   back key                                the runtime               the panel (its back())
//   any other key                           the runtime               the runtime, unless the
//                                                                     panel's key() takes it
// A press belongs, with its moves and its release, to whoever got the press: a panel that opens
// in the middle of a press does not take the rest of it, and one that closes does not hand its
// press to the app. The banner (the ads extension's placed banner, drawn by the host over the
// app) takes a press on it whole: a release over it is its tap (AdsExtension::tap_banner), and
// nothing of it reaches the elements under the banner.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/async.hpp"
#include "platform/canvas.hpp"
#include "platform/input_event.hpp"
#include "platform/modal_panel.hpp"
#include "platform/question_panel.hpp"

namespace heartfill {

class Runtime;

class ModalPanels {
 public:
  using Post = std::function<void(AsyncKind, AsyncRecord)>;
  // `post` queues a panel's outcome for the runtime's async phase (the host's own queue).
  explicit ModalPanels(Post post) : post_(std::move(post)) {}

  // Opens a panel: shown at once when none is open, otherwise after those before it close.
  void open(std::unique_ptr<ModalPanel> panel);
  bool is_open() const { return !panels_.empty(); }
  // The shown panel, or nullptr.
  ModalPanel* shown() const { return panels_.empty() ? nullptr : panels_.front().get(); }
  // The open panels, the shown one first.
  std::vector<ModalPanel*> open_panels() const;

  // The input path: to the shown panel or to the runtime, by the table above.
  void route(Runtime& rt, const InputEvent& event);
  // Once a frame, from the host's pump: the shown panel's step.
  void step(Runtime& rt);
  // The shown panel's drawing over the app, in layout units of `view`.
  std::vector<DrawCmd> draw(const Rect& view, TextMetrics& metrics);
  // The middle of the shown panel's named button, in layout units; nothing when no panel is
  // shown or it has no such button.
  std::optional<LayoutPoint> button(Runtime& rt, std::string_view name);

  // --- the yes/no question (Host::ask_question and its kin use these) ---
  // The look of questions asked from now on; the app sets it (its start-up).
  QuestionStyle question_style;
  void ask_question(int id, std::string text);
  // The first open question's text (shown or waiting), if any.
  std::optional<std::string> question_text() const;
  // Answers the first open question at once, as its button would (tests); false when none.
  bool answer_question(bool yes, TextMetrics& metrics);

  // The context a panel's handlers get in the view `view`; the host's own services.
  PanelContext context(const Rect& view, TextMetrics& metrics) const {
    return PanelContext{view, metrics, post_};
  }

 private:
  void drop_closed();

  enum class Owner { none, runtime, panel, banner };
  Post post_;
  std::vector<std::unique_ptr<ModalPanel>> panels_;
  Owner press_owner_ = Owner::none;
};

}  // namespace heartfill
