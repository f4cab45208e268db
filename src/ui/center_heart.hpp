// o_center_heart: the heart in the middle of the main screen, both the start button of the love
// test and its result display. It is a shared button: it pops in, turns red while held and is
// settled by the shared release; its own press grows it whether or not a keyboard is open.
//
// States (ready, calculating, created) and faces; no other combination occurs:
//   Idle                 0 0 0  sprite7 with the prompt
//   Ready                1 0 0  s_start_movie (advert first) or s_start_empty
//   Counting             0 1 0  sprite6 with the fill and the percentage
//   Result               r 0 1  face unchanged, fill, percentage and verdict
//   Result, tapped again 0 1 1  face unchanged, the same result
//
//   state                 event                                         next state
//   Idle                  a step finds both names entered, no keyboard  Ready
//   Ready                 tap released on the plain start face          Counting
//   Ready                 tap released on the advert face               Ready (advert hook runs)
//   Ready                 start-calculation event (after an advert)     Counting
//   Counting              the gap to the score falls below 1            Result
//   Result                the next step's readiness test passes         Result with ready 1
//   Result with ready 1   tap released                                  Result, tapped again
//   any                   tap released over a name field                Idle, values cleared
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ui/common_button.hpp"

namespace heartfill {

class o_center_heart : public VOKo_common_button {
 public:
  HF_KIND(o_center_heart, VOKo_common_button)

  // The number of the start-calculation user event, which others run by name.
  static constexpr int start_calculation_event = 0;

  double ready = 0;
  double calculating = 0;
  double created = 0;
  double curr_val = 0;  // the value the count-up has reached
  double max_val = 0;   // the love score of the current calculation
  double val = 0;       // the value drawn: the fill's height and the percentage
  std::string text;     // the verdict shown with the result

  // The ads gate's parts of the heart, installed by the app when it creates the heart; left
  // empty, the flags keep their values (0) and the heart never shows its advert face.
  // The readiness poll, run every step before the face is chosen: it sets rewarded_ready.
  std::function<void(o_center_heart&)> readiness_poll;
  // A tap released on the advert face: shows the rewarded video when it reports "Ready", else
  // the interstitial when that does. The calculation then starts from the ads gate's event.
  std::function<void(o_center_heart&)> on_advert_face_tap;

  // The start-calculation event: with ready 1 removes the share button, computes the score of
  // the two names and starts the count-up; in every case closes an open keyboard.
  void start_calculation();
  // What a tap on a name field does to the heart: back to Idle, values cleared (val is kept;
  // nothing draws it while idle).
  void reset_for_new_names();
  // What a change of language does: back to Idle, the verdict cleared, values kept.
  void reset_for_language();

  void on_create() override;
  void on_step() override;
  void on_tap_pressed() override;
  void on_tap_released() override;
  void on_user(int n) override;
  void on_draw(Canvas& canvas) override;

  bool face_is(std::string_view sprite_name) const;

  // The verdict's box in layout units while a result shows it (its lines as drawn, centred on
  // the text column), else nothing. Its top stands heart_verdict_dy below the heart, or higher
  // by what keeps it clear of the bottom bar (clear_of_bar), never closer to the heart's art
  // than verdict_below_heart.
  std::optional<Rect> verdict_box();

 private:
  void count_up();
  // The verdict's lines as drawn, in the font of the current language.
  std::vector<std::string> verdict_lines();
};

namespace heart_motion {
inline constexpr double count_up_share = 0.05;  // the part of the gap closed per step
inline constexpr double landing_gap = 1;        // the count-up lands on the score below this gap
}  // namespace heart_motion

}  // namespace heartfill
