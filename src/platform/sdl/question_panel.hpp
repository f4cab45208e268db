// The yes/no question as a panel that the host draws over the app, in the look of the app's own
// dialog panel: a dimmed screen, a dark panel with a shadow and a faint rim, the question
// wrapped in white, and Yes and No buttons. It never blocks: the app keeps stepping and drawing
// under it. Questions asked while one is open wait their turn.
//
// The panel is modal: while a question is open, the host gives it every tap, on the panel or
// beside it, and the app gets none (the app still steps and draws). Taps on the buttons follow
// the app's selectable buttons: a button answers when the press began on it and the pointer did
// not leave it before the release.
//
//   state     event                                   next state
//   closed    ask                                     open
//   open      ask                                     open (the new question waits)
//   open      press on Yes/No                         open, that button held
//   held      move off the button                     open, nothing held
//   held      release over the held button            answered: next question, or closed
//   open      release elsewhere                       open
//   open      back key, or an answer from a script    answered
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/types.hpp"

namespace heartfill::sdl {

class QuestionPanel {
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
  struct Answer {
    int id = 0;
    bool yes = false;
  };

  void ask(int id, std::string text);
  bool is_open() const { return !queue_.empty(); }
  // The open question's text; nothing when none is open.
  std::optional<std::string> text() const;
  // Answers the open question (back key: no; scripts: either).
  std::optional<Answer> answer(bool yes);

  // Pointer input in layout units, with the view the panel is centred in.
  void press(double lx, double ly, const Rect& view, TextMetrics& metrics);
  void move(double lx, double ly, const Rect& view, TextMetrics& metrics);
  std::optional<Answer> release(double lx, double ly, const Rect& view, TextMetrics& metrics);

  Layout layout(const Rect& view, TextMetrics& metrics) const;
  std::vector<DrawCmd> draw(const Rect& view, TextMetrics& metrics) const;
  Button held() const { return held_; }

 private:
  Button under(double lx, double ly, const Rect& view, TextMetrics& metrics) const;

  std::deque<std::pair<int, std::string>> queue_;
  Button held_ = Button::none;
};

}  // namespace heartfill::sdl
