// VOKo_init: the start-up element. Its creation sets the app-wide defaults and links, creates
// the rate-prompt state holder, reads the settings file, fills the language table, starts the
// ads and creates the screen-fitting element, which takes the app on to the main room. It is
// persistent and stays for the whole run: it keeps the ads timer and the ads event handler, and
// two developer keys (S saves a screenshot; R restarts the room when `debug` is 1).
#pragma once

#include <functional>
#include <string>

#include "platform/ads_extension.hpp"
#include "platform/element.hpp"
#include "platform/types.hpp"

namespace heartfill {

struct Globals;

// The four links of the bottom bar and the rate prompt, in their forms for `os`.
struct Links {
  std::string rate_page;
  std::string pub_location;
  std::string facebook_page;
  std::string twitter_page;
};
Links links_for(OsType os);

// The screenshot file's name for two drawn numbers: "QRM_<a>_<b>.png".
std::string screenshot_name(long long a, long long b);

// The ads gate's share of the start-up element, given by the app (the gate's layer stands
// beside the shell's): the timer it runs on, and what the creation, that timer and every ads
// event run. A part left empty does nothing.
struct StartupAds {
  int timer = -1;
  std::function<void(Element& owner, AdUnits& units)> init;
  std::function<void(Element& owner)> alarm;
  std::function<void(Element& owner, const AdUnits& units, const AsyncRecord& record)> event;
};

class VOKo_init : public Element {
 public:
  HF_KIND(VOKo_init, Element)

  explicit VOKo_init(StartupAds ads = {}) : ads_(std::move(ads)) {}

  // Each number of a screenshot's name is drawn from 0 to this, both included.
  static constexpr long long screenshot_number_max = 1000000;

  // The advert identifiers of this system (GMAI, GMAB, GMAR, GMAID), set by the ads start-up.
  AdUnits ad_units;

  void on_create() override;
  void on_timer(int n) override;
  void on_key(int code) override;
  void on_async(AsyncKind kind, const AsyncRecord& record) override;
  void on_draw(Canvas& /*canvas*/) override {}

 private:
  void save_screenshot();

  StartupAds ads_;
};

}  // namespace heartfill
