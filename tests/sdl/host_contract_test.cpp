// The modal-panel part of the Host contract, checked by the same tests on both hosts (the
// headless host and the off-screen SDL host): while a panel is open every tap and the back key
// go to it and never to the app, the app keeps stepping and drawing, and input from scripts
// takes the same path as the system's.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "platform/headless/headless_host.hpp"
#include "platform/script.hpp"
#include "platform/test_ads/test_ad_network.hpp"
#include "sdl_test_support.hpp"

namespace heartfill::test {
namespace {

constexpr const char* white_svg =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\" viewBox=\"0 0 10 10\">"
    "<rect width=\"10\" height=\"10\" fill=\"#FFFFFF\"/></svg>";

struct HeadlessSide {
  static constexpr const char* name = "Headless";
  HeadlessSide() : dir("contract"), host(dir.path()) { host.set_ads_mode(AdsMode::test); }
  explicit HeadlessSide(const AdNetworkMaker& ads) : dir("contract"), host(dir.path()) {
    host.set_ad_network(ads);
  }
  Host& get() { return host; }
  TestAdNetwork& network() { return host.test_ads(); }
  const std::vector<std::string>& log() const { return host.log_lines; }
  void attach(Runtime&) {}
  TempDir dir;
  HeadlessHost host;
};

struct OffscreenSdlSide {
  static constexpr const char* name = "OffscreenSdl";
  OffscreenSdlSide() : assets(Art{{"white.svg", white_svg}}), sdl(assets.str()) {}
  explicit OffscreenSdlSide(const AdNetworkMaker& ads)
      : assets(Art{{"white.svg", white_svg}}),
        sdl(assets.str(), true, std::nullopt, [&ads](SdlHostOptions& o) { o.ads = ads; }) {}
  Host& get() { return *sdl.host; }
  TestAdNetwork& network() { return test_ads(*sdl.host); }
  const std::vector<std::string>& log() const { return sdl.log; }
  void attach(Runtime& rt) { sdl.host->attach(rt); }
  TestAssets assets;
  OffscreenHost sdl;
};

// The app side: taps, keys and async events as Recorder keeps them, and its steps and draws.
class App : public Recorder {
 public:
  HF_KIND(o_contract_app, Recorder)
  void on_step() override { ++steps; }
  void on_draw(Canvas& canvas) override {
    ++draws;
    Recorder::on_draw(canvas);
  }
  std::vector<AsyncRecord> answers() const {
    std::vector<AsyncRecord> out;
    for (const auto& [kind, rec] : events)
      if (kind == AsyncKind::dialog) out.push_back(rec);
    return out;
  }
  int steps = 0;
  int draws = 0;
};

// A panel of another kind, as the ads will bring: it counts what reaches it and closes on its
// close button or on the back key, reporting which.
class CountingPanel : public ModalPanel {
 public:
  static constexpr Rect close_button{600, 100, 100, 100};
  std::string_view kind() const override { return "counting"; }
  void step(PanelContext&) override { ++steps; }
  void press(PanelContext&, double lx, double ly) override { presses.push_back({lx, ly}); }
  void release(PanelContext& ctx, double lx, double ly) override {
    if (lx >= close_button.x && lx < close_button.x + close_button.w && ly >= close_button.y &&
        ly < close_button.y + close_button.h)
      finish(ctx, "close");
  }
  void back(PanelContext& ctx) override { finish(ctx, "back"); }
  void draw(PanelContext&, std::vector<DrawCmd>& out) const override {
    ++draws;
    DrawCmd c;
    c.kind = DrawCmd::Kind::rect;
    c.x = close_button.x;
    c.y = close_button.y;
    c.x2 = close_button.x + close_button.w;
    c.y2 = close_button.y + close_button.h;
    c.colour = make_colour(0, 0, 255);
    out.push_back(c);
  }
  std::optional<LayoutPoint> button(PanelContext&, std::string_view name) const override {
    if (name != "close") return std::nullopt;
    return LayoutPoint{close_button.x + close_button.w / 2, close_button.y + close_button.h / 2};
  }

  int steps = 0;
  mutable int draws = 0;
  std::vector<LayoutPoint> presses;

 private:
  void finish(PanelContext& ctx, const std::string& how) {
    AsyncRecord r;
    r.set("id", 99).set("type", how);
    ctx.post(AsyncKind::ads, std::move(r));
    close();
  }
};

// A started runtime on the side's host whose one element, `app`, covers the whole layout, so
// every tap that reaches the app is seen.
template <class Side>
std::unique_ptr<Runtime> start_app(Side& side, App*& app) {
  SpriteTable sprites;
  sprites.add(SpriteInfo{"white", 10, 10, 0, 0, {"white.svg"}});
  RoomDef room{"test", 800, 1280, {}, {}};
  std::unique_ptr<Runtime> rt =
      std::make_unique<Runtime>(side.get(), std::move(sprites), std::vector<RoomDef>{room});
  side.attach(*rt);
  rt->start();
  app = &rt->create<App>(0, 0, 0);
  app->sprite_index = rt->sprite("white");
  app->image_xscale = 80;
  app->image_yscale = 128;
  return rt;
}

template <class Side>
class HostContract : public ::testing::Test {
 protected:
  HostContract() : rt(start_app(side, app)) { rt->step(); }

  Host& host() { return side.get(); }
  void inject_at(InputEvent::Type type, LayoutPoint p) {
    double wx, wy;
    rt->layout_to_window(p.x, p.y, wx, wy);
    host().inject({type, wx, wy, 0});
  }
  void tap(LayoutPoint p) {
    inject_at(InputEvent::Type::press, p);
    rt->step();
    inject_at(InputEvent::Type::release, p);
    rt->step();
  }
  void key(int code) {
    host().inject({InputEvent::Type::key, 0, 0, code});
    rt->step();
  }
  LayoutPoint question_button(const char* name) {
    auto p = host().panels().button(*rt, name);
    EXPECT_TRUE(p) << name;
    return p.value_or(LayoutPoint{});
  }
  int run_script(const std::string& text) {
    Script script;
    if (auto err = parse_script(text, script)) ADD_FAILURE() << err->message;
    std::ostringstream out, err;
    const int status = ScriptRunner(*rt, {}, out, err).run(script);
    script_errors = err.str();
    return status;
  }

  Side side;
  App* app = nullptr;  // set by start_app, so declared before rt
  std::unique_ptr<Runtime> rt;
  std::string script_errors;
};

struct HostNames {
  template <class T>
  static std::string GetName(int) {
    return T::name;
  }
};
using Hosts = ::testing::Types<HeadlessSide, OffscreenSdlSide>;
TYPED_TEST_SUITE(HostContract, Hosts, HostNames);

constexpr LayoutPoint beside_the_panel{400, 100};

TYPED_TEST(HostContract, WhileTheQuestionIsOpenNoTapReachesTheAppAndTheAppGoesOn) {
  this->tap(beside_the_panel);
  EXPECT_EQ(this->app->presses, 1);  // no question: the app gets the tap

  const int id = this->host().ask_question("Rate us?");
  EXPECT_EQ(this->host().panels().question_text(), "Rate us?");
  const int steps = this->app->steps;
  const int draws = this->app->draws;
  const LayoutPoint yes = this->question_button("yes");
  this->tap(beside_the_panel);
  this->tap({yes.x, yes.y - 200});  // on the panel's text, off its buttons
  EXPECT_EQ(this->app->presses, 1);
  EXPECT_EQ(this->app->releases, 1);
  EXPECT_EQ(this->host().panels().question_text(), "Rate us?");
  EXPECT_EQ(this->app->steps, steps + 4);
  EXPECT_EQ(this->app->draws, draws + 4);

  this->tap(yes);
  const auto got = this->app->answers();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].number("id"), id);
  EXPECT_EQ(got[0].number("status"), 1);
  EXPECT_FALSE(this->host().panels().question_text());
  EXPECT_EQ(this->app->presses, 1);

  this->tap(beside_the_panel);  // closed: the app has its taps back
  EXPECT_EQ(this->app->presses, 2);
}

TYPED_TEST(HostContract, ATapOnNoAnswersNo) {
  this->host().ask_question("Rate us?");
  this->tap(this->question_button("no"));
  const auto got = this->app->answers();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].number("status"), 0);
  EXPECT_EQ(this->app->presses, 0);
}

TYPED_TEST(HostContract, TheBackKeyAnswersNoAndNeverReachesTheAppOtherKeysDo) {
  const int id = this->host().ask_question("Rate us?");
  this->key(key_s);
  EXPECT_EQ(this->app->keys, std::vector<int>{key_s});
  this->key(key_back);
  this->rt->step();
  EXPECT_EQ(this->app->keys, std::vector<int>{key_s});
  const auto got = this->app->answers();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].number("id"), id);
  EXPECT_EQ(got[0].number("status"), 0);
  this->key(key_back);  // closed: the back key is the app's again
  EXPECT_EQ(this->app->keys, (std::vector<int>{key_s, key_back}));
}

TYPED_TEST(HostContract, APressBelongsToWhoeverGotIt) {
  // Pressed before the question opened: its release still reaches the app.
  this->inject_at(InputEvent::Type::press, beside_the_panel);
  this->rt->step();
  this->host().ask_question("Rate us?");
  this->inject_at(InputEvent::Type::release, beside_the_panel);
  this->rt->step();
  EXPECT_EQ(this->app->presses, 1);
  EXPECT_EQ(this->app->releases, 1);
  // Pressed on Yes while open, the question closed by the back key before the release: the
  // release goes to no one.
  const LayoutPoint yes = this->question_button("yes");
  this->inject_at(InputEvent::Type::press, yes);
  this->key(key_back);
  this->inject_at(InputEvent::Type::release, yes);
  this->rt->step();
  EXPECT_EQ(this->app->releases, 1);
  ASSERT_EQ(this->app->answers().size(), 1u);
  EXPECT_EQ(this->app->answers()[0].number("status"), 0);
}

TYPED_TEST(HostContract, ScriptInputTakesTheSamePathAsTheSystems) {
  this->host().ask_question("Rate us?");
  // A tap beside the panel and one where the app would take it: neither reaches the app.
  EXPECT_EQ(this->run_script("tap 400 100\ntap 100 1200\npress 50 50\nrelease 50 50\n"), 0);
  EXPECT_EQ(this->app->presses, 0);
  EXPECT_EQ(this->app->releases, 0);
  EXPECT_EQ(this->run_script("key back\nwait 1\n"), 0);
  EXPECT_TRUE(this->app->keys.empty());
  ASSERT_EQ(this->app->answers().size(), 1u);
  EXPECT_EQ(this->app->answers()[0].number("status"), 0);

  this->host().ask_question("Again?");
  EXPECT_EQ(this->run_script("answer yes\n"), 0) << this->script_errors;
  ASSERT_EQ(this->app->answers().size(), 2u);
  EXPECT_EQ(this->app->answers()[1].number("status"), 1);
  EXPECT_EQ(this->app->presses, 0);  // the answer's tap was the panel's

  EXPECT_EQ(this->run_script("answer no\n"), 1);
  EXPECT_NE(this->script_errors.find("no question is open"), std::string::npos);
  EXPECT_EQ(this->run_script("tap 400 100\n"), 0);
  EXPECT_EQ(this->app->presses, 1);
}

TYPED_TEST(HostContract, APanelOfAnotherKindPlugsInAndPanelsTakeTurns) {
  auto owned = std::make_unique<CountingPanel>();
  CountingPanel* panel = owned.get();
  this->host().panels().open(std::move(owned));
  this->host().ask_question("Rate us?");  // waits behind the shown panel
  EXPECT_EQ(this->host().panels().shown(), panel);
  EXPECT_EQ(this->host().panels().open_panels().size(), 2u);

  this->tap(beside_the_panel);
  ASSERT_EQ(panel->presses.size(), 1u);  // in layout units of the view
  EXPECT_NEAR(panel->presses[0].x, beside_the_panel.x, 1);
  EXPECT_NEAR(panel->presses[0].y, beside_the_panel.y, 1);
  EXPECT_EQ(panel->steps, 2);  // one a frame while shown
  EXPECT_EQ(panel->draws, 2);  // drawn by the host over every frame
  EXPECT_EQ(this->app->presses, 0);
  EXPECT_FALSE(this->host().panels().button(*this->rt, "yes"));  // the question is not shown

  const auto close = this->host().panels().button(*this->rt, "close");
  ASSERT_TRUE(close);
  this->tap(*close);
  ASSERT_EQ(this->app->events.size(), 1u);
  EXPECT_EQ(this->app->events[0].first, AsyncKind::ads);
  EXPECT_EQ(this->app->events[0].second.text("type"), "close");

  // Now the question is shown and takes the taps.
  this->tap(this->question_button("yes"));
  ASSERT_EQ(this->app->answers().size(), 1u);
  EXPECT_EQ(this->app->answers()[0].number("status"), 1);
  EXPECT_FALSE(this->host().panels().is_open());
  EXPECT_EQ(this->app->presses, 0);
}

TYPED_TEST(HostContract, AShownAdvertTakesEveryTapAndKeyAndClosesByItsButton) {
  TestAdNetwork& network = this->side.network();
  network.load_interstitial();
  for (int i = 0; i <= TestAdNetwork::interstitial_delay; ++i) this->rt->step();
  network.show_interstitial();
  this->rt->step();
  ASSERT_TRUE(this->host().panels().shown());
  EXPECT_EQ(this->host().panels().shown()->kind(), "interstitial");

  this->tap(beside_the_panel);
  this->key(key_s);
  EXPECT_EQ(this->app->presses, 0);
  EXPECT_TRUE(this->app->keys.empty());
  EXPECT_TRUE(network.panel_open());

  EXPECT_EQ(this->run_script("answer yes\n"), 1);  // no question is shown
  const auto close = this->host().panels().button(*this->rt, "close");
  ASSERT_TRUE(close);
  this->tap(*close);
  EXPECT_FALSE(network.panel_open());
  EXPECT_FALSE(this->host().panels().is_open());
  bool closed_event = false;
  for (const auto& [kind, rec] : this->app->events)
    closed_event |= kind == AsyncKind::ads && rec.text("type") == ads::interstitial_closed;
  EXPECT_TRUE(closed_event);
  this->tap(beside_the_panel);
  EXPECT_EQ(this->app->presses, 1);
}

// The placed banner is drawn by the host over the app: a tap on it is the banner's (the test
// network logs a click) and nothing of it reaches the app beneath, a press that began on it
// stays its own wherever it is released, and a press off it is the app's even when released
// on the banner.
TYPED_TEST(HostContract, ATapOnThePlacedBannerIsTheBannersAndNeverTheApps) {
  TestAdNetwork& network = this->side.network();
  network.add_banner("unit", ads::banner_code);
  for (int i = 0; i < TestAdNetwork::banner_delay; ++i) this->rt->step();
  const Size display = this->host().display_size();
  const Size size = anchored_banner_size(display);
  network.move_banner((display.w - size.w) / 2, display.h - size.h);
  const auto banner = network.placed_banner();
  ASSERT_TRUE(banner);
  const double bx = banner->x + banner->w / 2, by = banner->y + banner->h / 2;
  auto clicks = [&] {
    return std::count(this->side.log().begin(), this->side.log().end(),
                      "ads: the test banner was clicked; a test banner opens no page");
  };
  auto at = [&](InputEvent::Type type, double x, double y) {
    this->host().inject({type, x, y, 0});
    this->rt->step();
  };

  at(InputEvent::Type::press, bx, by);
  at(InputEvent::Type::release, bx, by);
  EXPECT_EQ(clicks(), 1);
  EXPECT_EQ(this->app->presses, 0);
  EXPECT_EQ(this->app->releases, 0);

  // Pressed on the banner, released above it: no click, and still nothing for the app.
  at(InputEvent::Type::press, bx, by);
  at(InputEvent::Type::release, bx, banner->y - 50);
  EXPECT_EQ(clicks(), 1);
  EXPECT_EQ(this->app->releases, 0);

  // Pressed above the banner, released on it: the app's tap.
  at(InputEvent::Type::press, bx, banner->y - 50);
  at(InputEvent::Type::release, bx, by);
  EXPECT_EQ(clicks(), 1);
  EXPECT_EQ(this->app->presses, 1);
  EXPECT_EQ(this->app->releases, 1);
}

// --- the ads seam: the ad network a host's options hand it -----------------------------------

// An ad network that notes what the host core asks of it. Once told to show, it opens a
// CountingPanel at the next frame's open_panels; each step posts one "probe" record.
class ProbeNetwork : public NoAdNetwork {
 public:
  explicit ProbeNetwork(AdNetworkServices s) : services(std::move(s)) {}
  void open_panels(ModalPanels& panels) override {
    if (!show_next) return;
    show_next = false;
    auto owned = std::make_unique<CountingPanel>();
    panel = owned.get();
    panels.open(std::move(owned));
  }
  void step() override {
    ++steps;
    AsyncRecord r;
    r.set("id", ads::event_id).set("type", "probe").set("step", steps);
    services.post(std::move(r));
  }
  std::string mode_name() const override { return "probe"; }

  AdNetworkServices services;
  bool show_next = false;
  CountingPanel* panel = nullptr;
  int steps = 0;
};

template <class Side>
class HostAdSeam : public ::testing::Test {
 protected:
  HostAdSeam()
      : side([this](const AdNetworkServices& services) {
          auto owned = std::make_unique<ProbeNetwork>(services);
          network = owned.get();
          return owned;
        }),
        rt(start_app(side, app)) {}
  std::vector<double> probes_seen() const {
    std::vector<double> out;
    for (const auto& [kind, rec] : app->events)
      if (kind == AsyncKind::ads && rec.text("type") == "probe") out.push_back(rec.number("step"));
    return out;
  }

  ProbeNetwork* network = nullptr;
  Side side;
  App* app = nullptr;  // set by start_app, so declared before rt
  std::unique_ptr<Runtime> rt;
};
TYPED_TEST_SUITE(HostAdSeam, Hosts, HostNames);

TYPED_TEST(HostAdSeam, TheNetworkFromTheOptionsRunsInTheFrameOrder) {
  Host& host = this->side.get();
  ASSERT_TRUE(this->network);
  EXPECT_EQ(host.ads().mode_name(), "probe");  // the app talks to the network it was handed
  EXPECT_EQ(this->network->services.display(), host.display_size());

  // One step a frame; what a step posts reaches the app in that same frame.
  this->rt->step();
  this->rt->step();
  EXPECT_EQ(this->network->steps, 2);
  EXPECT_EQ(this->probes_seen(), (std::vector<double>{1, 2}));

  // A panel the network opens at a frame's start takes that frame's input.
  this->network->show_next = true;
  double wx, wy;
  this->rt->layout_to_window(beside_the_panel.x, beside_the_panel.y, wx, wy);
  host.inject({InputEvent::Type::press, wx, wy, 0});
  this->rt->step();
  ASSERT_TRUE(this->network->panel);
  EXPECT_EQ(this->network->panel->presses.size(), 1u);
  EXPECT_EQ(this->network->panel->steps, 1);  // stepped after the input, in the same frame
  EXPECT_EQ(this->app->presses, 0);
}

TEST(HostAdSeam, AHostHandedNoNetworkRunsWithoutAdverts) {
  OffscreenHost sdl(HEARTFILL_ASSETS, true, std::nullopt,
                    [](SdlHostOptions& o) { o.ads = nullptr; });
  ASSERT_TRUE(sdl.host);
  Runtime rt(*sdl.host, SpriteTable{}, {RoomDef{"test", 800, 1280, {}, {}}});
  sdl.host->attach(rt);
  rt.start();
  AdsExtension& ads = sdl.host->ads();
  ads.add_banner("unit", ads::banner_code);
  ads.load_interstitial();
  ads.load_rewarded("unit");
  for (int i = 0; i < 200; ++i) rt.step();
  EXPECT_NE(ads.interstitial_status(), ads::ready);
  EXPECT_NE(ads.rewarded_status(), ads::ready);
  EXPECT_EQ(ads.placed_banner(), std::nullopt);
  ads.show_rewarded();
  rt.step();
  EXPECT_FALSE(sdl.host->panels().is_open());
}

// --- what each host shows -----------------------------------------------------------------

TEST(HostPanelPicture, TheSdlHostDrawsTheShownPanelOverTheApp) {
  OffscreenSdlSide side;
  SpriteTable sprites;
  sprites.add(SpriteInfo{"white", 10, 10, 0, 0, {"white.svg"}});
  Runtime rt(side.get(), std::move(sprites), {RoomDef{"test", 800, 1280, {}, {}}});
  side.attach(rt);
  rt.start();
  Element& e = rt.create<App>(0, 0, 0);
  e.sprite_index = rt.sprite("white");
  e.image_xscale = 80;
  e.image_yscale = 128;
  rt.step();
  SdlHost& host = *side.sdl.host;
  EXPECT_TRUE(near_rgb(host.pixels().value().at(50, 50), 255, 255, 255));
  host.panels().question_style.panel_colour = make_colour(0, 200, 0);
  host.ask_question("Rate us?");
  rt.step();
  const SurfacePixels during = host.pixels().value();
  EXPECT_TRUE(near_rgb(during.at(50, 50), 128, 128, 128, 4));  // dimmed
  EXPECT_TRUE(near_rgb(during.at(during.width / 2, during.height / 2 - 60), 0, 200, 0));
  ASSERT_TRUE(host.panels().answer_question(false, host.metrics()));
  EXPECT_FALSE(host.panels().answer_question(false, host.metrics()));  // none open any more
  rt.step();
  EXPECT_TRUE(near_rgb(host.pixels().value().at(50, 50), 255, 255, 255));
}

TEST(HostPanelPicture, TheHeadlessHostKeepsThePanelsCommandsAfterTheApps) {
  HeadlessSide side;
  Runtime rt(side.get(), SpriteTable{}, {RoomDef{"test", 800, 1280, {}, {}}});
  rt.start();
  rt.step();
  EXPECT_TRUE(side.host.last_frame().commands.empty());
  side.host.ask_question("Rate us?");
  rt.step();
  const auto& cmds = side.host.last_frame().commands;
  ASSERT_FALSE(cmds.empty());
  EXPECT_EQ(cmds.front().kind, DrawCmd::Kind::rect);  // the shade over the whole view
  EXPECT_EQ(cmds.front().x2 - cmds.front().x, 800);
}

}  // namespace
}  // namespace heartfill::test
