// App-wide state: the values the app's elements share. One instance, owned by the runtime's
// app slot (Runtime::app<Globals>()); every test builds a fresh one. Names are the app's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/language_table.hpp"
#include "platform/runtime.hpp"

namespace heartfill {

struct Globals : AppState {
  // Start-up values (set again by VOKo_init's creation).
  double debug = 0;
  double music = 0;
  double sound = 0;
  std::string playerName = "Player";
  double highScore = 0;
  double language = 0;
  std::string saveFileName = "QRM_save.txt";
  std::string rate_page;
  std::string pub_location;
  std::string facebook_page;
  std::string twitter_page;
  // The About panel's: the app's name and version, its privacy policy and its licences.
  std::string app_name;
  std::string app_version;
  std::string privacy_page;
  std::string licences_page;

  // What start-up found of the settings file, which decides what VOK_save_data may do:
  //   readable  - absent or read whole: writes replace it
  //   unreadable - there but could not be read: this run never writes it, so it is not lost
  //   damaged   - read but not whole (or too large): kept aside as "<name>.damaged.<n>"
  //               (damaged_settings_name) before the first write replaces it, then readable
  enum class SettingsFile { readable, unreadable, damaged };
  SettingsFile settings_file = SettingsFile::readable;

  // The run's fixed seed (--seed). Start-up seeds the random generator with it when it is set,
  // so that scripted runs repeat; otherwise it seeds afresh from the system.
  std::optional<std::uint64_t> seed;

  // The promotion server's address given on the command line (--promo); empty: the build's.
  std::string promo_adress_override;

  // The language table, filled once by scr_translation_table at start-up.
  core::LanguageTable text;

  // Visible bounds, in layout units, set by the screen fit.
  double bLeftX = 0, bRightX = 0, bUpY = 0, bDownY = 0, bWidth = 0, bHeight = 0;

  // Ads gate flags (0 or 1) and the banner height, owned by the ads gate.
  double rewarded_ready = 0;
  double rewarded_displayed = 0;
  double banner_height = 0;  // display pixels, as the last successful banner load reported it
  bool banner_height_set = false;
  // The placed banner's height in layout units, 0 while none is placed: the band at the bottom
  // of the display that the banner covers. The ads gate publishes it; the bottom bar stands
  // above it.
  double banner_layout_height = 0;
  // The top edge of the bottom bar's art in layout units, as the bar last placed itself; none
  // while no bar exists. The bar (the shell) publishes it; the keyboard and the verdict (ui)
  // keep above it (clear_of_bar, in ui).
  std::optional<double> bar_top;
  // The advert a tap on the heart's advert face showed and whose completion has not come yet;
  // only its completion starts the calculation behind it (ads_gate.hpp has its table).
  enum class Advert { none, interstitial, rewarded, rewarded_watched, rewarded_closed };
  Advert advert_asked = Advert::none;

  // The alphabet table the letter keys write and read.
  std::string arr[26];

  int row() const { return core::clamp_language(language); }
};

inline Globals& globals(Runtime& rt) {
  return rt.app<Globals>();
}

}  // namespace heartfill
