#include "shell/init.hpp"

#include <chrono>
#include <ctime>
#include <string>

#include "build_settings.hpp"
#include "core/language_table.hpp"
#include "platform/runtime.hpp"
#include "shell/rate_init.hpp"
#include "shell/settings_io.hpp"
#include "shell/shell_layout.hpp"
#include "shell/up_scale2_land.hpp"
#include "state/debug_print.hpp"
#include "state/globals.hpp"
#include "ui/question_look.hpp"

namespace heartfill {
namespace {

constexpr int start_rule_length = 76;

std::string now_text() {
  const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm parts{};
  localtime_r(&t, &parts);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &parts);
  return buf;
}

}  // namespace

Links links_for(OsType os) {
  Links l;
  if (os == OsType::ios) {
    l.rate_page = std::string(build::app_store_web) + "/app/id" + build::ios_app_id;
    l.pub_location = std::string(build::app_store_web) + "/developer/" + build::ios_developer_name +
                     "/id" + build::ios_developer_id;
    l.facebook_page = build::facebook_page_ios;
  } else {
    l.rate_page = std::string("market://details?id=") + build::android_package;
    l.pub_location = std::string("market://search?q=pub:") + build::android_publisher;
    l.facebook_page = build::facebook_page_other;
  }
  l.twitter_page = build::twitter_page;
  return l;
}

std::string screenshot_name(long long a, long long b) {
  return "QRM_" + std::to_string(a) + "_" + std::to_string(b) + ".png";
}

void VOKo_init::on_create() {
  Runtime& r = rt();
  Globals& g = globals(r);
  persistent = true;

  // 1. The run's first debug line.
  scr_sdm(r, std::string(start_rule_length, '-'), now_text());

  // 2. A fresh seed, unless the run was given one to repeat.
  if (g.seed) {
    r.seed(*g.seed);
  } else {
    r.reseed_from_system();
  }

  // 3. Start values.
  g.debug = 0;
  g.music = 0;
  g.sound = 0;
  g.playerName = "Player";
  g.highScore = 0;
  g.language = 0;
  g.saveFileName = "QRM_save.txt";

  // 4. Links for this system.
  const Links links = links_for(r.host().os_type());
  g.rate_page = links.rate_page;
  g.pub_location = links.pub_location;
  g.facebook_page = links.facebook_page;
  g.twitter_page = links.twitter_page;
  g.app_name = build::app_name;
  g.app_version = build::app_version;
  g.privacy_page = build::privacy_policy_url;
  g.licences_page = build::licences_url;
  // The host draws the rate prompt's question in the app's look.
  r.host().panels().question_style = ui::question_look();

  // 5. The rate-prompt state holder, before the file is read so that the file's counters win.
  r.create<VOKo_rate_init>(x, y, shell_layout::rate_init_depth);

  // 6. The settings file.
  VOK_load_data(r);

  // 7. The language table.
  core::scr_translation_table(g.text);

  // 8. The ads, on this element: the ads timer is this element's, and so are the identifiers.
  if (ads_.init) ads_.init(*this, ad_units);

  // 9. Screen fitting, which moves on to the next room.
  r.create<o_up_scale2_land>(0, 0, shell_layout::up_scale_depth);
}

void VOKo_init::on_timer(int n) {
  if (n == ads_.timer && ads_.alarm) ads_.alarm(*this);
}

void VOKo_init::on_key(int code) {
  if (code == key_s) {
    save_screenshot();
  } else if (code == key_r) {
    if (globals(rt()).debug == 1) rt().restart_room();
  }
}

void VOKo_init::on_async(AsyncKind kind, const AsyncRecord& record) {
  if (kind == AsyncKind::ads && ads_.event) ads_.event(*this, ad_units, record);
}

void VOKo_init::save_screenshot() {
  Runtime& r = rt();
  const long long a = r.irandom(screenshot_number_max);
  const long long b = r.irandom(screenshot_number_max);
  const std::string name = screenshot_name(a, b);
  const std::string path = r.host().storage().path_of(name);
  if (path.empty() || !r.host().save_png(path)) {
    r.log("VOKo_init: the screenshot " + name + " was not saved");
  }
}

}  // namespace heartfill
