/*
 * Stands in for a real host without a screen or a network, while storage still uses a real folder.
 * Time moves by one fixed step a frame, and text is measured by fixed widths. Requests are
 * recorded in lists, and replies queued beforehand are taken from the front, one a request; with
 * an empty queue a request is only recorded, or left open. Input and replies go in through inject
 * and post.
 */
#include "platform/headless/headless_host.hpp"

#include <algorithm>
#include <stdexcept>

#include "core/utf8.hpp"
#include "platform/debug.hpp"
#include "platform/folder_storage.hpp"

namespace heartfill {

// Counts code points, not bytes: at a width of 8, three accented letters measure 24 however many
// bytes they take. A per_font entry holds the width first and the line height second.
double FixedMetrics::text_width(FontId font, std::string_view text) {
  auto it = per_font.find(font);
  const double w = it == per_font.end() ? char_width : it->second.first;
  const std::size_t n = core::count_code_points(text);
  longest_measured = std::max(longest_measured, n);
  return w * static_cast<double>(n);
}

double FixedMetrics::line_height(FontId font) {
  auto it = per_font.find(font);
  return it == per_font.end() ? line_h : it->second.second;
}

// The storage keeps the default Writes::at_once, so a write is finished when its call returns. A
// null file_ops selects the real system calls.
HeadlessHost::HeadlessHost(std::filesystem::path storage_dir, std::shared_ptr<FileOps> file_ops)
    : storage_(std::make_unique<FolderStorage>(
          std::move(storage_dir), [this](const std::string& line) { log(line); },
          file_ops ? std::move(file_ops) : std::make_shared<FileOps>())) {
  set_ads_mode(AdsMode::none);
}

void HeadlessHost::set_ads_mode(AdsMode mode) {
  use_ad_network([this, mode](const AdNetworkServices& services) {
    auto network =
        std::make_unique<TestAdNetwork>(mode, services.post, services.display, services.log);
    // A plain pointer for test_ads(); the returned unique_ptr owns the network.
    test_ads_ = network.get();
    return network;
  });
}

void HeadlessHost::set_ad_network(const AdNetworkMaker& make) {
  // Cleared so that test_ads() throws instead of returning a network that has been replaced.
  test_ads_ = nullptr;
  use_ad_network(make);
}

TestAdNetwork& HeadlessHost::test_ads() {
  if (!test_ads_) throw std::logic_error("the headless host runs no test ad network");
  return *test_ads_;
}

HeadlessHost::~HeadlessHost() = default;

void HeadlessHost::press(double wx, double wy) {
  inject({InputEvent::Type::press, wx, wy, 0});
}
void HeadlessHost::move(double wx, double wy) {
  inject({InputEvent::Type::move, wx, wy, 0});
}
void HeadlessHost::release(double wx, double wy) {
  inject({InputEvent::Type::release, wx, wy, 0});
}
void HeadlessHost::key(int code) {
  inject({InputEvent::Type::key, 0, 0, code});
}

void HeadlessHost::finish_image(Runtime& rt, SpriteId into, bool ok, double w, double h) {
  // The size is set before the event is posted, so a handler of the event finds it in place.
  if (ok) rt.sprites().set_picture_loaded(into, w, h);
  AsyncRecord r;
  r.set("id", static_cast<double>(into)).set("status", ok ? 0.0 : -1.0);
  post(AsyncKind::image_loaded, std::move(r));
}

void HeadlessHost::begin_frame(Runtime& /*rt*/) {
  clock_ += step_seconds;
}

Storage& HeadlessHost::storage() {
  return *storage_;
}

void HeadlessHost::log(const std::string& line) {
  log_lines.push_back(escape_control(line));
}

int HeadlessHost::http_post(const std::string& url, const std::string& body) {
  const int id = next_handle();
  http_calls.push_back({id, url, body});
  if (!http_replies.empty()) {
    AsyncRecord reply = std::move(http_replies.front());
    http_replies.pop_front();
    // The handle is new for each call, so a reply queued beforehand gets its id only here.
    reply.set("id", static_cast<double>(id));
    post(AsyncKind::http, std::move(reply));
  }
  return id;
}

void HeadlessHost::load_image(const std::string& url, SpriteId into) {
  image_calls.push_back({into, url});
  // With no pumped runtime the result stays queued for a later call.
  if (!image_results.empty() && pumped_runtime()) {
    const ImageResult r = image_results.front();
    image_results.pop_front();
    finish_image(*pumped_runtime(), into, r.ok, r.w, r.h);
  }
}

int HeadlessHost::ask_question(const std::string& text) {
  // The question is put to the base class before any queued answer is given.
  const int id = HostCore::ask_question(text);
  questions.push_back(text);
  if (!question_answers.empty()) {
    const bool yes = question_answers.front();
    question_answers.pop_front();
    panels().answer_question(yes, fixed_metrics);
  }
  return id;
}

void HeadlessHost::present(const DrawList& list) {
  last_ = list;
  // Appended after the frame's own commands, in the copy only; the caller's list is unchanged.
  for (DrawCmd& c : overlay(list.transform.view)) last_.commands.push_back(std::move(c));
}

bool HeadlessHost::save_png(const std::string& path) {
  saved_pngs.push_back(path);
  // The path is recorded either way, but only an accepted picture is queued for finish_pictures.
  if (takes_pictures) pictures_to_finish_.push_back(path);
  return takes_pictures;
}

bool HeadlessHost::write_pictures_a_frame() {
  if (pictures_to_finish_.empty() || picture_frames <= 0) return true;
  // With picture_frames at 2 and a picture queued, successive calls return false, false, then
  // true.
  --picture_frames;
  return false;
}

std::vector<PictureFailure> HeadlessHost::finish_pictures() {
  std::vector<PictureFailure> failed;
  for (const std::string& path : pictures_to_finish_)
    if (unwritable_pictures.count(path)) failed.push_back({path, "the test made it unwritable"});
  // Emptied whether or not a picture failed, so each failure is reported once.
  pictures_to_finish_.clear();
  return failed;
}

}  // namespace heartfill
