#include "ads/house_app.hpp"

#include <algorithm>

#include "core/number_text.hpp"
#include "core/utf8.hpp"
#include "platform/canvas.hpp"
#include "platform/modal_panels.hpp"
#include "state/globals.hpp"

namespace heartfill {

namespace {}  // namespace

std::string o_HOUSE_APP::phase() const {
  if (promo_image_loaded == 0) return "picture";
  if (promo_url_loaded == 0) return "id";
  return displayed == 1 && delay <= 0 ? "shown" : "growing";
}

void o_HOUSE_APP::on_create() {
  Runtime& r = rt();
  Globals& g = globals(r);
  // 1. Settings and state.
  settings = ads::house_settings(r.host().os_type(), g.promo_adress_override);
  shown_active = 0;
  displayed = 0;
  loaded = 0;
  scale = 1;
  delay = house::grow_steps;
  deactivated_all = 0;
  close_pos = 1;
  xpos = ypos = 0;
  sprw = sprh = 0;
  // 2. The slot. A run given a seed (--seed) keeps drawing from its seeded generator instead of
  // reseeding, so that scripted runs repeat and a replacement still moves on to a new draw.
  if (!g.seed) r.reseed_from_system();
  current_check = static_cast<int>(r.irandom(ads::house_slots - 1));
  // 3.
  count = house::image_attempts_left;
  sc = 1;
  // 4.
  r.log("HOUSE APP object created");
  r.log("ad drawn" + std::to_string(current_check));
  // 5.
  promo_image_loaded = 0;
  request_image();
  // 6.
  promo_url_loaded = 0;
  promo_url.clear();
  promo_url_request = 0;
  // 7.
  r.log("House image " + std::to_string(current_check) + " requested");
  // 8.
  depth = house::depth;
}

void o_HOUSE_APP::request_image() {
  promo_image = rt().sprites().add_picture("promo_image");
  rt().host().load_image(settings.promo_adress + settings.images[slot()], promo_image);
}

void o_HOUSE_APP::request_id() {
  promo_url_request = rt().host().http_post(settings.promo_adress + settings.appids[slot()], "");
}

void o_HOUSE_APP::free_image() {
  if (promo_image == no_sprite) return;
  rt().host().free_picture(promo_image);
  rt().sprites().free_picture(promo_image);
  promo_image = no_sprite;
}

void o_HOUSE_APP::on_step() {
  Runtime& r = rt();
  // 1.
  if (loaded == 0 && promo_url_loaded == 1 && promo_image_loaded == 1) loaded = 1;
  // 2. Not under an open host panel (the rate question, a shown advert): it takes every tap,
  // so the advert could not be closed, and what it deactivates would wait for the panel's
  // outcome. The show begins once the panel has closed.
  if (loaded == 1 && displayed == 0 && !r.host().panels().is_open()) begin_show();
  // 3.
  if (displayed == 1 && delay > 0) delay -= 1;
  // 4.
  if (displayed == 1 && delay <= 0 && deactivated_all == 0) {
    // The screen the overlay dims stays as it was last drawn, not a black surface.
    r.keep_frame_under(*this);
    r.deactivate_all_except(*this);
    deactivated_all = 1;
    // The cross becomes the overlay's sprite at the close point, so that it is what a script's
    // `tap o_HOUSE_APP` presses. (The overlay draws itself; presses are read below.)
    close_point(x, y);
    sprite_index = r.sprite("s_circle_cross");
  }
  // 5.
  if (displayed == 1) {
    const TouchState& t = r.touch();
    if (t.pressed && delay <= 0) press(t.x, t.y);
  }
}

void o_HOUSE_APP::begin_show() {
  Runtime& r = rt();
  const RoomDef& room = r.current_room();
  displayed = 1;
  shown_active = 1;
  const SpriteInfo* picture = r.sprites().get(promo_image);
  sprw = picture ? picture->width : 0;
  sprh = picture ? picture->height : 0;
  scale =
      std::min((room.width - 2 * house::margin) / sprw, (room.height - 2 * house::margin) / sprh);
  xpos = (room.width - sprw * scale) / 2;
  ypos = (room.height - sprh * scale) / 2;
  delay = house::grow_steps;
  r.log("House ad ready displaying");
}

void o_HOUSE_APP::close_point(double& cx, double& cy) const {
  const double right = xpos + sprw * scale;
  const double bottom = ypos + sprh * scale;
  switch (static_cast<int>(close_pos)) {
    case 0:
      cx = xpos;
      cy = ypos;
      break;
    case 2:
      cx = right;
      cy = bottom;
      break;
    case 3:
      cx = xpos;
      cy = bottom;
      break;
    default:
      cx = right;
      cy = ypos;
      break;
  }
}

void o_HOUSE_APP::press(double px, double py) {
  Runtime& r = rt();
  double cx = 0, cy = 0;
  close_point(cx, cy);
  const bool on_cross = px >= cx - house::close_reach && px <= cx + house::close_reach &&
                        py >= cy - house::close_reach && py <= cy + house::close_reach;
  r.activate_all();
  // The tap is the advert's: its release must not act on what stands under it now.
  r.take_touch();
  if (on_cross) {
    r.log("House add dismissed");
  } else {
    if (auto page = ads::house_store_page(settings, promo_url)) {
      r.host().open_url(*page);
    } else {
      r.log("House add: no store page for the id " + promo_url);
    }
    r.log("House add clicked");
  }
  r.destroy(*this);
}

void o_HOUSE_APP::on_async(AsyncKind kind, const AsyncRecord& record) {
  if (kind == AsyncKind::image_loaded && promo_image_loaded == 0) on_image_loaded(record);
  if (kind == AsyncKind::http && promo_url_loaded == 0) on_http_reply(record);
}

bool o_HOUSE_APP::attempt_left() {
  count -= 1;
  if (count >= 0) return true;
  rt().destroy(*this);
  return false;
}

void o_HOUSE_APP::on_image_loaded(const AsyncRecord& record) {
  Runtime& r = rt();
  // 1.
  r.log(core::number_to_text(promo_image));
  // 2.
  if (record.number("id") != promo_image || record.number("status") < 0) return;
  // 3.
  const SpriteInfo* picture = r.sprites().get(promo_image);
  if (r.sprites().picture_exists(promo_image) && picture->width > 1 && picture->height != 0) {
    r.log("HOUSE APP image loaded");
    promo_image_loaded = 1;
    promo_url_loaded = 0;
    request_id();
    count = house::id_attempts_left;
    r.log("App id " + std::to_string(current_check) + " requested");
    return;
  }
  // 4.
  if (!attempt_left()) return;
  r.log("Loading image " + std::to_string(current_check) + " failed, retry " +
        std::to_string(count));
  free_image();
  request_image();
}

void o_HOUSE_APP::on_http_reply(const AsyncRecord& record) {
  Runtime& r = rt();
  // 1.
  if (promo_url_request == 0 || record.number("id") != promo_url_request ||
      record.number("status") < 0)
    return;
  // 2.
  promo_url = record.text("result");
  promo_url_request = 0;
  // 3.
  if (record.has("result") && core::count_code_points(promo_url) >= house::min_id_length) {
    r.log("HOUSE APP url loaded");
    if (promo_url != settings.myID) {
      promo_url_loaded = 1;
    } else if (give_ways >= house::most_give_ways) {
      r.log("House ad: the promotion server named this app " + std::to_string(give_ways + 1) +
            " times in a row; no house advert until the main screen opens again");
      r.destroy(*this);
    } else {
      r.log("The same app recreate");
      r.create<o_HOUSE_APP>(x, y, depth).give_ways = give_ways + 1;
      r.destroy(*this);
    }
    return;
  }
  // 4.
  if (!attempt_left()) return;
  r.log("Loading app id " + std::to_string(current_check) + " failed, retry " +
        std::to_string(count));
  request_id();
}

void o_HOUSE_APP::on_draw(Canvas& canvas) {
  if (shown_active != 1 || !rt().sprites().picture_exists(promo_image)) return;
  const Globals& g = globals(rt());
  const RoomDef& room = rt().current_room();
  // 1.
  const Colour colour = canvas.colour();
  const double alpha = canvas.alpha();
  // 2.
  const double grow = 1 - std::max(delay - house::fade_steps, 0.0) / house::fade_steps;
  // 3.
  canvas.set_colour(c_black);
  canvas.set_alpha(house::backdrop_alpha * grow);
  canvas.rect(g.bLeftX, g.bUpY, g.bRightX, g.bDownY);
  // 4.
  sc = delay > 0 ? grow : 1;
  const double s = scale * sc;
  canvas.sprite(promo_image, 0, (room.width - sprw * s) / 2, (room.height - sprh * s) / 2, s, s, 0,
                c_white, 1);
  // 5.
  if (delay <= 0) {
    double cx = 0, cy = 0;
    close_point(cx, cy);
    canvas.sprite(rt().sprite("s_circle_cross"), 0, cx, cy, 1, 1, 0, c_white, 1);
  }
  // 6.
  canvas.set_colour(colour);
  canvas.set_alpha(alpha);
}

void o_HOUSE_APP::on_destroy() {
  free_image();
  rt().log("HOUSE APP object destroyed");
}

}  // namespace heartfill
