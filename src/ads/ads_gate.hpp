// The mobile ads gate: a banner at the bottom of the display, and an interstitial or a rewarded
// video standing between a tap on the heart and the calculation it asks for, whenever an advert
// is ready and none was completed in the last 1800 steps. The calculation then starts when the
// ads layer reports the interstitial closed or the rewarded video watched; with no advert
// ready, or in the cool-down, a tap calculates at once.
//
// The gate runs in two elements: the start-up element VOKo_init (it lives through every room)
// runs GMA_init in its creation, GMA_alarm on its ads timer and GMA_social on every ads event;
// the heart runs GMA_update every step and GMA_show_advert on a tap released on its advert
// face. The app wires both (the gate's layer stands beside the shell's).
//
// The cool-down flag rewarded_displayed:
//   state   event                                          next state
//   0       start-up; every run-out of the ads timer       0
//   0 or 1  "interstitial_closed", "rewardedvideo_watched"  1, ads timer := 1800
//   1       the ads timer runs out                         0, ads timer := 2700
// The ads timer is armed at 1 step by start-up and never stops, so the cool-down always ends
// exactly 1800 steps after the last completed advert.
//
// The advert the heart asked for (Globals::advert_asked):
//   state             event                                    next state
//   none              advert-face tap shows the rewarded video rewarded
//   none              advert-face tap shows the interstitial   interstitial
//   interstitial      "interstitial_closed"                    none; the heart's calculation runs
//   rewarded          "rewardedvideo_watched"                  rewarded_watched
//   rewarded          "rewardedvideo_adclosed"                 rewarded_closed
//   rewarded_watched  "rewardedvideo_adclosed"                 none; the heart's calculation runs
//   rewarded_closed   "rewardedvideo_watched"                  none; the heart's calculation runs
//   any               a completion of the other kind, a repeat the cool-down only
// A completion starts a calculation only for the advert a tap asked for, once: a repeated or
// stray event from the extension never starts a second calculation, or one nobody asked for.
// The calculation behind a rewarded video waits for the video to be closed as well as watched
// (networks report the reward while the video still shows, or after it closed), so that its
// count-up plays where the user sees it; the cool-down begins at the reward all the same.
#pragma once

#include "platform/ads_extension.hpp"
#include "platform/async.hpp"
#include "platform/element.hpp"
#include "platform/runtime.hpp"

namespace heartfill {

namespace ads_gate {
inline constexpr int timer = 10;         // the start-up element's countdown timer
inline constexpr int first_run_out = 1;  // steps, at start-up
inline constexpr int period = 2700;      // steps, after each run-out
inline constexpr int cool_down = 1800;   // steps, after each completed advert
// The most of the display's height a banner may cover (an anchored banner takes at most 15 %).
inline constexpr double most_banner_share = 0.25;
}  // namespace ads_gate

// The identifiers for `os` from the build settings: iOS's, or the other systems' (Android).
AdUnits ad_units_for(OsType os);

// Start-up, in the start-up element's creation: the flags, the ads timer, the identifiers
// into `units`, then initialise, add the banner, load a rewarded video and an interstitial.
void GMA_init(Element& owner, AdUnits& units);
// The readiness poll, every step of the heart: rewarded_ready follows the statuses.
void GMA_update(Runtime& rt);
// The ads timer ran out: the cool-down ends and the timer runs again, 2700 steps.
void GMA_alarm(Element& owner);
// One ads event record (any "id"; only 9817 is the ads layer's).
void GMA_social(Element& owner, const AdUnits& units, const AsyncRecord& record);
// A tap released on the heart's advert face: the rewarded video when it is "Ready", else the
// interstitial when it is, else nothing. No calculation starts here.
void GMA_show_advert(Runtime& rt);

// The banner's height in layout units: `pixels` of the display's bottom edge taken through the
// fitted view (layout units per display pixel = the view's height / its height on the display).
double banner_height_in_layout(Runtime& rt, double pixels);

}  // namespace heartfill
