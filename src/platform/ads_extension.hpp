// The mobile-ads extension: the Host's adverts. A banner at the bottom of the display, an
// interstitial and a rewarded video, from the ad network the app is registered with.
//
// Contract (every implementation keeps it):
// - Every call returns at once. Loads and shows report their outcome later, as ads async
//   records (AsyncKind::ads) that the host delivers in the frame loop, each with "id" 9817 and
//   a "type" (the event names below); a successful "banner_load" carries "loaded" 1 and the
//   banner's "width" and "height" in display pixels, a failed one "loaded" 0 and "errorcode",
//   and "rewardedvideo_loadfailed" carries "errorcode".
// - A status is "Ready" exactly while that advert is loaded and can be shown; every other text
//   means not ready. A show while not "Ready" does nothing.
// - Shown adverts are modal: while one is open the user's taps and the back key go to it.
// - The extension loads nothing by itself after a close or a failure: the caller asks.
//
// A host runs the ad network its options hand it (ad_network.hpp): a phone build's adapter over
// the ad network's SDK (docs/ads.md), the desktop's test ad network (platform/test_ads).
#pragma once

#include <optional>
#include <string>

#include "platform/types.hpp"

namespace heartfill {

namespace ads {
inline constexpr double event_id = 9817;  // the "id" of every ads record
inline constexpr const char* ready = "Ready";
// The banner code the app adds its banner with; the extension's meaning of it is its own.
inline constexpr int banner_code = 6;

// Event "type" names.
inline constexpr const char* banner_load = "banner_load";
inline constexpr const char* interstitial_loaded = "interstitial_loaded";
inline constexpr const char* interstitial_closed = "interstitial_closed";
inline constexpr const char* rewarded_loaded = "rewardedvideo_adloaded";
inline constexpr const char* rewarded_load_failed = "rewardedvideo_loadfailed";
inline constexpr const char* rewarded_opened = "rewardedvideo_adopened";
inline constexpr const char* rewarded_started = "rewardedvideo_videostarted";
inline constexpr const char* rewarded_watched = "rewardedvideo_watched";
inline constexpr const char* rewarded_closed = "rewardedvideo_adclosed";
}  // namespace ads

class AdsExtension {
 public:
  virtual ~AdsExtension() = default;

  // Registers the app (its app id) and the interstitial unit that load_interstitial uses.
  virtual void initialise(const std::string& interstitial_unit, const std::string& app_id) = 0;
  // Starts loading the banner; "banner_load" follows. The banner shows once moved.
  virtual void add_banner(const std::string& banner_unit, int banner_code) = 0;
  // Places the banner's top-left corner, in display pixels.
  virtual void move_banner(double x, double y) = 0;

  virtual void load_interstitial() = 0;  // "interstitial_loaded" follows on success
  virtual void show_interstitial() = 0;  // "interstitial_closed" when the user closes it
  virtual std::string interstitial_status() = 0;

  // "rewardedvideo_adloaded" or "rewardedvideo_loadfailed" follows.
  virtual void load_rewarded(const std::string& rewarded_unit) = 0;
  // "rewardedvideo_adopened", "rewardedvideo_videostarted", then "rewardedvideo_watched" when
  // the video has played to its end, and "rewardedvideo_adclosed" when the user closes it.
  virtual void show_rewarded() = 0;
  virtual std::string rewarded_status() = 0;

  // What scripts and tests may see (the `state` line); an adapter may keep the defaults.
  virtual std::string mode_name() const { return "sdk"; }
  // The banner once loaded and placed, in display pixels.
  virtual std::optional<Rect> placed_banner() const { return std::nullopt; }
  // A tap released on the placed banner, whose press began on it: the banner's own. A host that
  // draws the banner itself routes such taps here and never to the app; a network whose banner
  // is a view of the system's own takes its taps there and keeps this default.
  virtual void tap_banner() {}
  // "interstitial" or "rewarded" while that advert shows, else "".
  virtual std::string showing() const { return ""; }
};

// The identifiers the app is known by at the ad network, for one system: the interstitial,
// banner and rewarded-video units ("publisher id/unit number") and the app ("publisher
// id~app number"). Settings of the build.
struct AdUnits {
  std::string GMAI;
  std::string GMAB;
  std::string GMAR;
  std::string GMAID;
};

}  // namespace heartfill
