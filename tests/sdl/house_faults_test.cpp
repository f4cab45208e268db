// The house advert against a hostile or broken promotion server on loopback, through the SDL
// host's real HTTP, picture check and decoding: each fault ends as the advert's rules say (it
// stays invisible after a failed request, gives up after bad replies, or shows and links a
// hostile id safely), no step waits on the network, and nothing outside the store's address is
// ever opened.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../support/press_counter.hpp"
#include "ads/house_app.hpp"
#include "app/app.hpp"
#include "build_settings.hpp"
#include "sdl_test_support.hpp"
#include "silent_server.hpp"
#include "state/globals.hpp"

namespace heartfill::test {
namespace {

using heartfill::testing::PressCounter;

const std::string store_page =
    std::string(build::promo_android_store_web) + "/store/apps/details?id=";

// How a case's server answers the picture or the id.
enum class Answer {
  good,           // the picture: a real slot picture; the id: a plain promoted app's id
  status_500,     // an error page
  empty,          // 200 with nothing
  ten_chars,      // an id one character too short
  hundred_mb,     // 100 MB without a length, streamed until the client stops
  not_png,        // an HTML page
  one_pixel,      // a real 1 x 1 PNG
  huge_header,    // a PNG header claiming 100000 x 100000, then data
  slow_drip,      // one byte a second
  redirect_loop,  // a redirect to itself
  hostile_id,     // an id made to break out of the store's address
  largest,        // a real PNG of 4096 x 4096, the largest a picture may be
};

// Where the case points the advert.
enum class Server { loopback, refused, silent };

// How the case ends.
enum class Ending {
  stays,    // a request failed (negative status): the overlay stays invisible in `phase`
  removed,  // bad replies used up the attempts: the overlay removed itself
  linked,   // shown; a press opens the store page of the hostile id, encoded
};

struct Fault {
  const char* name;
  Server server;
  Answer picture;
  Answer id;
  Ending ending;
  const char* phase;   // for `stays`
  const char* reason;  // a host log line holding this reports the failure (for `stays`)
};

const std::vector<Fault> faults = {
    {"connection_refused", Server::refused, Answer::good, Answer::good, Ending::stays, "picture",
     "connect"},
    {"never_answered", Server::silent, Answer::good, Answer::good, Ending::stays, "picture",
     "Timeout"},
    {"http_500_for_the_id", Server::loopback, Answer::good, Answer::status_500, Ending::stays, "id",
     "HTTP status 500"},
    {"http_500_for_the_picture", Server::loopback, Answer::status_500, Answer::good, Ending::stays,
     "picture", "HTTP status 500"},
    {"empty_id", Server::loopback, Answer::good, Answer::empty, Ending::removed, "", ""},
    {"ten_character_id", Server::loopback, Answer::good, Answer::ten_chars, Ending::removed, "",
     ""},
    {"hundred_mb_picture", Server::loopback, Answer::hundred_mb, Answer::good, Ending::stays,
     "picture", "longer than 8388608 bytes"},
    {"hundred_mb_id", Server::loopback, Answer::good, Answer::hundred_mb, Ending::stays, "id",
     "longer than 4096 bytes"},
    {"not_a_png", Server::loopback, Answer::not_png, Answer::good, Ending::stays, "picture",
     "not a PNG"},
    {"one_pixel_png", Server::loopback, Answer::one_pixel, Answer::good, Ending::removed, "", ""},
    {"header_claims_100000_by_100000", Server::loopback, Answer::huge_header, Answer::good,
     Ending::stays, "picture", "100000 x 100000, larger than 4096"},
    {"slow_drip", Server::loopback, Answer::slow_drip, Answer::good, Ending::stays, "picture",
     "image"},
    {"redirect_loop", Server::loopback, Answer::redirect_loop, Answer::good, Ending::stays,
     "picture", "redirect"},
    {"hostile_id", Server::loopback, Answer::good, Answer::hostile_id, Ending::linked, "", ""},
    {"largest_picture_with_a_hostile_id", Server::loopback, Answer::largest, Answer::hostile_id,
     Ending::linked, "", ""},
};

// Test names and failure messages show a case by its name.
void PrintTo(const Fault& f, std::ostream* os) {
  *os << f.name;
}

const std::string hostile = "com.evil&x=1#/../?a b\n\xC3\xA9";
const std::string hostile_encoded = "com.evil%26x%3D1%23%2F..%2F%3Fa%20b%0A%C3%A9";

// The SDL host as the runtime sees it, with the time of each pump kept: the pump is where the
// network's and the decoder's results enter the frame, so it is where a frame would wait.
class TimedHost : public Host {
 public:
  explicit TimedHost(SdlHost& host) : h_(host) {}
  void inject(const InputEvent& event) override { h_.inject(event); }
  ModalPanels& panels() override { return h_.panels(); }
  void pump(Runtime& rt) override {
    const auto start = std::chrono::steady_clock::now();
    h_.pump(rt);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    longest_pump_ms = std::max(longest_pump_ms, took.count());
  }
  double seconds() override { return h_.seconds(); }
  Size window_size() override { return h_.window_size(); }
  Size display_size() override { return h_.display_size(); }
  OsType os_type() override { return h_.os_type(); }
  Storage& storage() override { return h_.storage(); }
  TextMetrics& metrics() override { return h_.metrics(); }
  void log(const std::string& line) override { h_.log(line); }
  int http_post(const std::string& url, const std::string& body) override {
    return h_.http_post(url, body);
  }
  void load_image(const std::string& url, SpriteId into) override { h_.load_image(url, into); }
  void free_picture(SpriteId id) override { h_.free_picture(id); }
  int ask_question(const std::string& text) override { return h_.ask_question(text); }
  AdsExtension& ads() override { return h_.ads(); }
  void open_url(const std::string& url) override { h_.open_url(url); }
  void end_app() override { h_.end_app(); }
  bool ended() const override { return h_.ended(); }
  void present(const DrawList& list) override { h_.present(list); }
  bool save_png(const std::string& path) override { return h_.save_png(path); }
  std::vector<PictureFailure> finish_pictures() override { return h_.finish_pictures(); }

  double longest_pump_ms = 0;

 private:
  SdlHost& h_;
};

class HouseFaults : public ::testing::TestWithParam<Fault> {
 protected:
  HouseFaults() : storage("house-faults") {
    const Fault& f = GetParam();
    one_pixel = make_png(1, 1);
    if (f.picture == Answer::largest) largest = make_png(4096, 4096);
    good = read_file(std::string(HEARTFILL_ASSETS) + "/promo/_house_aZOP0.png");
    server.Get(R"(/app_promo/_house_aZOP\d+\.png)",
               [this, f](const httplib::Request&, httplib::Response& res) {
                 answer(f.picture, res, true);
               });
    server.Post(
        R"(/app_promo/_house_aZOP\d+\.php)",
        [this, f](const httplib::Request&, httplib::Response& res) { answer(f.id, res, false); });
    server.set_keep_alive_max_count(1);
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    std::string base = "http://127.0.0.1:" + std::to_string(port) + "/app_promo/";
    if (f.server == Server::refused)
      base = "http://127.0.0.1:" + std::to_string(closed_port()) + "/app_promo/";
    if (f.server == Server::silent)
      base = "http://127.0.0.1:" + std::to_string(silent.port()) + "/app_promo/";

    SdlHostOptions o;
    o.offscreen = true;
    o.assets_dir = HEARTFILL_ASSETS;
    o.storage_dir = storage.str();
    o.display = Size{800, 1280};
    o.ads = test_ad_network(AdsMode::test);
    o.log = [this](const std::string& line) { log.push_back(line); };
    // Short limits, so that a stalled server ends the case within seconds.
    o.http_connect_ms = 1000;
    o.http_total_ms = 2000;
    o.http_stall_seconds = 1;
    // As in a window, where no step waits on the network, which the cases check.
    o.network_pace = DeliverySchedule::Pace::as_arrived;
    std::string error;
    host = SdlHost::create(o, error);
    EXPECT_TRUE(host) << error;

    View v;
    v.enabled = true;
    v.has_rect = true;
    v.rect = Rect{0, 0, 800, 1280};
    v.port = Port{Rect{0, 0, 800, 1280}, true};
    timed = std::make_unique<TimedHost>(*host);
    rt = std::make_unique<Runtime>(
        *timed, load_sprites(HEARTFILL_ASSETS),
        std::vector<RoomDef>{
            RoomDef{"main",
                    800,
                    1280,
                    {spawn<PressCounter>(350, 590, 5), spawn<o_HOUSE_APP>(0, 0, house::depth)},
                    v}},
        make_app_state());
    host->attach(*rt);
    rt->resize_surface(800, 1280);
    Globals& g = globals(*rt);
    g.promo_adress_override = base;
    g.seed = 7;
    rt->seed(7);
    g.bRightX = 800;
    g.bDownY = 1280;
    rt->start();
  }

  ~HouseFaults() override {
    stopping = true;
    rt.reset();
    timed.reset();
    host.reset();
    server.stop();
    thread.join();
  }

  void answer(Answer a, httplib::Response& res, bool picture) {
    switch (a) {
      case Answer::good:
        if (picture) {
          res.set_content(good, "image/png");
        } else {
          res.set_content("com.example.promoted", "text/plain");
        }
        break;
      case Answer::status_500:
        res.status = 500;
        res.set_content("com.example.error.page", "text/plain");
        break;
      case Answer::empty:
        res.set_content("", "text/plain");
        break;
      case Answer::ten_chars:
        res.set_content("com.ex.abc", "text/plain");
        break;
      case Answer::hundred_mb:
        // A picture starts well: a sensible header of a 10 x 10 PNG.
        res.set_chunked_content_provider(
            "application/octet-stream",
            [this, picture](std::size_t offset, httplib::DataSink& sink) {
              if (stopping || offset >= (std::size_t{100} << 20)) {
                sink.done();
                return true;
              }
              std::string chunk(64 << 10, 'x');
              if (offset == 0 && picture) chunk.replace(0, 24, png_head(10, 10));
              return sink.write(chunk.data(), chunk.size());
            });
        break;
      case Answer::not_png:
        res.set_content("<html><body>not found</body></html>", "image/png");
        break;
      case Answer::one_pixel:
        res.set_content(one_pixel, "image/png");
        break;
      case Answer::huge_header:
        res.set_content(png_head(100000, 100000) + std::string(1 << 20, '\0'), "image/png");
        break;
      case Answer::slow_drip:
        res.set_chunked_content_provider(
            "image/png", [this](std::size_t offset, httplib::DataSink& sink) {
              for (int i = 0; i < 20 && !stopping; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
              if (stopping) return false;
              const char byte = good[offset % good.size()];
              return sink.write(&byte, 1);
            });
        break;
      case Answer::redirect_loop:
        res.status = 302;
        res.set_header("Location", "/app_promo/_house_aZOP0.png");
        break;
      case Answer::hostile_id:
        res.set_content(hostile, "text/plain");
        break;
      case Answer::largest:
        res.set_content(largest, "image/png");
        break;
    }
  }

  // The signature and header chunk of a PNG of w x h, without any image data.
  static std::string png_head(std::uint32_t w, std::uint32_t h) {
    std::string d("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (std::uint32_t v : {w, h})
      for (int shift = 24; shift >= 0; shift -= 8) d += static_cast<char>((v >> shift) & 255);
    return d + std::string("\x08\x06\0\0\0\0\0\0\0", 9);
  }

  // A real PNG of w x h: a frame of that size, saved by an off-screen host.
  std::string make_png(int w, int h) {
    OffscreenHost painter;
    SpriteTable none;
    painter.host->use_sprites(none);
    DrawList list;
    const double dw = w, dh = h;
    list.transform = ViewTransform{Rect{0, 0, dw, dh}, Rect{0, 0, dw, dh}, Size{dw, dh}};
    DrawCmd fill;
    fill.kind = DrawCmd::Kind::rect;
    fill.x2 = dw;
    fill.y2 = dh;
    fill.colour = make_colour(200, 40, 90);
    list.commands.push_back(fill);
    painter.host->present(list);
    const auto path = storage.path() / "made.png";
    EXPECT_TRUE(painter.host->save_png(path.string()));
    EXPECT_TRUE(painter.host->finish_pictures().empty());
    return read_file(path);
  }

  // A port with nothing listening on it.
  static int closed_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
  }

  void step() { rt->step(); }

  // Steps until `done` holds, for at most `seconds` of real time (the server's own pace).
  template <class Done>
  bool step_until(Done done, double seconds = 15) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      step();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }

  o_HOUSE_APP* house() { return rt->first<o_HOUSE_APP>(); }
  PressCounter* counter() {
    for (Element* e : rt->all_elements())
      if (auto* p = dynamic_cast<PressCounter*>(e)) return p;
    return nullptr;
  }
  bool logged_with(const std::string& part) const {
    for (const std::string& l : log)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  void press(double x, double y) {
    double wx = 0, wy = 0;
    rt->layout_to_window(x, y, wx, wy);
    host->inject(InputEvent{InputEvent::Type::press, wx, wy, 0});
    step();
    host->inject(InputEvent{InputEvent::Type::release, wx, wy, 0});
    step();
  }
  std::string log_text() const {
    std::string s;
    for (const auto& l : log) s += l + "\n";
    return s;
  }

  TempDir storage;
  httplib::Server server;
  std::atomic<bool> stopping{false};
  int port = 0;
  SilentServer silent;
  std::thread thread;
  std::string good, one_pixel, largest;
  std::vector<std::string> log;
  std::unique_ptr<SdlHost> host;
  std::unique_ptr<TimedHost> timed;
  std::unique_ptr<Runtime> rt;
};

TEST_P(HouseFaults, EndsAsTheRulesSayWithoutWaitingAndOpensNothingOutsideTheStore) {
  const Fault& f = GetParam();
  ASSERT_TRUE(host);
  switch (f.ending) {
    case Ending::stays: {
      // The host reports the failed request, and the overlay stays in its fetching state.
      const std::string prefix = std::string(f.phase) == "picture" ? "image " : "http ";
      ASSERT_TRUE(step_until([&] {
        for (const std::string& l : log)
          if (l.rfind(prefix, 0) == 0 && l.find(f.reason) != std::string::npos) return true;
        return false;
      })) << log_text();
      for (int i = 0; i < 60; ++i) step();
      ASSERT_NE(house(), nullptr) << log_text();
      EXPECT_EQ(house()->phase(), f.phase) << log_text();
      EXPECT_EQ(house()->shown_active, 0);
      EXPECT_FALSE(logged_with("failed, retry")) << "a failed request spends no attempt";
      break;
    }
    case Ending::removed:
      ASSERT_TRUE(step_until([&] { return house() == nullptr; })) << log_text();
      EXPECT_TRUE(logged_with("failed, retry 0")) << log_text();
      EXPECT_TRUE(logged_with("HOUSE APP object destroyed"));
      EXPECT_FALSE(logged_with("House ad ready displaying"));
      break;
    case Ending::linked:
      ASSERT_TRUE(step_until([&] { return house() && house()->phase() == "shown"; })) << log_text();
      EXPECT_EQ(house()->promo_url, hostile);
      // The picture keeps its own size, whatever the host keeps of it to draw.
      if (f.picture == Answer::largest) {
        EXPECT_EQ(house()->sprw, 4096);
        EXPECT_EQ(house()->sprh, 4096);
      }
      break;
  }
  // A press in the middle of the screen: on the shown picture it opens the store page;
  // otherwise it is the elements' below.
  press(400, 640);
  if (f.ending == Ending::linked) {
    EXPECT_EQ(host->opened_urls(), std::vector<std::string>{store_page + hostile_encoded});
    EXPECT_EQ(house(), nullptr);
    EXPECT_EQ(counter()->presses, 0);
  } else {
    EXPECT_TRUE(host->opened_urls().empty());
    EXPECT_EQ(counter()->presses, 1);
  }
  for (const std::string& url : host->opened_urls()) EXPECT_EQ(url.rfind(store_page, 0), 0u) << url;
  // No frame waited on the server or on decoding. A pump that waited would take at least one of
  // the network limits set above (a second to connect, a second of stall; the drip sends a byte
  // a second), so the bound sits well under them and well over what work a frame does under the
  // sanitizers on a busy machine: this checks waiting, not speed (the bench measures frame cost).
  constexpr double wait_bound_ms = 400;
  EXPECT_LT(timed->longest_pump_ms, wait_bound_ms)
      << "the longest pump took " << timed->longest_pump_ms << " ms";
}

INSTANTIATE_TEST_SUITE_P(Servers, HouseFaults, ::testing::ValuesIn(faults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace heartfill::test
