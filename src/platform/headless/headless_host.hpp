// A Host for tests, on the host core: no window, a manual clock, scripted answers for every
// service, fixed-width text metrics and the kept draw list.
#pragma once

#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/folder_storage.hpp"
#include "platform/host_core.hpp"
#include "platform/runtime.hpp"
#include "platform/test_ads/test_ad_network.hpp"

namespace heartfill {

// Every code point is `char_width` wide and a line `line_height` high, in every font, unless a
// font is given its own figures.
class FixedMetrics : public TextMetrics {
 public:
  double char_width = 10;
  double line_h = 20;
  std::map<FontId, std::pair<double, double>> per_font;  // font -> (char width, line height)
  // The most code points any one text_width call was asked to measure (what shaping costs).
  std::size_t longest_measured = 0;
  double text_width(FontId font, std::string_view text) override;
  double line_height(FontId font) override;
};

class HeadlessHost : public HostCore {
 public:
  // storage_dir: the storage area; created when missing. `file_ops` replaces the storage's
  // file-system calls (tests that make one of them fail).
  explicit HeadlessHost(std::filesystem::path storage_dir,
                        std::shared_ptr<FileOps> file_ops = nullptr);
  ~HeadlessHost() override;

  // --- set up by tests ---
  double step_seconds = 1.0 / 60.0;
  Size window{800, 1280};
  Size display{800, 1280};
  OsType os = OsType::linux;
  FixedMetrics fixed_metrics;

  // Input, in window pixels (routed at the next pump, as inject does).
  void press(double wx, double wy);
  void move(double wx, double wy);
  void release(double wx, double wy);
  void key(int code);

  // Scripted results: each request takes the next scripted result of its kind; a request with
  // none scripted stays pending until the test resolves it.
  struct HttpCall {
    int id;
    std::string url;
    std::string body;
  };
  struct ImageCall {
    SpriteId into;
    std::string url;
  };
  std::vector<HttpCall> http_calls;
  std::vector<ImageCall> image_calls;
  std::vector<std::string> questions;  // every question asked
  std::vector<std::string> opened_urls;
  std::vector<std::string> log_lines;
  // Every path save_png was given. There are no pixels here: with `takes_pictures` false (the
  // default) save_png takes no picture and says so; with it true it takes one, and
  // finish_pictures gives each taken path in `unwritable_pictures` as a failure, once.
  std::vector<std::string> saved_pngs;
  bool takes_pictures = false;
  std::set<std::string> unwritable_pictures;
  // As a host that writes its pictures on the frame loop: while pictures taken wait, this many
  // calls of write_pictures_a_frame say they still wait (each counts one off).
  int picture_frames = 0;
  // Results taken by the next requests, in order. An HTTP reply gets the request's "id"; an
  // image result marks the picture loaded at its size (or failed) and posts its record; a
  // scripted answer answers the next question as soon as it is asked.
  struct ImageResult {
    bool ok = true;
    double w = 0, h = 0;
  };
  std::deque<AsyncRecord> http_replies;
  std::deque<ImageResult> image_results;
  std::deque<bool> question_answers;
  // Queue an async record for the next pump (HTTP replies, image loads, ads events, ...).
  using HostCore::post;
  // Resolves an image load: marks the picture loaded with a size and posts its record.
  void finish_image(Runtime& rt, SpriteId into, bool ok, double w = 0, double h = 0);

  const DrawList& last_frame() const { return last_; }

  // The ads extension: the test ad network (mode none unless a test sets another before the
  // app starts), or `ads_fake` when a test sets one. A shown advert is a modal panel
  // (AdvertPanel) among panels().
  AdsExtension* ads_fake = nullptr;
  void set_ads_mode(AdsMode mode);
  // The test ad network set_ads_mode made; a test's own network (set_ad_network) has none.
  TestAdNetwork& test_ads();
  // Runs the ad network `make` makes, as a host's options would hand it over.
  void set_ad_network(const AdNetworkMaker& make);

  // --- Host ---
  double seconds() override { return clock_; }
  Size window_size() override { return window; }
  Size display_size() override { return display; }
  OsType os_type() override { return os; }
  Storage& storage() override;
  TextMetrics& metrics() override { return fixed_metrics; }
  void log(const std::string& line) override;
  int http_post(const std::string& url, const std::string& body) override;
  void load_image(const std::string& url, SpriteId into) override;
  int ask_question(const std::string& text) override;
  AdsExtension& ads() override { return ads_fake ? *ads_fake : HostCore::ads(); }
  void open_url(const std::string& url) override { opened_urls.push_back(url); }
  void end_app() override { ended_ = true; }
  bool ended() const override { return ended_; }
  // Keeps the frame, with the host core's overlay (the banner, the shown modal panel) drawn over
  // it as the SDL host draws them.
  void present(const DrawList& list) override;
  bool save_png(const std::string& path) override;
  std::vector<PictureFailure> finish_pictures() override;
  bool write_pictures_a_frame() override;

 private:
  void begin_frame(Runtime& rt) override;

  std::unique_ptr<Storage> storage_;
  double clock_ = 0;
  bool ended_ = false;
  TestAdNetwork* test_ads_ = nullptr;            // the ad network the host core runs
  std::vector<std::string> pictures_to_finish_;  // taken, not yet given by finish_pictures
  DrawList last_;
};

}  // namespace heartfill
