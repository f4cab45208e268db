// Fuzzes the ads gate with what the ads layer may report: each input is a script of ads event
// records and taps, fed to the whole app on the headless host (the start-up room, the main
// room, the gate in the start-up element and the heart). One action a line:
//   tap          a tap on the heart            names   both names entered on the keyboard
//   ready I R    the statuses: 1 "Ready"       wait N  N steps (at most 4000)
//   anything else: one ads record, fields "key=value" split by '|'; a value that reads whole
//   as a number is a number, else a text (id=9817|type=banner_load|loaded=1|height=50).
// After every step the gate's rules must hold: no calculation the gate starts without an
// advert shown for it, the cool-down exactly 1800 steps from the last completion, the bar at a
// finite height and the advert face only while an advert is ready.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "ads/ads_gate.hpp"
#include "app/app.hpp"
#include "platform/headless/headless_host.hpp"
#include "platform/runtime.hpp"
#include "shell/bar_button.hpp"
#include "shell/init.hpp"
#include "state/globals.hpp"
#include "ui/center_heart.hpp"

namespace {

using namespace heartfill;

constexpr std::size_t max_actions = 200;
constexpr long long max_wait = 4000;

[[noreturn]] void broken(const std::string& why) {
  std::fprintf(stderr, "ads gate rule broken: %s\n", why.c_str());
  std::abort();
}

// Statuses the input sets; every call counted.
struct FuzzAds : AdsExtension {
  bool interstitial_ready = false;
  bool rewarded_ready = false;
  int shows = 0;
  void initialise(const std::string&, const std::string&) override {}
  void add_banner(const std::string&, int) override {}
  void move_banner(double x, double y) override {
    if (!std::isfinite(x) || !std::isfinite(y))
      broken("the banner moved to a point that is no number");
  }
  void load_interstitial() override {}
  void show_interstitial() override { ++shows; }
  std::string interstitial_status() override { return interstitial_ready ? "Ready" : "Loading"; }
  void load_rewarded(const std::string&) override {}
  void show_rewarded() override { ++shows; }
  std::string rewarded_status() override { return rewarded_ready ? "Ready" : "Loading"; }
};

const std::filesystem::path& storage() {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::temp_directory_path() / "heartfill-fuzz-ads";
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

const SpriteTable& sprites() {
  static const SpriteTable table = load_sprites(HEARTFILL_ASSETS);
  return table;
}

AsyncRecord parse_record(std::string_view line) {
  AsyncRecord r;
  while (!line.empty()) {
    const std::size_t bar = line.find('|');
    const std::string_view field = line.substr(0, bar);
    line = bar == std::string_view::npos ? std::string_view() : line.substr(bar + 1);
    const std::size_t eq = field.find('=');
    if (eq == std::string_view::npos) continue;
    const std::string key(field.substr(0, eq));
    const std::string_view value = field.substr(eq + 1);
    double n = 0;
    const auto res = std::from_chars(value.data(), value.data() + value.size(), n);
    if (!value.empty() && res.ec == std::errc() && res.ptr == value.data() + value.size()) {
      r.set(key, n);
    } else {
      r.set(key, std::string(value));
    }
  }
  return r;
}

class Run {
 public:
  Run() : host_(storage()) {
    host_.ads_fake = &ads_;
    rt_ = std::make_unique<Runtime>(host_, sprites(), make_rooms(), make_app_state());
    rt_->start();
    for (int i = 0; i < 60 && rt_->room_index() == 0; ++i) step(false);
  }

  void action(std::string_view line) {
    if (line == "tap") return tap_heart();
    if (line == "names") return enter_names();
    if (line.rfind("ready ", 0) == 0 && line.size() >= 9) {
      ads_.interstitial_ready = line[6] == '1';
      ads_.rewarded_ready = line[8] == '1';
      return step(false);
    }
    if (line.rfind("wait ", 0) == 0) {
      long long n = 0;
      std::from_chars(line.data() + 5, line.data() + line.size(), n);
      for (long long i = 0; i < std::min(n, max_wait); ++i) step(false);
      return;
    }
    const AsyncRecord r = parse_record(line);
    const std::string type = r.text("type");
    if (r.number("id") == ads::event_id &&
        (type == ads::interstitial_closed || type == ads::rewarded_watched))
      last_completion_ = rt_->frame();
    host_.post(AsyncKind::ads, r);
    step(false);
  }

 private:
  void tap_at(double x, double y, bool heart) {
    host_.press(x, y);
    step(false);
    host_.release(x, y);
    step(heart);
  }
  void tap_heart() {
    const o_center_heart* h = rt_->first<o_center_heart>();
    if (h) tap_at(h->x + 20, h->y, true);
  }
  void enter_names() {
    auto type = [&](const char* text) {
      std::string why;
      if (auto points = make_script_hooks(*rt_).type_points(text, why))
        for (auto [x, y] : *points) tap_at(x, y, false);
    };
    tap_at(400, 190, false);
    type("ROMEO");
    tap_at(524, 1065, false);
    tap_at(400, 310, false);
    type("JULIET");
    tap_at(524, 1065, false);
  }

  void step(bool heart_released) {
    const o_center_heart* h = rt_->first<o_center_heart>();
    const double before = h ? h->calculating : 0;
    rt_->step();
    h = rt_->first<o_center_heart>();
    if (h && before == 0 && h->calculating == 1 && !heart_released) ++gate_starts_;
    check();
  }

  void check() {
    const Globals& g = globals(*rt_);
    const std::uint64_t now = rt_->frame() - 1;
    if (gate_starts_ > ads_.shows) broken("a calculation that no shown advert stood before");
    const bool cooling = last_completion_ && now - *last_completion_ < 1800;
    if ((g.rewarded_displayed == 1) != cooling) broken("the cool-down is not 1800 steps");
    const o_center_heart* h = rt_->first<o_center_heart>();
    if (h && h->face_is("s_start_movie") && !ads_.interstitial_ready && !ads_.rewarded_ready)
      broken("the advert face with no advert ready");
    rt_->each<BarButton>([](BarButton& b) {
      if (!std::isfinite(b.y)) broken("a bottom-bar button at a height that is no number");
    });
  }

  FuzzAds ads_;
  HeadlessHost host_;
  std::unique_ptr<Runtime> rt_;
  int gate_starts_ = 0;
  std::optional<std::uint64_t> last_completion_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  Run run;
  std::string line;
  for (std::size_t n = 0; n < max_actions && std::getline(in, line); ++n) run.action(line);
  return 0;
}
