// VOKo_init: the start-up element. Its creation sets the app-wide defaults and links, creates
// the rate-prompt state holder, reads the settings file, fills the language table and creates
// the screen-fitting element, which takes the app on to the main room. It is persistent and
// stays for the whole run: it keeps the ads timer (timer 10) and the ads event handler, and
// two developer keys (S saves a screenshot; R restarts the room when `debug` is 1).
#pragma once

#include <string>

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

class VOKo_init : public Element {
 public:
  HF_KIND(VOKo_init, Element)

  // Each number of a screenshot's name is drawn from 0 to this, both included.
  static constexpr long long screenshot_number_max = 1000000;
  // The timer the ads start-up runs on this element.
  static constexpr int ads_timer = 10;

  void on_create() override;
  void on_timer(int n) override;
  void on_key(int code) override;
  void on_async(AsyncKind kind, const AsyncRecord& record) override;
  void on_draw(Canvas& /*canvas*/) override {}

 private:
  void save_screenshot();
};

}  // namespace heartfill
