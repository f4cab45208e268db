#include "ads/ads_gate.hpp"

#include <cmath>
#include <string>
#include <string_view>

#include "build_settings.hpp"
#include "core/number_text.hpp"
#include "state/debug_print.hpp"
#include "state/globals.hpp"
#include "ui/center_heart.hpp"

namespace heartfill {

namespace {

// A record's value as the debug print writes it: a number plainly, a text as it is, nothing
// for a missing key.
std::string value_text(const AsyncRecord& record, const std::string& key) {
  const auto it = record.values().find(key);
  if (it == record.values().end()) return "";
  if (const double* n = std::get_if<double>(&it->second)) return core::number_to_text(*n);
  return std::get<std::string>(it->second);
}

// The heart's calculation behind the advert the tap asked for.
void calculate(Runtime& r) {
  globals(r).advert_asked = Globals::Advert::none;
  r.each<o_center_heart>(
      [&r](o_center_heart& h) { r.user_event(h, o_center_heart::start_calculation_event); });
}

// One step of the asked advert's table (ads_gate.hpp) on an event of the extension: the asked
// advert `from` moves on to `to`, or, with `to` none, its calculation runs. Any other state
// (a repeat, a stray, the other kind) changes nothing.
void advance_asked(Runtime& r, Globals::Advert from, Globals::Advert to) {
  Globals& g = globals(r);
  if (g.advert_asked != from) return;
  if (to == Globals::Advert::none) {
    calculate(r);
  } else {
    g.advert_asked = to;
  }
}

// A banner the display can hold: a width and a height that are numbers from 0 to the display's.
// Anything else (a missing size, a text, a size beyond the display) would move the banner and
// the bar off the screen.
bool fits_display(Runtime& r, const AsyncRecord& record) {
  const Size display = r.host().display_size();
  auto within = [&](const char* key, double most) {
    const auto it = record.values().find(key);
    const double* v = it == record.values().end() ? nullptr : std::get_if<double>(&it->second);
    return v && std::isfinite(*v) && *v >= 0 && *v <= most;
  };
  return within("width", display.w) && within("height", display.h);
}

// Whether a banner `pixels` high is one the screen can hold under the app: an anchored banner
// takes at most 15 % of the display's height; one that covers more than a quarter of it is no
// such banner, and the bottom bar raised above it would stand in the middle of the screen.
bool leaves_room_for_app(Runtime& r, double pixels) {
  return pixels <= r.host().display_size().h * ads_gate::most_banner_share;
}

void place_banner(Runtime& r, const AsyncRecord& record) {
  Globals& g = globals(r);
  const Size display = r.host().display_size();
  const double banner_width = record.number("width");
  scr_sdm(r, "<!><!><!> debug", g.bLeftX, g.bWidth, banner_width, g.bDownY, g.banner_height,
          display.h, display.w, r.surface_size().h, r.surface_size().w);
  r.host().ads().move_banner((display.w - banner_width) / 2, display.h - g.banner_height);
  // The height comes in display pixels; what stands above the banner stands in layout units.
  g.banner_layout_height = banner_height_in_layout(r, g.banner_height);
}

}  // namespace

AdUnits ad_units_for(OsType os) {
  if (os == OsType::ios)
    return {build::ads_ios_interstitial, build::ads_ios_banner, build::ads_ios_rewarded,
            build::ads_ios_app_id};
  return {build::ads_android_interstitial, build::ads_android_banner, build::ads_android_rewarded,
          build::ads_android_app_id};
}

double banner_height_in_layout(Runtime& rt, double pixels) {
  const Size display = rt.host().display_size();
  double x = 0, bottom = 0, top = 0;
  rt.window_to_layout(0, display.h, x, bottom);
  rt.window_to_layout(0, display.h - pixels, x, top);
  return bottom - top;
}

void GMA_init(Element& owner, AdUnits& units) {
  Runtime& r = owner.rt();
  Globals& g = globals(r);
  g.rewarded_ready = 0;
  g.rewarded_displayed = 0;
  owner.set_timer(ads_gate::timer, ads_gate::first_run_out);

  const OsType os = r.host().os_type();
  scr_sdm(r, os == OsType::ios ? "IOS IDS" : "ANDROID IDS");
  units = ad_units_for(os);

  AdsExtension& ads = r.host().ads();
  ads.initialise(units.GMAI, units.GMAID);
  ads.add_banner(units.GMAB, ads::banner_code);
  ads.load_rewarded(units.GMAR);
  ads.load_interstitial();
}

void GMA_update(Runtime& rt) {
  AdsExtension& ads = rt.host().ads();
  const bool ready = ads.interstitial_status() == ads::ready || ads.rewarded_status() == ads::ready;
  globals(rt).rewarded_ready = ready ? 1 : 0;
}

void GMA_alarm(Element& owner) {
  globals(owner.rt()).rewarded_displayed = 0;
  owner.set_timer(ads_gate::timer, ads_gate::period);
}

void GMA_show_advert(Runtime& rt) {
  AdsExtension& ads = rt.host().ads();
  Globals& g = globals(rt);
  if (ads.rewarded_status() == ads::ready) {
    g.advert_asked = Globals::Advert::rewarded;
    ads.show_rewarded();
  } else if (ads.interstitial_status() == ads::ready) {
    g.advert_asked = Globals::Advert::interstitial;
    ads.show_interstitial();
  }
}

void GMA_social(Element& owner, const AdUnits& units, const AsyncRecord& record) {
  if (record.number("id") != ads::event_id) return;
  Runtime& r = owner.rt();
  Globals& g = globals(r);
  AdsExtension& ads = r.host().ads();
  const std::string type = record.text("type");

  if (type == ads::banner_load) {
    scr_sdm(r, "<!><!><!> Banner załadowany");
    if (record.number("loaded") == 1) {
      scr_sdm(r, "<!><!><!> Banner załadowany OK");
      if (!fits_display(r, record)) {
        scr_sdm(r,
                "<!><!><!> ads: the loaded banner's size is not a size on this display; it is not "
                "placed");
        return;
      }
      if (!leaves_room_for_app(r, record.number("height"))) {
        scr_sdm(r,
                "<!><!><!> ads: the loaded banner would cover more than a quarter of the screen; "
                "it is not placed");
        return;
      }
      g.banner_height = record.number("height");
      g.banner_height_set = true;
      place_banner(r, record);
    } else {
      scr_sdm(r, "<!><!><!> Banner ERROR cos poszlo nie tak ", value_text(record, "errorcode"));
    }
  } else if (type == ads::interstitial_loaded) {
    scr_sdm(r, "<!><!><!> interstitial loaded");
  } else if (type == ads::interstitial_closed) {
    scr_sdm(r, "<!><!><!> Wczytujemy nowy interstitial");
    ads.load_interstitial();
    g.rewarded_displayed = 1;
    advance_asked(r, Globals::Advert::interstitial, Globals::Advert::none);
    owner.set_timer(ads_gate::timer, ads_gate::cool_down);
  } else if (type == ads::rewarded_loaded) {
    scr_sdm(r, "<!><!><!> Rewarded loaded");
  } else if (type == ads::rewarded_load_failed) {
    scr_sdm(r, "<!><!><!> Rewarded ERROR -> ", value_text(record, "errorcode"));
  } else if (type == ads::rewarded_opened) {
    scr_sdm(r, "<!><!><!> Rewarded add is opened");
  } else if (type == ads::rewarded_started) {
    scr_sdm(r, "<!><!><!> Rewarded add is started");
  } else if (type == ads::rewarded_watched) {
    g.rewarded_displayed = 1;
    advance_asked(r, Globals::Advert::rewarded_closed, Globals::Advert::none);
    advance_asked(r, Globals::Advert::rewarded, Globals::Advert::rewarded_watched);
    owner.set_timer(ads_gate::timer, ads_gate::cool_down);
    scr_sdm(r, "<!><!><!> HAS BEEN WATCHED !!! GRANT REWARD");
  } else if (type == ads::rewarded_closed) {
    scr_sdm(r, "<!><!><!> Rewarded add is closed (regardles of watched/skipped)");
    ads.load_rewarded(units.GMAR);
    advance_asked(r, Globals::Advert::rewarded_watched, Globals::Advert::none);
    advance_asked(r, Globals::Advert::rewarded, Globals::Advert::rewarded_closed);
  }
}

}  // namespace heartfill
