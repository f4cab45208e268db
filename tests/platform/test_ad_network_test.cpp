// The test ad network on its own: what each mode reports and when, the statuses, the rewarded
// video's count-down, the close button, and that nothing loads unasked.
#include "platform/test_ads/test_ad_network.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace heartfill {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A network with its reports kept, each as "type" or "type loaded width height errorcode".
struct Network {
  // The report callback captures this, so a Network must stay where it was built. The display size
  // is captured by value.
  explicit Network(AdsMode mode, Size display = {720, 1280})
      : net(
            mode, [this](AsyncRecord r) { reports.push_back(describe(r)); },
            [display] { return display; }) {}
  // Keys are appended in this fixed order and absent ones are skipped, so a failed banner reads
  // "banner_load loaded=0 errorcode=3". Each report's id is checked here as well, so every test
  // that gets a report covers it.
  static std::string describe(const AsyncRecord& r) {
    std::string s = r.text("type");
    for (const char* key : {"loaded", "width", "height", "errorcode"})
      if (r.has(key)) s += " " + std::string(key) + "=" + std::to_string(int(r.number(key)));
    EXPECT_EQ(r.number("id"), 9817) << s;
    return s;
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) net.step();
  }
  TestAdNetwork net;
  std::vector<std::string> reports;
};

// It starts above zero and has the proportions of the default display (800 * 1280 / 720 is about
// 1422), so button positions must be taken from the view's own origin.
const Rect view{0, -71, 800, 1422};

// All three loads are asked for at step 0 and count down side by side: the banner is due at step
// 30, the interstitial at 90, the rewarded video at 120. Each wait stops one step short first, to
// pin the exact step.
TEST(TestAdNetwork, TestModeLoadsEachKindAfterItsDelay) {
  Network n(AdsMode::test);
  n.net.add_banner("unit/2", 6);
  n.net.load_interstitial();
  n.net.load_rewarded("unit/3");
  EXPECT_EQ(n.net.interstitial_status(), "Loading");
  n.steps(29);
  EXPECT_THAT(n.reports, IsEmpty());
  n.steps(1);
  // An anchored banner: the display's width, 720 * 50 / 320 = 112.5 high, in whole pixels.
  EXPECT_THAT(n.reports, ElementsAre("banner_load loaded=1 width=720 height=113"));
  // Placed only once moved.
  EXPECT_EQ(n.net.placed_banner(), std::nullopt);
  // 1167 is 1280 - 113, which puts the banner's lower edge on the display's.
  n.net.move_banner(0, 1167);
  ASSERT_TRUE(n.net.placed_banner());
  EXPECT_EQ(n.net.placed_banner()->y, 1167);
  // Step 89, one short of the interstitial's 90.
  n.steps(59);
  EXPECT_NE(n.net.interstitial_status(), "Ready");
  n.steps(1);
  EXPECT_EQ(n.net.interstitial_status(), "Ready");
  EXPECT_NE(n.net.rewarded_status(), "Ready");
  n.steps(30);
  EXPECT_EQ(n.net.rewarded_status(), "Ready");
  EXPECT_THAT(n.reports, ElementsAre("banner_load loaded=1 width=720 height=113",
                                     "interstitial_loaded", "rewardedvideo_adloaded"));
}

// The anchored banner's rule on displays that meet each of its bounds (a dp is the shorter
// side / 360, never less than a pixel).
TEST(TestAdNetwork, TheBannerIsSizedAsAnAnchoredAdaptiveBanner) {
  struct Case {
    Size display;
    Size banner;
    const char* why;
  };
  // The landscape row: a dp is 768 / 360 = 2.13 pixels, so 1366 is about 640 dp, under the 728
  // limit, and the width stays. 1366 * 50 / 320 = 213 exceeds 15 % of 768, so the height is 115.
  // In the 3440 x 1440 row a dp is 4 pixels, so the width stops at 728 * 4 = 2912. In the last row
  // a dp is held at one pixel, and 15 % of 300 is 45, which the 50 dp minimum raises to 50.
  for (const Case& c : {
           Case{{720, 1280}, {720, 113}, "a phone: its width, 50 per 320 of it"},
           Case{{320, 480}, {320, 50}, "a dp of one pixel: 320 x 50"},
           Case{{1366, 768}, {1366, 115}, "landscape: 15 % of the height, not 213"},
           Case{{3440, 1440}, {2912, 216}, "728 dp wide at most, then 15 % of the height"},
           Case{{1920, 300}, {728, 50}, "too short for 50 dp in 15 %: 50 dp all the same"},
       }) {
    EXPECT_EQ(anchored_banner_size(c.display), c.banner) << c.why;
  }
}

TEST(TestAdNetwork, FailModeFailsEveryLoadAndTheInterstitialSilently) {
  Network n(AdsMode::fail);
  n.net.add_banner("unit/2", 6);
  n.net.load_interstitial();
  n.net.load_rewarded("unit/3");
  // Well past 120, the longest delay in test mode. The interstitial's failure shows only in its
  // status, never as a report.
  n.steps(200);
  EXPECT_THAT(n.reports, ElementsAre("banner_load loaded=0 errorcode=3",
                                     "rewardedvideo_loadfailed errorcode=3"));
  EXPECT_EQ(n.net.interstitial_status(), "Failed");
  EXPECT_EQ(n.net.rewarded_status(), "Failed");
  // Showing an ad that failed to load must open no panel.
  n.net.show_rewarded();
  n.net.show_interstitial();
  EXPECT_FALSE(n.net.panel_open());
}

TEST(TestAdNetwork, NoneModeNeverLoadsNorReports) {
  Network n(AdsMode::none);
  n.net.add_banner("unit/2", 6);
  n.net.load_interstitial();
  n.net.load_rewarded("unit/3");
  n.steps(5000);
  EXPECT_THAT(n.reports, IsEmpty());
  // The status stays at "Loading" however long the wait, so a caller cannot tell this mode from a
  // slow load.
  EXPECT_EQ(n.net.interstitial_status(), "Loading");
  EXPECT_EQ(n.net.rewarded_status(), "Loading");
}

TEST(TestAdNetwork, RewardedVideoCountsDownThenReportsWatchedOnceAndClosesWhenAsked) {
  Network n(AdsMode::test);
  n.net.load_rewarded("unit/3");
  n.steps(120);
  // Drops the load report, so the counts below start from the show.
  n.reports.clear();
  n.net.show_rewarded();
  EXPECT_EQ(n.net.showing(), "rewarded");
  // Showing uses up the loaded video.
  EXPECT_NE(n.net.rewarded_status(), "Ready");
  EXPECT_THAT(n.reports, ElementsAre("rewardedvideo_adopened", "rewardedvideo_videostarted"));
  // The video lasts 300 steps, so one is left and nothing new has been reported.
  n.steps(299);
  EXPECT_EQ(n.net.video_steps_left(), 1);
  EXPECT_EQ(n.reports.size(), 2u);
  n.steps(1);
  EXPECT_EQ(n.reports.back(), "rewardedvideo_watched");
  n.steps(100);  // still shown, watched reported once
  EXPECT_EQ(n.reports.size(), 3u);
  EXPECT_TRUE(n.net.panel_open());
  n.net.close();
  EXPECT_EQ(n.reports.back(), "rewardedvideo_adclosed");
  // A close loads nothing: the next video comes only when asked for.
  n.steps(500);
  EXPECT_EQ(n.net.rewarded_status(), "Not loaded");
  // Opened, started, watched and closed: the 500 steps after the close added nothing.
  EXPECT_EQ(n.reports.size(), 4u);
}

TEST(TestAdNetwork, RewardedVideoClosedEarlyIsNeverWatched) {
  Network n(AdsMode::test);
  n.net.load_rewarded("unit/3");
  n.steps(120);
  n.net.show_rewarded();
  // Half of the 300 steps. The 400 after the close would cover the rest if the count-down went on
  // without the panel.
  n.steps(150);
  n.net.close();
  n.steps(400);
  EXPECT_THAT(n.reports, ElementsAre("rewardedvideo_adloaded", "rewardedvideo_adopened",
                                     "rewardedvideo_videostarted", "rewardedvideo_adclosed"));
}

TEST(TestAdNetwork, CloseButtonActsOnAReleaseOverItWhenThePressBeganThere) {
  Network n(AdsMode::test);
  n.net.load_interstitial();
  n.steps(90);
  n.net.show_interstitial();
  // value() throws when no panel is open, which fails the test here.
  const Rect close = n.net.close_button(view).value();
  // Top right of the view.
  EXPECT_GT(close.x, view.x + view.w / 2);
  // A quarter of the view down from its top: -71 + 355.5 = 284.5.
  EXPECT_LT(close.y, view.y + view.h / 4);
  const double cx = close.x + close.w / 2, cy = close.y + close.h / 2;
  // The button lies wholly right of x = 400, so this point is in the view but off the button.
  n.net.press(400, 600, view);  // beside it
  n.net.release(cx, cy, view);
  EXPECT_TRUE(n.net.panel_open());
  n.net.press(cx, cy, view);  // on it, released beside it
  n.net.release(400, 600, view);
  EXPECT_TRUE(n.net.panel_open());
  n.net.press(cx, cy, view);
  n.net.release(cx, cy, view);
  EXPECT_FALSE(n.net.panel_open());
  EXPECT_EQ(n.reports.back(), "interstitial_closed");
  EXPECT_EQ(n.net.close_button(view), std::nullopt);
}

TEST(TestAdNetwork, ALoadWhileLoadingOrReadyChangesNothing) {
  Network n(AdsMode::test);
  n.net.load_interstitial();
  n.steps(80);
  n.net.load_interstitial();  // does not start the delay again
  // 80 + 10 makes 90 steps from the first load; a restarted delay would end only at step 170.
  n.steps(10);
  EXPECT_EQ(n.net.interstitial_status(), "Ready");
  n.net.load_interstitial();
  // Long enough for a second load to finish, so the single report shows that none began.
  n.steps(200);
  EXPECT_THAT(n.reports, ElementsAre("interstitial_loaded"));
}

TEST(TestAdNetwork, ModesByName) {
  EXPECT_EQ(parse_ads_mode("test"), AdsMode::test);
  EXPECT_EQ(parse_ads_mode("none"), AdsMode::none);
  EXPECT_EQ(parse_ads_mode("fail"), AdsMode::fail);
  // Names match by exact case, and an unknown or empty one gives no mode, not a default.
  EXPECT_EQ(parse_ads_mode("Test"), std::nullopt);
  EXPECT_EQ(parse_ads_mode(""), std::nullopt);
  for (AdsMode m : {AdsMode::test, AdsMode::none, AdsMode::fail})
    EXPECT_EQ(parse_ads_mode(ads_mode_name(m)), m);
}

}  // namespace
}  // namespace heartfill
