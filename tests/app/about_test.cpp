// The settings icon and the About panel it opens: where the icon stands on every shape of
// screen, the panel's growth and its close, the back key, the shield over the screen and the
// links, all driven through the runtime's own input.
#include "ui/about.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/state_json.hpp"
#include "build_settings.hpp"
#include "core/number_text.hpp"
#include "shell/language_button.hpp"
#include "shell/menu.hpp"
#include "shell_fixture.hpp"
#include "ui/calldorado_settings.hpp"
#include "ui/dialog_close.hpp"
#include "ui/dialog_window.hpp"
#include "ui/keyboard.hpp"
#include "ui/licences_link.hpp"
#include "ui/privacy_link.hpp"

namespace heartfill::testing {
namespace {

// An element's box on screen at its scale and angle (the box around its turned corners).
Rect box_of(const Runtime& rt, const Element& e) {
  const SpriteInfo* s = rt.sprites().get(e.sprite_index);
  const double a = e.image_angle * std::numbers::pi / 180;
  double lo_x = 1e9, hi_x = -1e9, lo_y = 1e9, hi_y = -1e9;
  for (double u : {-s->xorigin, s->width - s->xorigin}) {
    for (double v : {-s->yorigin, s->height - s->yorigin}) {
      const double px = u * e.image_xscale, py = v * e.image_yscale;
      // Counter-clockwise on a y-down screen, as the hit test turns them.
      const double x = e.x + px * std::cos(a) + py * std::sin(a);
      const double y = e.y - px * std::sin(a) + py * std::cos(a);
      lo_x = std::min(lo_x, x), hi_x = std::max(hi_x, x);
      lo_y = std::min(lo_y, y), hi_y = std::max(hi_y, y);
    }
  }
  return Rect{lo_x, lo_y, hi_x - lo_x, hi_y - lo_y};
}

bool overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::string text_of(const Rect& r) {
  return "(" + core::number_to_text(r.x) + ", " + core::number_to_text(r.y) + ") " +
         core::number_to_text(r.w) + " x " + core::number_to_text(r.h);
}

struct Shape {
  double w, h;
};

void PrintTo(const Shape& s, std::ostream* os) {
  *os << s.w << "x" << s.h;
}

class SettingsIconPlace : public ::testing::TestWithParam<Shape> {};

// In the top-right corner of what shows, the icon with its badge (and grown as a press grows
// it) stays inside the visible bounds and meets no other control at rest, the share button at
// every angle of its swing included.
TEST_P(SettingsIconPlace, InTheVisibleCornerClearOfEveryOtherControl) {
  const Shape shape = GetParam();
  AppRun run(shell_temp_dir("icon"), [&](HeadlessHost& h) {
    h.display = {shape.w, shape.h};
    h.window = {shape.w, shape.h};
  });
  ASSERT_TRUE(run.reach_main());
  const Globals& g = run.g();
  const Rect visible{g.bLeftX, g.bUpY, g.bWidth, g.bHeight};
  run.steps(40);  // every pop-in has ended: the controls stand at rest
  for (int step = 0; step < 100; ++step) {
    run.rt->step();
    const o_calldorado_settings* icon = run.rt->first<o_calldorado_settings>();
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(icon->image_xscale, 1);
    // The icon's art grown to the press's 1.2, and its badge 80 above it.
    Rect art = box_of(*run.rt, *icon);
    art = Rect{art.x - art.w * 0.1, art.y - art.h * 0.1, art.w * 1.2, art.h * 1.2};
    const Rect badge{icon->x - 20, icon->y - 100, 40, 40};
    for (const Rect& part : {art, badge}) {
      EXPECT_GE(part.x, visible.x) << text_of(part);
      EXPECT_LE(part.x + part.w, visible.x + visible.w) << text_of(part);
      EXPECT_GE(part.y, visible.y) << text_of(part);
      EXPECT_LE(part.y + part.h, visible.y + visible.h) << text_of(part);
    }
    for (const Element* e : run.rt->all_elements()) {
      if (e == icon || !run.rt->sprites().get(e->sprite_index) || e->is_kind("VOKo_menu") ||
          e->is_kind("o_HOUSE_APP"))
        continue;
      const Rect other = box_of(*run.rt, *e);
      EXPECT_FALSE(overlap(art, other) || overlap(badge, other))
          << e->kind_name() << " at " << text_of(other) << " meets the icon at " << text_of(art)
          << " in step " << step;
    }
    if (::testing::Test::HasFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Displays, SettingsIconPlace,
                         ::testing::Values(Shape{480, 800}, Shape{1080, 2520}, Shape{1366, 768},
                                           Shape{720, 1280}, Shape{360, 640}, Shape{1000, 1000},
                                           Shape{2000, 300}, Shape{300, 2000}),
                         [](const auto& info) {
                           return "display_" + core::number_to_text(info.param.w) + "_" +
                                  core::number_to_text(info.param.h);
                         });

class AboutPanel : public ::testing::Test {
 protected:
  AboutPanel() : run(shell_temp_dir("about")) {
    EXPECT_TRUE(run.reach_main());
    run.steps(40);  // the pop-ins end
  }
  Point icon() {
    const o_calldorado_settings* i = run.rt->first<o_calldorado_settings>();
    return i ? Point{i->x, i->y} : Point{-1000, -1000};
  }
  void tap(Point p) { run.tap(p.x, p.y); }
  template <class T>
  Point middle() {
    const T* e = run.rt->first<T>();
    if (!e) return {-1000, -1000};
    const Rect b = box_of(*run.rt, *e);
    return {b.x + b.w / 2, b.y + b.h / 2};
  }
  // The state line's "dialog" value.
  std::string dialog_state() {
    const std::string line = state_json(*run.rt, {});
    const auto at = line.find("\"dialog\":");
    if (at == std::string::npos) return "";
    const std::string rest = line.substr(at + 9);
    return rest.rfind("null", 0) == 0 ? "null" : rest.substr(0, rest.find('}') + 1);
  }
  AppRun run;
};

// A tap on the icon opens the panel; it grows over ten steps (the tap's release step is the
// first), then shows its close button, its texts and its two links; the close button closes
// it and everything on it.
TEST_F(AboutPanel, OpensGrowsOverTenStepsAndItsCloseButtonClosesIt) {
  EXPECT_EQ(dialog_state(), "null");
  run.host.press(icon().x, icon().y);
  run.rt->step();
  run.host.release(icon().x, icon().y);
  run.rt->step();
  ASSERT_TRUE(run.rt->exists<VOKo_dialog_window>());
  const VOKo_dialog_window& panel = *run.rt->first<VOKo_dialog_window>();
  EXPECT_EQ(dialog_state(), "{\"phase\":\"growing\"}");
  EXPECT_FALSE(run.rt->exists<VOKo_dialog_close>());
  int steps = 0;
  while (!panel.grown && steps < 20) {
    run.rt->step();
    ++steps;
  }
  EXPECT_EQ(steps, 9) << "ten steps of growth, the release step's the first";
  EXPECT_EQ(dialog_state(), "{\"phase\":\"grown\"}");
  EXPECT_EQ(panel.xs, 5);
  ASSERT_TRUE(run.rt->exists<VOKo_dialog_close>());
  run.rt->step();
  EXPECT_TRUE(run.rt->exists<o_privacy_link>());
  EXPECT_TRUE(run.rt->exists<o_licences_link>());
  run.rt->step();
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> out;
    for (const DrawCmd& c : run.host.last_frame().commands)
      if (c.kind == DrawCmd::Kind::text && !c.lines.empty()) out.push_back(c.lines[0]);
    return out;
  }();
  EXPECT_THAT(lines,
              ::testing::IsSupersetOf(
                  {std::string(build::app_name), "Version " + std::string(build::app_version),
                   std::string("Privacy policy"), std::string("Open-source licences")}));
  tap(middle<VOKo_dialog_close>());
  EXPECT_FALSE(run.rt->exists<VOKo_dialog_window>());
  EXPECT_FALSE(run.rt->exists<o_about>());
  EXPECT_FALSE(run.rt->exists<o_about_link>());
  EXPECT_EQ(dialog_state(), "null");
  EXPECT_FALSE(run.host.ended());
}

// The back key while the panel is open closes the panel only, growing or grown; the app runs
// on, and the next back key, with no panel, ends it.
TEST_F(AboutPanel, TheBackKeyClosesThePanelOnlyAndTheAppRunsOn) {
  for (int grow_steps : {3, 30}) {
    tap(icon());
    run.steps(grow_steps);
    ASSERT_TRUE(run.rt->exists<VOKo_dialog_window>());
    run.key(key_back);
    EXPECT_FALSE(run.rt->exists<VOKo_dialog_window>()) << grow_steps;
    EXPECT_FALSE(run.rt->exists<o_about>()) << grow_steps;
    EXPECT_FALSE(run.rt->exists<VOKo_dialog_close>()) << grow_steps;
    EXPECT_FALSE(run.host.ended()) << grow_steps;
    run.steps(5);
    EXPECT_EQ(run.rt->current_room().name, "main");
  }
  run.key(key_back);
  EXPECT_TRUE(run.host.ended());
}

// While the panel is open, taps on what it covers reach nothing: a name field opens no
// keyboard, the language switch switches nothing, the heart does not turn red, the icon opens
// no second panel. Once it is closed they act again.
TEST_F(AboutPanel, TapsUnderTheOpenPanelReachNothing) {
  tap(icon());
  run.steps(12);
  const double language = run.g().language;
  tap(his_field);
  EXPECT_FALSE(run.rt->exists<o_keyboard>());
  tap(middle<o_language_button>());
  EXPECT_EQ(run.g().language, language);
  run.host.press(heart_middle.x, heart_middle.y);
  run.rt->step();
  bool any_clicked = false;
  run.rt->each<VOKo_common_button>([&](VOKo_common_button& b) { any_clicked |= b.clicked == 1; });
  EXPECT_FALSE(any_clicked);
  run.host.release(heart_middle.x, heart_middle.y);
  run.rt->step();
  tap(icon());
  EXPECT_EQ(run.rt->count<VOKo_dialog_window>(), 1);
  tap(middle<VOKo_dialog_close>());
  tap(his_field);
  EXPECT_TRUE(run.rt->exists<o_keyboard>());
}

// The links open the privacy policy and the shipped licences, each only for a press that
// began on it and was released on it.
TEST_F(AboutPanel, TheLinksOpenThePrivacyPolicyAndTheLicences) {
  tap(icon());
  run.steps(12);
  tap(middle<o_privacy_link>());
  tap(middle<o_licences_link>());
  EXPECT_THAT(run.host.opened_urls,
              ::testing::ElementsAre(build::privacy_policy_url, build::licences_url));
  // A press on one link that slides off to the other opens nothing.
  const Point privacy = middle<o_privacy_link>();
  const Point licences = middle<o_licences_link>();
  run.host.press(privacy.x, privacy.y);
  run.rt->step();
  run.host.move(licences.x, licences.y);
  run.rt->step();
  run.host.release(licences.x, licences.y);
  run.rt->step();
  EXPECT_EQ(run.host.opened_urls.size(), 2u);
  EXPECT_TRUE(run.rt->exists<VOKo_dialog_window>()) << "a link leaves the panel open";
}

// With the keyboard open the icon takes no press, so its release opens nothing.
TEST_F(AboutPanel, TheIconOpensNothingWhileTheKeyboardIsOpen) {
  tap(his_field);
  ASSERT_TRUE(run.rt->exists<o_keyboard>());
  tap(icon());
  EXPECT_FALSE(run.rt->exists<VOKo_dialog_window>());
}

}  // namespace
}  // namespace heartfill::testing
