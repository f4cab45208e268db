/*
 * Plays an ad network with step counters in place of real adverts. The app's calls set a status
 * and a count, step() runs the counts down, and what ends is reported as a record through post_.
 * showing_ holds the one advert on screen: a show call sets it, open_panels then puts an
 * AdvertPanel over the app, and that panel feeds presses and releases back here until close()
 * clears it. The banner runs apart from this: it needs add_banner and its delay, and also
 * move_banner, before draw_over paints it.
 */
#include "platform/test_ads/test_ad_network.hpp"

#include <algorithm>
#include <cmath>

#include "platform/runtime.hpp"
#include "platform/test_ads/advert_panel.hpp"

namespace heartfill {

namespace {

// The panels' and the banner's look, in layout units. Plain on purpose: the test adverts must
// not pass for the app's own screens.
constexpr double close_width = 200;
constexpr double close_height = 90;
constexpr double close_margin = 30;
constexpr double title_at = 0.3;   // of the view's height, from its top
constexpr double line_gap = 70;    // between the panel's lines
constexpr double bar_width = 0.7;  // the count-down bar, of the view's width
constexpr double bar_height = 24;
constexpr double label_share = 0.45;  // the banner's label height, of the banner's height
constexpr double banner_rim = 3;
constexpr int steps_per_second = 60;
constexpr Colour panel_colour = make_colour(40, 44, 52);
constexpr Colour close_colour = make_colour(230, 230, 230);
constexpr Colour close_held_colour = make_colour(160, 160, 160);
constexpr Colour bar_back_colour = make_colour(90, 94, 102);
constexpr Colour bar_colour = make_colour(250, 200, 60);
constexpr Colour banner_colour = make_colour(255, 245, 200);
constexpr Colour banner_rim_colour = make_colour(120, 100, 40);
constexpr FontId label_font = font_button;
constexpr const char* test_label = "Test advert";
// The anchored adaptive banner's rule (anchored_banner_size).
constexpr double phone_side_dp = 360;
constexpr double widest_dp = 728;
// The 50.0 makes this a floating-point division; 50 / 320 in integers would be 0.
constexpr double height_per_width = 50.0 / 320;
constexpr double least_dp = 50;
constexpr double most_share = 0.15;
constexpr const char* close_label = "Close";

// One line centred on (x, y), scaled by `scale`.
DrawCmd label_cmd(double x, double y, const std::string& text, Colour colour, double scale,
                  TextMetrics& metrics) {
  DrawCmd c;
  c.kind = DrawCmd::Kind::text;
  c.x = x;
  c.y = y;
  c.xs = scale;
  c.ys = scale;
  c.font = label_font;
  c.colour = colour;
  c.halign = HAlign::center;
  c.valign = VAlign::middle;
  // The line height and the width below are the font's own, unscaled; xs and ys alone carry the
  // scale.
  c.sep = metrics.line_height(label_font);
  c.lines = {text};
  c.line_widths = {metrics.text_width(label_font, text)};
  return c;
}

}  // namespace

Size anchored_banner_size(Size display) {
  // A 1080 x 1920 display gives dp = 1080 / 360 = 3, so the width is 1080 and the height 1080 * 50
  // / 320 = 168.75, rounded to 169.
  const double dp = std::max(1.0, std::min(display.w, display.h) / phone_side_dp);
  const double width = std::min(display.w, widest_dp * dp);
  const double most = most_share * display.h;
  // The outer max lets the least height win over the share of the display. On 1920 x 1080 the
  // shape asks for 300, the share cuts that to 162, and the least height of 150 leaves it there.
  const double height = std::max(least_dp * dp, std::min(width * height_per_width, most));
  return Size{std::round(width), std::round(height)};
}

const char* TestAdNetwork::status_text(Status s) {
  switch (s) {
    case Status::not_loaded:
      return "Not loaded";
    case Status::loading:
      return "Loading";
    case Status::ready:
      return ads::ready;
    case Status::failed:
      return "Failed";
    case Status::showing:
      return "Showing";
  }
  // Reached only by a value outside the enum; with no default case, compilers can warn when a new
  // status is left out above.
  return "Not loaded";
}

TestAdNetwork::TestAdNetwork(AdsMode mode, std::function<void(AsyncRecord)> post,
                             std::function<Size()> display,
                             std::function<void(const std::string&)> log)
    : mode_(mode), post_(std::move(post)), display_(std::move(display)), log_(std::move(log)) {}

void TestAdNetwork::post(AsyncRecord r) {
  // Each record gets its id here, so callers fill in only their own fields. With no post_ the
  // record is dropped.
  r.set("id", ads::event_id);
  if (post_) post_(std::move(r));
}

void TestAdNetwork::post_type(const char* type) {
  AsyncRecord r;
  r.set("type", type);
  post(std::move(r));
}

void TestAdNetwork::initialise(const std::string& interstitial, const std::string& app) {
  interstitial_unit = interstitial;
  app_id = app;
}

void TestAdNetwork::add_banner(const std::string& unit, int /*banner_code*/) {
  banner_unit = unit;
  // A repeated call replaces the stored unit but does not restart the delay, so the banner loads
  // at most once.
  if (banner_added_) return;
  banner_added_ = true;
  banner_left_ = banner_delay;
}

void TestAdNetwork::move_banner(double x, double y) {
  // The place is kept even while the banner is still loading, so add_banner and move_banner may
  // come in either order.
  banner_at_ = std::make_pair(x, y);
}

std::optional<Rect> TestAdNetwork::placed_banner() const {
  if (!banner_loaded_ || !banner_at_) return std::nullopt;
  return Rect{banner_at_->first, banner_at_->second, banner_size_.w, banner_size_.h};
}

void TestAdNetwork::tap_banner() {
  if (!placed_banner()) return;
  if (log_) log_("ads: the test banner was clicked; a test banner opens no page");
}

void TestAdNetwork::load(Advert& a, int delay) {
  // Without this a second load would restart a running count, or take away an advert that is ready
  // or on screen.
  if (a.status != Status::not_loaded && a.status != Status::failed) return;
  a.status = Status::loading;
  a.left = delay;
}

void TestAdNetwork::load_interstitial() {
  load(interstitial_, interstitial_delay);
}

void TestAdNetwork::load_rewarded(const std::string& unit) {
  rewarded_unit = unit;
  load(rewarded_, rewarded_delay);
}

void TestAdNetwork::show_interstitial() {
  // One advert shows at a time, and a call made before the load has ended is dropped with no
  // event.
  if (showing_ || interstitial_.status != Status::ready) return;
  interstitial_.status = Status::showing;
  showing_ = Kind::interstitial;
  close_held_ = false;
}

void TestAdNetwork::show_rewarded() {
  if (showing_ || rewarded_.status != Status::ready) return;
  rewarded_.status = Status::showing;
  showing_ = Kind::rewarded;
  close_held_ = false;
  // Each show starts the count afresh, since a video closed midway leaves video_left_ above 0.
  video_left_ = video_length;
  watched_ = false;
  post_type(ads::rewarded_opened);
  post_type(ads::rewarded_started);
}

std::string TestAdNetwork::showing() const {
  if (!showing_) return "";
  return *showing_ == Kind::interstitial ? "interstitial" : "rewarded";
}

void TestAdNetwork::finish_load(Kind kind, Advert& a) {
  if (mode_ == AdsMode::test) {
    a.status = Status::ready;
    post_type(kind == Kind::interstitial ? ads::interstitial_loaded : ads::rewarded_loaded);
    return;
  }
  // Only a failing network gets here, as step() returns early when there is none. A failed
  // interstitial can be seen in its status alone.
  a.status = Status::failed;
  if (kind == Kind::rewarded) {
    AsyncRecord r;
    r.set("type", ads::rewarded_load_failed).set("errorcode", no_fill);
    post(std::move(r));
  }
}

void TestAdNetwork::step() {
  // With no network nothing ever ends loading.
  if (mode_ == AdsMode::none) return;

  // The test for > 0 leaves the count resting at 0 once it ends, so the banner's record is posted
  // once.
  if (banner_added_ && banner_left_ > 0 && --banner_left_ == 0) {
    AsyncRecord r;
    r.set("type", ads::banner_load);
    if (mode_ == AdsMode::test) {
      banner_size_ = anchored_banner_size(display_ ? display_() : Size{});
      banner_loaded_ = true;
      r.set("loaded", 1.0).set("width", banner_size_.w).set("height", banner_size_.h);
    } else {
      r.set("loaded", 0.0).set("errorcode", no_fill);
    }
    post(std::move(r));
  }
  // finish_load moves the status off loading, which stops the count and keeps it from ending
  // twice.
  if (interstitial_.status == Status::loading && --interstitial_.left <= 0)
    finish_load(Kind::interstitial, interstitial_);
  if (rewarded_.status == Status::loading && --rewarded_.left <= 0)
    finish_load(Kind::rewarded, rewarded_);

  // An empty showing_ equals no kind, so the count stands still once the video is closed. watched_
  // keeps the reward from being reported again on later steps.
  if (showing_ == Kind::rewarded && !watched_ && --video_left_ <= 0) {
    video_left_ = 0;
    watched_ = true;
    post_type(ads::rewarded_watched);
  }
}

void TestAdNetwork::close() {
  if (!showing_) return;
  // The kind is copied before showing_ is cleared, and the status is reset before the event goes
  // out, so a load made in answer to the event is accepted.
  const Kind kind = *showing_;
  showing_.reset();
  close_held_ = false;
  if (kind == Kind::interstitial) {
    interstitial_.status = Status::not_loaded;
    post_type(ads::interstitial_closed);
  } else {
    rewarded_.status = Status::not_loaded;
    post_type(ads::rewarded_closed);
  }
}

std::optional<Rect> TestAdNetwork::close_button(const Rect& view) const {
  if (!showing_) return std::nullopt;
  // In a view 1080 wide at x 0 the left edge is 1080 - 30 - 200 = 850.
  return Rect{view.x + view.w - close_margin - close_width, view.y + close_margin, close_width,
              close_height};
}

void TestAdNetwork::press(double lx, double ly, const Rect& view) {
  const auto button = close_button(view);
  // A press elsewhere stores false, so sliding onto the button from outside does not close the
  // advert.
  close_held_ = button && button->contains(lx, ly);
}

void TestAdNetwork::release(double lx, double ly, const Rect& view) {
  const bool held = close_held_;
  // Cleared on a hit or a miss, so an old press cannot count towards a later release.
  close_held_ = false;
  const auto button = close_button(view);
  if (held && button && button->contains(lx, ly)) close();
}

std::vector<DrawCmd> TestAdNetwork::draw_panel(const Rect& view, TextMetrics& metrics) const {
  std::vector<DrawCmd> out;
  if (!showing_) return out;
  out.push_back(rect_command(view, panel_colour));
  const double mid = view.x + view.w / 2;
  double y = view.y + view.h * title_at;
  out.push_back(label_cmd(mid, y, test_label, c_white, 1, metrics));
  y += line_gap;
  const bool rewarded = *showing_ == Kind::rewarded;
  out.push_back(
      label_cmd(mid, y, rewarded ? "Rewarded video" : "Interstitial", c_white, 1, metrics));
  if (rewarded) {
    y += line_gap;
    // Rounds up, so the text never reads 0 s while steps remain: 300 steps give 5, 61 give 2 and 1
    // gives 1.
    const int seconds = (video_left_ + steps_per_second - 1) / steps_per_second;
    const std::string left =
        watched_ ? std::string("Reward granted") : "Reward in " + std::to_string(seconds) + " s";
    out.push_back(label_cmd(mid, y, left, bar_colour, 1, metrics));
    y += line_gap;
    const Rect bar{mid - view.w * bar_width / 2, y, view.w * bar_width, bar_height};
    out.push_back(rect_command(bar, bar_back_colour));
    // The share already played: with 225 of 300 steps left it is 0.25, and a quarter of the bar is
    // filled.
    const double done = 1.0 - static_cast<double>(video_left_) / video_length;
    out.push_back(
        rect_command(Rect{bar.x, bar.y, bar.w * std::clamp(done, 0.0, 1.0), bar.h}, bar_colour));
  }
  // close_button is empty only when nothing shows, which the early return above rules out.
  const Rect close = *close_button(view);
  out.push_back(rect_command(close, close_held_ ? close_held_colour : close_colour));
  out.push_back(
      label_cmd(close.x + close.w / 2, close.y + close.h / 2, close_label, c_black, 1, metrics));
  return out;
}

std::vector<DrawCmd> TestAdNetwork::draw_banner(const Rect& where, TextMetrics& metrics) const {
  std::vector<DrawCmd> out;
  out.push_back(rect_command(where, banner_rim_colour));
  out.push_back(rect_command(Rect{where.x + banner_rim, where.y + banner_rim,
                                  where.w - 2 * banner_rim, where.h - 2 * banner_rim},
                             banner_colour));
  const double line = metrics.line_height(label_font);
  // Shrinks the label to its share of the banner but never enlarges it: a banner 60 high with a
  // line height of 54 gives 27 / 54 = 0.5. A line height of 0 would divide by zero, so it keeps
  // scale 1.
  const double scale = line > 0 ? std::min(1.0, label_share * where.h / line) : 1.0;
  out.push_back(label_cmd(where.x + where.w / 2, where.y + where.h / 2, test_label,
                          banner_rim_colour, scale, metrics));
  return out;
}

void TestAdNetwork::draw_over(const Runtime& rt, TextMetrics& metrics,
                              std::vector<DrawCmd>& out) const {
  if (const auto b = placed_banner()) {
    // The banner is kept in window pixels; mapping two opposite corners gives both its place and
    // its size in layout units.
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    rt.window_to_layout(b->x, b->y, x1, y1);
    rt.window_to_layout(b->x + b->w, b->y + b->h, x2, y2);
    for (DrawCmd& c : draw_banner(Rect{x1, y1, x2 - x1, y2 - y1}, metrics))
      out.push_back(std::move(c));
  }
}

void TestAdNetwork::open_panels(ModalPanels& panels) {
  sync_advert_panel(panels, *this);
}

AdNetworkMaker test_ad_network(AdsMode mode) {
  // The mode is captured by value because the maker is called after this function has returned.
  return [mode](const AdNetworkServices& services) -> std::unique_ptr<AdNetwork> {
    return std::make_unique<TestAdNetwork>(mode, services.post, services.display, services.log);
  };
}

}  // namespace heartfill
