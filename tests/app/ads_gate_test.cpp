// The mobile ads gate over the headless host: start-up, the advert face, the adverts standing
// before a calculation, the cool-down, failed loads, foreign events, and the banner with the
// bottom bar above it. Adverts are opened and closed by taps, as a user would.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ads_world.hpp"
#include "build_settings.hpp"
#include "recording_ads.hpp"
#include "shell/bar_button.hpp"
#include "ui/k_button.hpp"
#include "ui/letter.hpp"
#include "ui/text_field_his.hpp"

namespace heartfill::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Frames at which the test network's loads end, counted from start-up (frame 0 is the first
// step): the banner's 30th step, the interstitial's 90th, the rewarded video's 120th.
constexpr std::uint64_t banner_frame = 29;
constexpr std::uint64_t interstitial_frame = 89;
constexpr std::uint64_t rewarded_frame = 119;

std::vector<double> bar_ys(Runtime& rt) {
  std::vector<double> ys;
  rt.each<BarButton>([&](BarButton& b) { ys.push_back(b.y); });
  return ys;
}

// --- start-up and the ads timer -------------------------------------------------------------

TEST(AdsStartUp, AndroidAndOtherSystemsTakeTheAndroidIdentifiers) {
  RecordingAds fake;
  AdsWorld w("ads-startup-android", AdsMode::none, {800, 1280}, &fake);
  EXPECT_EQ(w.host.log_lines.at(1), "ANDROID IDS  ");
  const AdUnits& u = w.init().ad_units;
  EXPECT_EQ(u.GMAI, build::ads_android_interstitial);
  EXPECT_EQ(u.GMAB, build::ads_android_banner);
  EXPECT_EQ(u.GMAR, build::ads_android_rewarded);
  EXPECT_EQ(u.GMAID, build::ads_android_app_id);
  // In this order: initialise, the banner with code 6, a rewarded video, an interstitial.
  EXPECT_THAT(fake.calls, ElementsAre(std::string("initialise ") + u.GMAI + " " + u.GMAID,
                                      std::string("add_banner ") + u.GMAB + " 6",
                                      std::string("load_rewarded ") + u.GMAR, "load_interstitial"));
}

TEST(AdsStartUp, IosTakesItsOwnIdentifiers) {
  RecordingAds fake;
  HeadlessHost host(app_temp_dir("ads-ios"));
  host.os = OsType::ios;
  host.ads_fake = &fake;
  Runtime rt(host, load_sprites(HEARTFILL_ASSETS), make_rooms(), make_app_state());
  rt.start();
  EXPECT_THAT(host.log_lines, Contains("IOS IDS  "));
  EXPECT_THAT(host.log_lines, ::testing::Not(Contains("ANDROID IDS  ")));
  const AdUnits& u = rt.first<VOKo_init>()->ad_units;
  EXPECT_EQ(u.GMAI, build::ads_ios_interstitial);
  EXPECT_EQ(u.GMAB, build::ads_ios_banner);
  EXPECT_EQ(u.GMAR, build::ads_ios_rewarded);
  EXPECT_EQ(u.GMAID, build::ads_ios_app_id);
  EXPECT_NE(u.GMAI, build::ads_android_interstitial);
}

TEST(AdsStartUp, IdentifiersKeepTheNetworksForms) {
  for (OsType os : {OsType::android, OsType::ios}) {
    const AdUnits u = ad_units_for(os);
    for (const std::string& unit : {u.GMAI, u.GMAB, u.GMAR}) {
      EXPECT_NE(unit.find('/'), std::string::npos) << unit;
      EXPECT_EQ(unit.find('~'), std::string::npos) << unit;
    }
    EXPECT_NE(u.GMAID.find('~'), std::string::npos) << u.GMAID;
  }
}

TEST(AdsTimer, RunsOutInTheFirstStepThenEvery2700) {
  AdsWorld w("ads-timer", AdsMode::none);
  EXPECT_EQ(w.ads_timer(), 1);
  w.steps(1);
  EXPECT_EQ(w.g().rewarded_displayed, 0);
  EXPECT_EQ(w.ads_timer(), 2700);
  w.steps(2699);
  EXPECT_EQ(w.ads_timer(), 1);
  w.steps(1);
  EXPECT_EQ(w.ads_timer(), 2700);
  EXPECT_EQ(w.g().rewarded_displayed, 0);
}

// --- the advert face and the adverts before a calculation ----------------------------------

TEST(AdsGate, AdvertFaceOnlyWhileReadyAndAnAdvertIsReady) {
  AdsWorld w("ads-face", AdsMode::test);
  ASSERT_TRUE(w.reach_main());
  // Idle: no face of the start, whatever the adverts.
  EXPECT_TRUE(w.heart()->face_is("sprite7"));
  w.enter_names("ROMEO", "JULIET");
  ASSERT_LT(w.rt->frame(), interstitial_frame) << "the names must be in before any advert";
  EXPECT_EQ(w.heart()->ready, 1);
  EXPECT_EQ(w.g().rewarded_ready, 0);
  EXPECT_TRUE(w.heart()->face_is("s_start_empty"));
  w.steps_to(interstitial_frame + 1);
  EXPECT_EQ(w.g().rewarded_ready, 1);
  EXPECT_TRUE(w.heart()->face_is("s_start_movie"));
  // A tap on a name field takes the heart back to idle, advert or not.
  w.tap(his_field);
  EXPECT_TRUE(w.heart()->face_is("sprite7"));
}

TEST(AdsGate, RewardedVideoIsPreferredAndItsCalculationCountsUpOnceClosed) {
  AdsWorld w("ads-rewarded", AdsMode::test);
  w.names_then_tap_at(rewarded_frame + 1);
  EXPECT_EQ(w.host.test_ads().showing(), "rewarded");
  // The advert stands before the calculation: nothing counts while it plays.
  w.steps(100);
  EXPECT_EQ(w.heart()->calculating, 0);
  EXPECT_EQ(w.heart()->ready, 1);
  // The rest of the video (300 steps from the show, which came with the tap's release).
  w.steps(TestAdNetwork::video_length - 100);
  EXPECT_THAT(w.gate_lines(), Contains("<!><!><!> HAS BEEN WATCHED !!! GRANT REWARD  "));
  // Watched: the reward and the cool-down are in, but the heart waits for the video to close,
  // however long it stays open.
  EXPECT_EQ(w.g().rewarded_displayed, 1);
  EXPECT_EQ(w.ads_timer(), ads_gate::cool_down);
  w.steps(200);
  EXPECT_EQ(w.heart()->calculating, 0);
  EXPECT_EQ(w.heart()->curr_val, 0);
  EXPECT_EQ(w.host.test_ads().showing(), "rewarded");
  // Closed: the count-up begins where it is seen; the close loads the next rewarded video.
  w.tap_close();
  EXPECT_EQ(w.host.test_ads().showing(), "");
  EXPECT_EQ(w.heart()->calculating, 1);
  EXPECT_EQ(w.heart()->max_val, 56);
  w.steps(1);
  EXPECT_GT(w.heart()->curr_val, 0);
  EXPECT_LT(w.heart()->curr_val, 56);
  EXPECT_EQ(w.host.test_ads().rewarded_status(), "Loading");
  w.steps(100);
  EXPECT_EQ(w.heart()->created, 1);
  EXPECT_EQ(w.heart()->max_val, 56);
  // Every line the gate printed on the way, in order, as the debug print writes them.
  EXPECT_THAT(
      w.gate_lines(),
      ElementsAre("<!><!><!> Banner załadowany  ", "<!><!><!> Banner załadowany OK  ",
                  "<!><!><!> debug  0  800  800  1280  125  1280  800  1280  800  ",
                  "<!><!><!> interstitial loaded  ", "<!><!><!> Rewarded loaded  ",
                  "<!><!><!> Rewarded add is opened  ", "<!><!><!> Rewarded add is started  ",
                  "<!><!><!> HAS BEEN WATCHED !!! GRANT REWARD  ",
                  "<!><!><!> Rewarded add is closed (regardles of watched/skipped)  "));
}

TEST(AdsGate, InterstitialClosedStartsTheCalculationAndTheCoolDown) {
  AdsWorld w("ads-interstitial", AdsMode::test);
  // Only the interstitial is ready between its load and the rewarded video's.
  w.names_then_tap_at(interstitial_frame + 1);
  ASSERT_EQ(w.host.test_ads().showing(), "interstitial");
  w.steps(200);
  EXPECT_EQ(w.heart()->calculating, 0);
  // Taps beside the close button go to the advert, never to the app under it.
  w.tap(his_field);
  EXPECT_EQ(w.heart()->ready, 1);
  EXPECT_EQ(w.host.test_ads().showing(), "interstitial");
  w.tap_close();
  EXPECT_EQ(w.heart()->calculating, 1);
  EXPECT_EQ(w.g().rewarded_displayed, 1);
  // The close and its event came in the tap's release step.
  EXPECT_EQ(w.ads_timer(), ads_gate::cool_down);
  EXPECT_EQ(w.host.test_ads().interstitial_status(), "Loading");
  EXPECT_THAT(w.gate_lines(), Contains("<!><!><!> Wczytujemy nowy interstitial  "));

  // In the cool-down the heart takes the plain face and a tap calculates at once.
  w.steps(100);
  ASSERT_EQ(w.heart()->created, 1);
  w.enter_names("ROMEO", "JULIET");
  EXPECT_EQ(w.g().rewarded_ready, 1);
  EXPECT_TRUE(w.heart()->face_is("s_start_empty"));
  w.tap_heart();
  EXPECT_EQ(w.heart()->calculating, 1);
  EXPECT_EQ(w.host.test_ads().showing(), "");
}

TEST(AdsGate, RewardedClosedUnwatchedStartsNothingAndLoadsTheNext) {
  AdsWorld w("ads-unwatched", AdsMode::test);
  w.names_then_tap_at(rewarded_frame + 1);
  ASSERT_EQ(w.host.test_ads().showing(), "rewarded");
  w.steps(50);
  w.tap_close();
  w.steps(1);
  EXPECT_EQ(w.heart()->calculating, 0);
  EXPECT_EQ(w.heart()->ready, 1);
  EXPECT_EQ(w.g().rewarded_displayed, 0);
  EXPECT_EQ(w.host.test_ads().rewarded_status(), "Loading");
  EXPECT_THAT(w.gate_lines(),
              ::testing::Not(Contains("<!><!><!> HAS BEEN WATCHED !!! GRANT REWARD  ")));
  EXPECT_THAT(w.gate_lines(),
              Contains("<!><!><!> Rewarded add is closed (regardles of watched/skipped)  "));
  // The interstitial is still ready: the advert face stays and a tap shows that one.
  EXPECT_TRUE(w.heart()->face_is("s_start_movie"));
  w.tap_heart();
  EXPECT_EQ(w.host.test_ads().showing(), "interstitial");
}

TEST(AdsGate, BackKeyClosesTheAdvertAndNeverReachesTheApp) {
  AdsWorld w("ads-back", AdsMode::test);
  w.names_then_tap_at(interstitial_frame + 1);
  ASSERT_EQ(w.host.test_ads().showing(), "interstitial");
  w.host.key(key_back);
  w.steps(1);
  EXPECT_FALSE(w.rt->ended());
  EXPECT_EQ(w.host.test_ads().showing(), "");
  w.steps(1);
  EXPECT_EQ(w.heart()->calculating, 1);
}

// --- events that start nothing, or only the cool-down ---------------------------------------

TEST(AdsGate, CompletionWhileTheHeartIsNotReadyStartsTheCoolDownOnly) {
  AdsWorld w("ads-not-ready", AdsMode::none);
  ASSERT_TRUE(w.reach_main());
  w.steps(10);
  w.post(AdsWorld::event(ads::interstitial_closed));
  w.steps(1);
  EXPECT_EQ(w.g().rewarded_displayed, 1);
  EXPECT_EQ(w.ads_timer(), ads_gate::cool_down);
  EXPECT_EQ(w.heart()->calculating, 0);
  EXPECT_TRUE(w.heart()->face_is("sprite7"));
}

TEST(AdsGate, CompletionNobodyAskedForStartsNoCalculation) {
  // The heart is ready with its plain face; a watched event with no advert shown (a repeat, a
  // stray) begins the cool-down but calculates nothing.
  AdsWorld w("ads-stray", AdsMode::none);
  ASSERT_TRUE(w.reach_main());
  w.enter_names("ROMEO", "JULIET");
  ASSERT_EQ(w.heart()->ready, 1);
  for (const char* type : {ads::rewarded_watched, ads::interstitial_closed}) {
    w.post(AdsWorld::event(type));
    w.steps(1);
    EXPECT_EQ(w.heart()->calculating, 0) << type;
    EXPECT_EQ(w.heart()->ready, 1) << type;
    EXPECT_EQ(w.g().rewarded_displayed, 1) << type;
  }
}

TEST(AdsGate, ARepeatedCompletionNeverStartsASecondCalculation) {
  AdsWorld w("ads-repeat", AdsMode::test);
  w.names_then_tap_at(interstitial_frame + 1);
  w.tap_close();
  ASSERT_EQ(w.heart()->calculating, 1);
  w.steps(100);
  ASSERT_EQ(w.heart()->created, 1);
  // New names, a ready heart in the cool-down; the same close comes again.
  w.enter_names("ADAM", "EVE");
  ASSERT_EQ(w.heart()->ready, 1);
  w.post(AdsWorld::event(ads::interstitial_closed));
  w.steps(1);
  EXPECT_EQ(w.heart()->calculating, 0);
  EXPECT_EQ(w.heart()->ready, 1);
}

TEST(AdsGate, ASecondCompletionRestartsTheFullCoolDown) {
  AdsWorld w("ads-second", AdsMode::none);
  w.steps(10);
  w.post(AdsWorld::event(ads::rewarded_watched));
  w.steps(1);
  const std::uint64_t first = w.rt->frame() - 1;
  w.steps(500);
  w.post(AdsWorld::event(ads::interstitial_closed));
  w.steps(1);
  const std::uint64_t second = w.rt->frame() - 1;
  ASSERT_EQ(second, first + 501);
  w.steps_to(first + ads_gate::cool_down);
  EXPECT_EQ(w.g().rewarded_displayed, 1);
  w.steps_to(second + ads_gate::cool_down);  // the step before the cool-down ends
  EXPECT_EQ(w.g().rewarded_displayed, 1);
  w.steps(1);
  EXPECT_EQ(w.g().rewarded_displayed, 0);
  EXPECT_EQ(w.ads_timer(), ads_gate::period);
}

struct ForeignCase {
  const char* name;
  AsyncRecord record;
};

void PrintTo(const ForeignCase& c, std::ostream* os) {
  *os << c.name;
}

class ForeignEvents : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignEvents, ChangeNothing) {
  RecordingAds fake;
  fake.interstitial = "Ready";
  AdsWorld w("ads-foreign", AdsMode::none, {800, 1280}, &fake);
  ASSERT_TRUE(w.reach_main());
  w.enter_names("ROMEO", "JULIET");
  const auto lines = w.host.log_lines.size();
  const auto calls = fake.calls.size();
  const int timer = w.ads_timer();
  w.post(GetParam().record);
  w.steps(1);
  EXPECT_EQ(w.host.log_lines.size(), lines);
  EXPECT_EQ(fake.calls.size(), calls);
  EXPECT_EQ(w.ads_timer(), timer - 1);
  EXPECT_EQ(w.g().rewarded_displayed, 0);
  EXPECT_EQ(w.heart()->ready, 1);
  EXPECT_EQ(w.heart()->calculating, 0);
  EXPECT_EQ(bar_ys(*w.rt), std::vector<double>(5, w.g().bDownY - 80));
}

AsyncRecord foreign(double id, const char* type) {
  AsyncRecord r;
  r.set("id", id).set("type", type);
  return r;
}
AsyncRecord foreign_banner() {
  AsyncRecord r = foreign(42, ads::banner_load);
  r.set("loaded", 1.0).set("width", 320.0).set("height", 50.0);
  return r;
}
AsyncRecord without_id() {
  AsyncRecord r;
  r.set("type", ads::rewarded_watched);
  return r;
}
AsyncRecord id_as_text() {
  AsyncRecord r;
  r.set("id", "9817").set("type", ads::interstitial_closed);
  return r;
}

INSTANTIATE_TEST_SUITE_P(
    Records, ForeignEvents,
    ::testing::Values(ForeignCase{"ClosedWithAnotherId", foreign(9816, ads::interstitial_closed)},
                      ForeignCase{"WatchedWithAnotherId", foreign(0, ads::rewarded_watched)},
                      ForeignCase{"BannerWithAnotherId", foreign_banner()},
                      ForeignCase{"UnknownType", foreign(ads::event_id, "rewardedvideo_clicked")},
                      ForeignCase{"EmptyType", foreign(ads::event_id, "")},
                      ForeignCase{"TypeInOtherCase", foreign(ads::event_id, "INTERSTITIAL_CLOSED")},
                      ForeignCase{"NoId", without_id()}, ForeignCase{"IdAsText", id_as_text()}),
    [](const auto& info) { return std::string(info.param.name); });

// --- failed loads and no network -------------------------------------------------------------

TEST(AdsGate, FailedLoadsLeaveEachKindUnavailableAndTapsCalculateAtOnce) {
  AdsWorld w("ads-fail", AdsMode::fail);
  ASSERT_TRUE(w.reach_main());
  w.steps_to(rewarded_frame + 1);
  EXPECT_THAT(w.gate_lines(), ElementsAre("<!><!><!> Banner załadowany  ",
                                          "<!><!><!> Banner ERROR cos poszlo nie tak   3  ",
                                          "<!><!><!> Rewarded ERROR ->   3  "));
  EXPECT_EQ(w.host.test_ads().placed_banner(), std::nullopt);
  EXPECT_EQ(bar_ys(*w.rt), std::vector<double>(5, w.g().bDownY - 80));
  // Nothing asks again: long after, neither kind is ready.
  w.steps(3000);
  EXPECT_EQ(w.host.test_ads().interstitial_status(), "Failed");
  EXPECT_EQ(w.host.test_ads().rewarded_status(), "Failed");
  EXPECT_EQ(w.gate_lines().size(), 3u);
  w.enter_names("ROMEO", "JULIET");
  EXPECT_EQ(w.g().rewarded_ready, 0);
  EXPECT_TRUE(w.heart()->face_is("s_start_empty"));
  w.tap_heart();
  EXPECT_EQ(w.heart()->calculating, 1);
}

TEST(AdsGate, WithoutANetworkNothingLoadsAndTapsCalculateAtOnce) {
  AdsWorld w("ads-none", AdsMode::none);
  ASSERT_TRUE(w.reach_main());
  w.steps(600);
  EXPECT_THAT(w.gate_lines(), IsEmpty());
  EXPECT_EQ(w.host.test_ads().interstitial_status(), "Loading");
  EXPECT_EQ(w.host.test_ads().rewarded_status(), "Loading");
  EXPECT_EQ(bar_ys(*w.rt), std::vector<double>(5, w.g().bDownY - 80));
  w.enter_names("ROMEO", "JULIET");
  EXPECT_TRUE(w.heart()->face_is("s_start_empty"));
  w.tap_heart();
  EXPECT_EQ(w.heart()->calculating, 1);
}

TEST(AdsGate, AdvertFaceTapWhenNothingIsReadyAnyMoreDoesNothing) {
  RecordingAds fake;
  fake.rewarded = "Ready";
  AdsWorld w("ads-gone", AdsMode::none, {800, 1280}, &fake);
  ASSERT_TRUE(w.reach_main());
  w.enter_names("ROMEO", "JULIET");
  ASSERT_TRUE(w.heart()->face_is("s_start_movie"));
  // Gone between the poll of the press's step and the release.
  const o_center_heart& h = *w.heart();
  w.host.press(h.x + 20, h.y);
  w.steps(1);
  fake.rewarded = "Expired";
  w.host.release(h.x + 20, h.y);
  w.steps(1);
  EXPECT_EQ(fake.count("show_rewarded"), 0);
  EXPECT_EQ(fake.count("show_interstitial"), 0);
  EXPECT_EQ(w.heart()->calculating, 0);
  EXPECT_TRUE(w.heart()->face_is("s_start_empty"));
}

// --- the banner and the bottom bar ----------------------------------------------------------

TEST(AdsBanner, TestBannerLoadsAfter30StepsAndStandsOnTheBottomEdge) {
  AdsWorld w("ads-banner", AdsMode::test);
  w.steps_to(banner_frame);
  EXPECT_EQ(w.host.test_ads().placed_banner(), std::nullopt);
  w.steps(1);
  // The display's whole width, 800 * 50 / 320 = 125 pixels high (within 50 dp of 800 / 360
  // pixels and 15 % of 1280), on the bottom edge.
  const auto b = w.host.test_ads().placed_banner();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->w, 800);
  EXPECT_EQ(b->h, 125);
  EXPECT_EQ(b->x, 0);
  EXPECT_EQ(b->y, 1280 - 125);
  EXPECT_EQ(w.g().banner_height, 125);
  EXPECT_THAT(w.gate_lines(),
              ElementsAre("<!><!><!> Banner załadowany  ", "<!><!><!> Banner załadowany OK  ",
                          "<!><!><!> debug  0  800  800  1280  125  1280  800  1280  800  "));
}

TEST(AdsBanner, ButtonsCreatedAfterTheBannerStandAboveIt) {
  RecordingAds fake;
  AdsWorld w("ads-banner-late", AdsMode::none, {800, 1280}, &fake);
  AsyncRecord loaded = AdsWorld::event(ads::banner_load);
  loaded.set("loaded", 1.0).set("width", 320.0).set("height", 100.0);
  // Still in the start-up room: no bottom-bar button exists.
  ASSERT_EQ(w.rt->room_index(), 0);
  w.post(loaded);
  w.steps(1);
  ASSERT_EQ(w.rt->room_index(), 0);
  EXPECT_EQ(fake.count("move_banner"), 1);
  ASSERT_TRUE(fake.banner_at);
  EXPECT_EQ(fake.banner_at->first, 240);
  EXPECT_EQ(fake.banner_at->second, 1180);
  // The bar of the main room, made after the banner, stands above it from its first step, and
  // again after the room restarts.
  ASSERT_TRUE(w.reach_main());
  EXPECT_EQ(bar_ys(*w.rt), std::vector<double>(5, w.g().bDownY - 180));
  w.rt->restart_room();
  w.steps(1);
  EXPECT_EQ(bar_ys(*w.rt), std::vector<double>(5, w.g().bDownY - 180));
}

struct BadBannerCase {
  const char* name;
  AsyncRecord record;
  const char* why =
      "<!><!><!> ads: the loaded banner's size is not a size on this display; it is "
      "not placed  ";
};

AsyncRecord banner(AsyncRecord::Value width, AsyncRecord::Value height) {
  AsyncRecord r = AdsWorld::event(ads::banner_load);
  r.set("loaded", 1.0);
  std::visit([&](auto v) { r.set("width", v); }, width);
  std::visit([&](auto v) { r.set("height", v); }, height);
  return r;
}

void PrintTo(const BadBannerCase& c, std::ostream* os) {
  *os << c.name;
}

class BadBannerSize : public ::testing::TestWithParam<BadBannerCase> {};

TEST_P(BadBannerSize, PlacesNothingAndKeepsTheBar) {
  RecordingAds fake;
  AdsWorld w("ads-bad-banner", AdsMode::none, {800, 1280}, &fake);
  ASSERT_TRUE(w.reach_main());
  w.post(GetParam().record);
  w.steps(1);
  EXPECT_EQ(fake.count("move_banner"), 0);
  EXPECT_FALSE(w.g().banner_height_set);
  EXPECT_EQ(bar_ys(*w.rt), std::vector<double>(5, w.g().bDownY - 80));
  EXPECT_THAT(w.host.log_lines, Contains(GetParam().why));
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, BadBannerSize,
    ::testing::Values(BadBannerCase{"NegativeHeight", banner(320.0, -50.0)},
                      BadBannerCase{"HeightNotANumber", banner(320.0, std::nan(""))},
                      BadBannerCase{"HeightAsText", banner(320.0, std::string("50"))},
                      BadBannerCase{"TallerThanTheDisplay", banner(320.0, 1281.0)},
                      BadBannerCase{"WiderThanTheDisplay", banner(801.0, 50.0)},
                      BadBannerCase{"NoSize", AdsWorld::event(ads::banner_load).set("loaded", 1.0)},
                      // 321 of the display's 1280 pixels: more than a quarter.
                      BadBannerCase{"CoversMoreThanAQuarter", banner(800.0, 321.0),
                                    "<!><!><!> ads: the loaded banner would cover more than a "
                                    "quarter of the screen; it is not placed  "}),
    [](const auto& info) { return std::string(info.param.name); });

struct RaiseCase {
  const char* name;
  Size display;
  double raise;  // layout units for a banner 100 display pixels high
};

void PrintTo(const RaiseCase& c, std::ostream* os) {
  *os << c.name;
}

class BarOverBanner : public ::testing::TestWithParam<RaiseCase> {};

TEST_P(BarOverBanner, RaisedByTheBannersHeightInLayoutUnits) {
  const RaiseCase& c = GetParam();
  RecordingAds fake;
  AdsWorld w("ads-raise", AdsMode::none, c.display, &fake);
  ASSERT_TRUE(w.reach_main());
  AsyncRecord loaded = AdsWorld::event(ads::banner_load);
  loaded.set("loaded", 1.0).set("width", 0.9 * c.display.w).set("height", 100.0);
  w.post(loaded);
  // The gate places the banner in the async phase; the bar places itself in the next step.
  w.steps(2);
  // Kept as reported, in display pixels.
  EXPECT_EQ(w.g().banner_height, 100);
  for (double y : bar_ys(*w.rt)) EXPECT_NEAR(y, w.g().bDownY - 80 - c.raise, 0.01);
  // The bar's lower edge (its art is 110 high about its centre) stays as far above the
  // banner's top edge as it stood above the display's bottom edge before: 25 units.
  double x = 0, bottom = 0, top = 0;
  w.rt->window_to_layout(0, c.display.h, x, bottom);
  w.rt->window_to_layout(0, c.display.h - 100, x, top);
  for (double y : bar_ys(*w.rt)) EXPECT_NEAR(top - (y + 55), bottom - w.g().bDownY + 25, 0.01);
}

// The fitted views and how the display shows them: 800 x 1333 drawn 0.6 display pixels a unit
// on 480 x 800; 800 x 1778 at 3200 / 1778 on 1440 x 3200; 800 x 1280 at one on 800 x 1280.
INSTANTIATE_TEST_SUITE_P(Displays, BarOverBanner,
                         ::testing::Values(RaiseCase{"Small480x800", {480, 800}, 100 / 0.6},
                                           RaiseCase{
                                               "Tall1440x3200", {1440, 3200}, 100 * 1778.0 / 3200},
                                           RaiseCase{"Layout800x1280", {800, 1280}, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

// A banner placed while a key is held: the keys wait for the release, so the tap types the key
// it was pressed on, and they rise clear of the raised bar in the step after it. At 1366 x 768
// (a view 2276 x 1280, 0.6 display pixels a unit) a 115-pixel banner raises the bar 192 units,
// into the lowest key rows.
TEST(AdsBanner, KeysHeldWhenTheBannerComesStayUnderTheFingerAndRiseOnRelease) {
  RecordingAds fake;
  AdsWorld w("ads-banner-held-key", AdsMode::none, {1366, 768}, &fake);
  ASSERT_TRUE(w.reach_main());
  w.tap(his_field);
  const o_letter* z = nullptr;
  w.rt->each<o_letter>([&](o_letter& k) {
    if (k.myLetter == 'Z' - 'A') z = &k;
  });
  ASSERT_NE(z, nullptr) << "no keyboard is open";
  const double z_y = z->y;
  std::string why;
  const auto at = make_script_hooks(*w.rt).type_points("Z", why);
  ASSERT_TRUE(at) << why;
  double wx = 0, wy = 0;
  w.rt->layout_to_window(at->front().first, at->front().second, wx, wy);
  w.host.press(wx, wy);
  w.steps(1);

  AsyncRecord loaded = AdsWorld::event(ads::banner_load);
  loaded.set("loaded", 1.0).set("width", 1366.0).set("height", 115.0);
  w.post(loaded);
  w.steps(3);
  ASSERT_TRUE(w.g().bar_top) << "the bar did not rise over the banner";
  EXPECT_EQ(z->y, z_y) << "a key moved under the finger";

  w.host.release(wx, wy);
  w.steps(1);
  ASSERT_NE(w.rt->first<o_text_field_his>(), nullptr);
  EXPECT_EQ(w.rt->first<o_text_field_his>()->myTXT, "Z");
  EXPECT_LT(z->y, z_y) << "the keys did not rise once the key was let go";
  w.rt->each<o_k_button>([&](o_k_button& k) {
    const SpriteInfo* art = w.rt->sprites().get(k.sprite_index);
    ASSERT_NE(art, nullptr);
    EXPECT_LE(k.y - art->yorigin + art->height, *w.g().bar_top);
  });
}

}  // namespace
}  // namespace heartfill::testing
