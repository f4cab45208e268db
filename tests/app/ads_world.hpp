// The whole app on a headless host with an ads extension chosen by the test (the test ad
// network in a mode, or a fake), started from the start-up room, driven by taps through the
// host's input path.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/ads_gate.hpp"
#include "app/app.hpp"
#include "app_world.hpp"
#include "platform/headless/headless_host.hpp"
#include "platform/runtime.hpp"
#include "shell/init.hpp"
#include "shell_fixture.hpp"
#include "state/globals.hpp"
#include "ui/center_heart.hpp"
#include "ui/ok.hpp"

namespace heartfill::testing {

struct AdsWorld : AppRun {
  // `fake`, when given, stands for the extension; otherwise the test ad network in `mode`.
  AdsWorld(const std::string& tag, AdsMode mode, Size display = {800, 1280},
           AdsExtension* fake = nullptr)
      : AppRun(
            app_temp_dir(tag),
            [=](HeadlessHost& h) {
              h.display = display;
              h.window = display;
              h.set_ads_mode(mode);
              h.ads_fake = fake;
            },
            make_rooms()) {}

  o_center_heart* heart() { return rt->first<o_center_heart>(); }
  VOKo_init& init() { return *rt->first<VOKo_init>(); }
  int ads_timer() { return init().timer(ads_gate::timer); }
  // Steps until the frame counter reads `frame` (the next step to run is that frame).
  void steps_to(std::uint64_t frame) {
    while (rt->frame() < frame) rt->step();
  }
  using AppRun::tap;
  void tap(Point p) { tap(p.x, p.y); }
  void tap_heart() {
    const o_center_heart* h = heart();
    ASSERT_NE(h, nullptr);
    tap(h->x + 20, h->y);
  }
  // The open advert's close button.
  void tap_close() {
    const auto close = host.test_ads().close_button(rt->view_rect());
    ASSERT_TRUE(close) << "no advert is open";
    tap(close->x + close->w / 2, close->y + close->h / 2);
  }
  // One key at a time, each found just before its tap: the banner may come in while typing
  // and lift the keyboard.
  void type(const std::string& text) {
    for (char c : text) {
      std::string why;
      auto points = make_script_hooks(*rt).type_points(std::string(1, c), why);
      ASSERT_TRUE(points) << why;
      for (auto [x, y] : *points) tap(x, y);
    }
  }
  // The open keyboard's OK key, wherever the keyboard stands (above a raised bar it is lifted).
  void tap_ok() {
    const o_ok* ok = rt->first<o_ok>();
    ASSERT_NE(ok, nullptr) << "no keyboard is open";
    const SpriteInfo* art = rt->sprites().get(ok->sprite_index);
    ASSERT_NE(art, nullptr);
    tap(ok->x - art->xorigin + art->width / 2, ok->y - art->yorigin + art->height / 2);
  }
  void enter_names(const std::string& his, const std::string& her) {
    tap(his_field);
    type(his);
    tap_ok();
    tap(her_field);
    type(her);
    tap_ok();
  }
  // The main screen, ROMEO and JULIET entered, then a tap on the heart in frame `frame`.
  void names_then_tap_at(std::uint64_t frame) {
    ASSERT_TRUE(reach_main());
    enter_names("ROMEO", "JULIET");
    ASSERT_LT(rt->frame(), frame);
    steps_to(frame);
    tap_heart();
  }
  // Log lines of the ads gate (those beginning with its mark).
  std::vector<std::string> gate_lines() const {
    std::vector<std::string> out;
    for (const std::string& l : host.log_lines)
      if (l.rfind("<!><!><!>", 0) == 0) out.push_back(l);
    return out;
  }
  void post(AsyncRecord r) { host.post(AsyncKind::ads, std::move(r)); }
  static AsyncRecord event(const char* type, double id = ads::event_id) {
    AsyncRecord r;
    r.set("id", id).set("type", type);
    return r;
  }
};

}  // namespace heartfill::testing
