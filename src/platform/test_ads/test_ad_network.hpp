// The test ad network: the desktop's stand-in for the ad network's SDK, handed to a host through
// its options (test_ad_network(mode)), so that the headless host runs it as the SDL host does.
// Chosen with --ads:
//   test  the banner loads 30 steps after it is added, sized as an anchored adaptive banner
//         (anchored_banner_size, below; reported in whole display pixels); an interstitial is
//         "Ready" 90 steps after its load, a rewarded video 120 steps after its load.
//   none  no network: nothing ever loads, no status is "Ready", no event comes.
//   fail  every load fails after the same delay: "banner_load" with "loaded" 0 and an
//         "errorcode", "rewardedvideo_loadfailed" with an "errorcode"; an interstitial's
//         failure brings no event.
// Counts are steps: one step() a frame, so an off-screen run repeats exactly and a window
// (60 frames a second) shows the same numbers at 60 a second.
//
// The placed banner takes its own taps (the host's input path hands them to tap_banner): the
// test banner logs the click and opens nothing, since it advertises nothing.
//
// A shown advert is a modal panel over the whole view: the interstitial with a close button;
// the rewarded video reports opened and started at once, counts 300 steps down with the time
// left on screen, reports watched when the count ends, and can be closed throughout (closed
// early: closed without watched). A close loads nothing.
//
// Each advert kind, by its status:
//   status      event                                  next status
//   Not loaded  load (test, fail)                      Loading
//   Not loaded  load (none)                            Loading, for ever
//   Loading     its delay ends (test)                  Ready; the kind's loaded event
//   Loading     its delay ends (fail)                  Failed; the rewarded video's failure event
//   Failed      load                                   Loading
//   Ready       show                                   Showing; the panel opens
//   Showing     the close button (tap, back key)       Not loaded; the kind's closed event
// A load while Loading, Ready or Showing changes nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ad_network.hpp"
#include "platform/ads_mode.hpp"
#include "platform/async.hpp"
#include "platform/canvas.hpp"
#include "platform/types.hpp"

namespace heartfill {

// The size in display pixels of an anchored adaptive banner on a display of `display` pixels,
// by the rule ad networks follow: as wide as the display, up to 728 dp (the widest standard
// banner); 50 dp high per 320 dp of width (the classic 320 x 50 banner's shape), but never
// less than 50 dp nor more than 15 % of the display's height (the least height wins on a
// display too short for both). A desktop has no density of its own to give: its shorter side
// counts as 360 dp, a phone's, and a dp is never less than a pixel.
Size anchored_banner_size(Size display);

class TestAdNetwork : public AdNetwork {
 public:
  // Delays and lengths in steps.
  static constexpr int banner_delay = 30;
  static constexpr int interstitial_delay = 90;
  static constexpr int rewarded_delay = 120;
  static constexpr int video_length = 300;
  // The error code of every failed load: the network had no advert to give.
  static constexpr double no_fill = 3;

  enum class Kind { interstitial, rewarded };
  enum class Status { not_loaded, loading, ready, failed, showing };
  static const char* status_text(Status s);

  // `post` takes the records the network reports; the host delivers them into the frame loop.
  // `display` gives the display's size in pixels when the banner loads.
  // `log` takes the network's own lines (a banner click).
  TestAdNetwork(AdsMode mode, std::function<void(AsyncRecord)> post, std::function<Size()> display,
                std::function<void(const std::string&)> log = {});

  AdsMode mode() const { return mode_; }

  // --- AdNetwork: the host's side ---
  // Opens an AdvertPanel when an advert has begun to show and none is open for it.
  void open_panels(ModalPanels& panels) override;
  // Counts the loads and the video down by one step and reports what ends.
  void step() override;
  // The placed banner (display pixels taken through the runtime's window mapping; a desktop's
  // window is its display). The shown advert is drawn as its modal panel.
  void draw_over(const Runtime& rt, TextMetrics& metrics, std::vector<DrawCmd>& out) const override;

  // --- AdsExtension ---
  void initialise(const std::string& interstitial_unit, const std::string& app_id) override;
  void add_banner(const std::string& banner_unit, int banner_code) override;
  void move_banner(double x, double y) override;
  void load_interstitial() override;
  void show_interstitial() override;
  std::string interstitial_status() override { return status_text(interstitial_.status); }
  void load_rewarded(const std::string& rewarded_unit) override;
  void show_rewarded() override;
  std::string rewarded_status() override { return status_text(rewarded_.status); }
  std::string mode_name() const override { return ads_mode_name(mode_); }
  std::optional<Rect> placed_banner() const override;
  void tap_banner() override;
  std::string showing() const override;

  // --- what the advert's modal panel (AdvertPanel) draws and routes ---
  bool panel_open() const { return showing_.has_value(); }
  std::optional<Kind> shown() const { return showing_; }
  int video_steps_left() const { return video_left_; }
  bool reward_granted() const { return watched_; }
  // The shown advert's close button in layout units, for the view the panel covers.
  std::optional<Rect> close_button(const Rect& view) const;
  // Pointer input in layout units while the panel is open: the close button acts on a release
  // over it when the press began on it.
  void press(double lx, double ly, const Rect& view);
  void release(double lx, double ly, const Rect& view);
  // The close button's action (a tap on it, the back key).
  void close();
  // The panel over `view`, in layout units; nothing while no advert shows.
  std::vector<DrawCmd> draw_panel(const Rect& view, TextMetrics& metrics) const;
  // The placed banner, drawn over the rectangle `where` (the banner's place in layout units).
  std::vector<DrawCmd> draw_banner(const Rect& where, TextMetrics& metrics) const;

  // What the app asked for, for tests.
  std::string interstitial_unit, app_id, banner_unit, rewarded_unit;

 private:
  struct Advert {
    Status status = Status::not_loaded;
    int left = 0;  // steps until the load ends
  };
  void load(Advert& a, int delay);
  void post(AsyncRecord r);
  void post_type(const char* type);
  void finish_load(Kind kind, Advert& a);

  AdsMode mode_;
  std::function<void(AsyncRecord)> post_;
  std::function<Size()> display_;
  std::function<void(const std::string&)> log_;
  Advert interstitial_;
  Advert rewarded_;
  bool banner_added_ = false;
  int banner_left_ = 0;
  bool banner_loaded_ = false;
  Size banner_size_;
  std::optional<std::pair<double, double>> banner_at_;
  std::optional<Kind> showing_;
  int video_left_ = 0;
  bool watched_ = false;
  bool close_held_ = false;
};

// The maker a host's options take: the test ad network in `mode` over the host's services.
AdNetworkMaker test_ad_network(AdsMode mode);

}  // namespace heartfill
