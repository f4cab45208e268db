// o_HOUSE_APP: the house advert. It picks one of the promotion server's twelve slots at random,
// loads the slot's picture, then asks for the promoted app's store id, and once both are in
// grows the picture in over a darkened backdrop and shows it full screen with a close cross.
// A press on the cross closes it; a press anywhere else opens the promoted app's store page.
// If the server names this app itself, a fresh overlay with a new random slot takes its place;
// if the fetches fail, it removes itself without ever showing.
//
//   state              event                                    next state
//   fetching picture   picture more than 1 wide, not 0 high     fetching id (3 retries left)
//   fetching picture   other picture, a retry left              fetching picture (retry 0)
//   fetching picture   other picture, none left                 removed
//   fetching id        id longer than 10 characters, not myID   growing in (next step)
//   fetching id        id equal to myID, fewer than 3 give-ways replaced by a fresh overlay
//   fetching id        id equal to myID, 3 give-ways before it  removed (gives up, logged)
//   fetching id        shorter id or none, a retry left         fetching id (one retry fewer)
//   fetching id        shorter id or none, none left            removed
//   growing in         30 steps                                 shown (others deactivated)
//   shown              press within 50 of the close point       removed (others activated)
//   shown              press anywhere else                      store page opened, removed
// A load or request that reports a negative status is ignored: no attempt is spent and the
// overlay stays, invisible, in its fetching state. Replies to earlier attempts (another handle)
// are ignored. Presses during the grow-in belong to the elements below, which are still active.
// Giving way is bounded: each fresh overlay carries the count of those that gave way before it,
// and the fourth in a row that the server names this app gives up until the main room is
// entered again. With one slot in twelve naming the app (as the demo's server has it) a fresh
// draw lands on it one time in twelve, so four in a row come once in 20736 entries of the main
// room; a server that names the app in every slot costs at most four pictures and four id
// requests, where the give-way without end asked for a picture about eleven times a second.
// While the advert is shown, the screen it dims stays as last drawn (Runtime::keep_frame_under).
//
// Runs in this order: creation, step, async (image loaded, HTTP reply), draw, removal.
#pragma once

#include <string>

#include "ads/house_settings.hpp"
#include "platform/runtime.hpp"

namespace heartfill {

namespace house {
inline constexpr double depth = -1000;
inline constexpr double margin = 100;     // the fitted picture leaves this on each side
inline constexpr int grow_steps = 30;     // steps of the grow-in
inline constexpr double fade_steps = 15;  // the first half: the picture and backdrop grow
inline constexpr double backdrop_alpha = 0.8;
inline constexpr double close_reach = 50;      // half the side of the close cross's press square
inline constexpr double min_id_length = 11;    // shorter replies are no store id
inline constexpr int image_attempts_left = 1;  // after the first picture attempt
inline constexpr int id_attempts_left = 3;     // after the first id attempt
inline constexpr int most_give_ways = 3;       // fresh overlays in a row (see above)
}  // namespace house

class o_HOUSE_APP : public Element {
 public:
  HF_KIND(o_HOUSE_APP, Element)

  // Settings, fixed on creation.
  ads::HouseSettings settings;

  // State, in the order creation sets it. `shown_active` is the kind's own `active` flag (the
  // runtime's elements already answer active()).
  double shown_active = 0;  // 1 once the show has begun: the overlay draws only then
  double displayed = 0;     // 1 once the show has begun: the show's step logic runs only then
  double loaded = 0;        // 1 once both the picture and the id are in
  double scale = 1;         // the scale at which the picture fills the layout
  double delay = house::grow_steps;  // steps left of the grow-in
  double deactivated_all = 0;
  double close_pos = 1;       // the close cross's corner: 0 top left, 1 top right, 2, 3 clockwise
  double xpos = 0, ypos = 0;  // top-left corner of the fitted picture, in layout units
  double sprw = 0, sprh = 0;  // the picture's size in pixels
  int current_check = 0;      // the slot, 0 to 11
  int count = 1;              // attempts left: 1 for the picture, then 3 for the id
  double sc = 1;              // the grow factor of the drawing, 1/15 to 1
  double promo_image_loaded = 0;
  SpriteId promo_image = no_sprite;  // the picture being loaded, then the overlay's own
  double promo_url_loaded = 0;
  int promo_url_request = 0;  // the pending id request's handle; 0 once its reply came
  std::string promo_url;      // the received id text
  int give_ways = 0;          // overlays in a row that gave way before this one

  // "picture", "id", "growing" or "shown", for the state line.
  std::string phase() const;

  void on_create() override;
  void on_step() override;
  void on_async(AsyncKind kind, const AsyncRecord& record) override;
  void on_draw(Canvas& canvas) override;
  void on_destroy() override;

 private:
  void request_image();
  void request_id();
  void free_image();
  // Spends an attempt after a bad picture or id; false, with the overlay removed, when none
  // was left.
  bool attempt_left();
  void on_image_loaded(const AsyncRecord& record);
  void on_http_reply(const AsyncRecord& record);
  void begin_show();
  void close_point(double& cx, double& cy) const;
  void press(double px, double py);
  std::size_t slot() const { return static_cast<std::size_t>(current_check); }
};

}  // namespace heartfill
