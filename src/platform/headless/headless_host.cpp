#include "platform/headless/headless_host.hpp"

#include "platform/debug.hpp"
#include "platform/folder_storage.hpp"

namespace heartfill {

namespace {

std::size_t count_code_points(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

}  // namespace

double FixedMetrics::text_width(FontId font, std::string_view text) {
  auto it = per_font.find(font);
  const double w = it == per_font.end() ? char_width : it->second.first;
  return w * static_cast<double>(count_code_points(text));
}

double FixedMetrics::line_height(FontId font) {
  auto it = per_font.find(font);
  return it == per_font.end() ? line_h : it->second.second;
}

HeadlessHost::HeadlessHost(std::filesystem::path storage_dir, std::shared_ptr<FileOps> file_ops)
    : ad_network(
          AdsMode::none, [this](AsyncRecord r) { post(AsyncKind::ads, std::move(r)); },
          [this] { return display; }),
      storage_(std::make_unique<FolderStorage>(
          std::move(storage_dir), [this](const std::string& line) { log(line); },
          file_ops ? std::move(file_ops) : std::make_shared<FileOps>())) {}

void HeadlessHost::set_ads_mode(AdsMode mode) {
  ad_network = TestAdNetwork(
      mode, [this](AsyncRecord r) { post(AsyncKind::ads, std::move(r)); },
      [this] { return display; });
}

HeadlessHost::~HeadlessHost() = default;

void HeadlessHost::press(double wx, double wy) {
  input_.push_back({InputEvent::Type::press, wx, wy, 0});
}
void HeadlessHost::move(double wx, double wy) {
  input_.push_back({InputEvent::Type::move, wx, wy, 0});
}
void HeadlessHost::release(double wx, double wy) {
  input_.push_back({InputEvent::Type::release, wx, wy, 0});
}
void HeadlessHost::key(int code) {
  input_.push_back({InputEvent::Type::key, 0, 0, code});
}

void HeadlessHost::post(AsyncKind kind, AsyncRecord record) {
  async_.emplace_back(kind, std::move(record));
}

void HeadlessHost::finish_image(Runtime& rt, SpriteId into, bool ok, double w, double h) {
  if (ok) rt.sprites().set_picture_loaded(into, w, h);
  AsyncRecord r;
  r.set("id", static_cast<double>(into)).set("status", ok ? 0.0 : -1.0);
  post(AsyncKind::image_loaded, std::move(r));
}

void HeadlessHost::pump(Runtime& rt) {
  rt_ = &rt;
  clock_ += step_seconds;
  while (!input_.empty()) {
    deliver(rt, input_.front());
    input_.pop_front();
  }
  ad_network.step();
  while (!async_.empty()) {
    rt.post_async(async_.front().first, std::move(async_.front().second));
    async_.pop_front();
  }
}

void HeadlessHost::deliver(Runtime& rt, const InputEvent& ev) {
  if (!ad_network.panel_open()) {
    rt.push_input(ev);
    return;
  }
  if (ev.type == InputEvent::Type::key) {
    if (ev.key == key_back) ad_network.close();
    return;
  }
  double lx = 0, ly = 0;
  rt.window_to_layout(ev.x, ev.y, lx, ly);
  if (ev.type == InputEvent::Type::press) ad_network.press(lx, ly, rt.view_rect());
  if (ev.type == InputEvent::Type::release) ad_network.release(lx, ly, rt.view_rect());
}

Storage& HeadlessHost::storage() {
  return *storage_;
}

void HeadlessHost::log(const std::string& line) {
  log_lines.push_back(escape_control(line));
}

int HeadlessHost::http_post(const std::string& url, const std::string& body) {
  const int id = next_handle_++;
  http_calls.push_back({id, url, body});
  if (!http_replies.empty()) {
    AsyncRecord reply = std::move(http_replies.front());
    http_replies.pop_front();
    reply.set("id", static_cast<double>(id));
    post(AsyncKind::http, std::move(reply));
  }
  return id;
}

void HeadlessHost::load_image(const std::string& url, SpriteId into) {
  image_calls.push_back({into, url});
  if (!image_results.empty() && rt_) {
    const ImageResult r = image_results.front();
    image_results.pop_front();
    finish_image(*rt_, into, r.ok, r.w, r.h);
  }
}

int HeadlessHost::ask_question(const std::string& text) {
  const int id = next_handle_++;
  questions.push_back(text);
  question_ = std::make_pair(id, text);
  if (!question_answers.empty()) {
    const bool yes = question_answers.front();
    question_answers.pop_front();
    answer_question(yes);
  }
  return id;
}

std::optional<std::string> HeadlessHost::open_question() {
  if (!question_) return std::nullopt;
  return question_->second;
}

bool HeadlessHost::answer_question(bool yes) {
  if (!question_) return false;
  AsyncRecord r;
  r.set("id", static_cast<double>(question_->first)).set("status", yes ? 1.0 : 0.0);
  question_.reset();
  post(AsyncKind::dialog, std::move(r));
  return true;
}

void HeadlessHost::present(const DrawList& list) {
  last_ = list;
  if (!rt_) return;
  for (DrawCmd& c : advert_layer(*rt_, ad_network, list.transform.view, fixed_metrics))
    last_.commands.push_back(std::move(c));
}

bool HeadlessHost::save_png(const std::string& path) {
  // There are no pixels here; the request is kept so tests can see it, and reported as not
  // written.
  saved_pngs.push_back(path);
  return false;
}

}  // namespace heartfill
