// HTTP requests and picture loads against a loopback server: replies and failures arrive as
// async records, redirects and schemes are limited, bodies are capped, and a downloaded
// picture is only ever decoded as a PNG of a sensible size. Off-screen each result comes a
// fixed number of steps after its request, even from a server that never answers. The HTTP
// library loads while the host starts: requests made before it is ready go out once it is, a
// library that cannot be loaded fails every request with its reason, and a host may close
// while it still loads.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/sdl/network_delivery.hpp"
#include "sdl_test_support.hpp"
#include "silent_server.hpp"

namespace heartfill::test {
namespace {

// Holds a host's HTTP library back, on the thread that loads it, until the gate opens.
class LibraryGate {
 public:
  // For SdlHostOptions::http_before_load.
  std::function<void()> hold() {
    return [this] {
      std::unique_lock lock(mutex_);
      reached_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return open_; });
    };
  }
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Whether the loader came to the gate within a bounded wait.
  bool reached(std::chrono::milliseconds within = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, within, [this] { return reached_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool open_ = false;
};

// The HTTP library the fixture's host is given, and its time limits.
struct LibraryChoice {
  bool held = false;          // held back at a gate until the test opens it
  std::string library;        // empty: the real one
  bool short_limits = false;  // a server that never answers is given up within seconds
};

// Long enough that, unwaited for, a reply would come dozens of off-screen steps late.
constexpr auto server_delay = std::chrono::milliseconds(300);

class Network : public ::testing::Test {
 protected:
  Network() : Network(LibraryChoice{}) {}
  explicit Network(const LibraryChoice& choice)
      : host(HEARTFILL_ASSETS, true, std::nullopt, [this, choice](SdlHostOptions& o) {
          // Frames go on while the library is held back, as in a window, where no step waits
          // on the network.
          if (choice.held) {
            o.http_before_load = gate.hold();
            o.network_pace = DeliverySchedule::Pace::as_arrived;
          }
          o.http_library = choice.library;
          if (choice.short_limits) {
            o.http_connect_ms = 1000;
            o.http_total_ms = 1500;
            o.http_stall_seconds = 1;
          }
        }) {
    server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.body, "text/plain");
    });
    server.Post("/late", [](const httplib::Request& req, httplib::Response& res) {
      std::this_thread::sleep_for(server_delay);
      res.set_content(req.body, "text/plain");
    });
    server.Post("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(2 << 20, 'x'), "text/plain");
    });
    // Replies of the most bytes a POST may bring, and one byte more.
    server.Post("/4k", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(4096, 'k'), "text/plain");
    });
    server.Post("/4k-and-1", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(4097, 'k'), "text/plain");
    });
    server.Post("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("com.example.error.page", "text/plain");
    });
    // /hop/N redirects N more times before landing on /echo.
    server.Post(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      const int n = std::stoi(req.matches[1]);
      res.status = 307;
      res.set_header("Location", n <= 1 ? "/echo" : "/hop/" + std::to_string(n - 1));
    });
    server.Post("/to-file", [](const httplib::Request&, httplib::Response& res) {
      res.status = 307;
      res.set_header("Location", "file:///etc/hostname");
    });
    server.Get("/pic.png", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(png, "image/png");
    });
    server.Get("/late.png", [this](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(server_delay);
      res.set_content(png, "image/png");
    });
    server.Get("/huge.png", [](const httplib::Request&, httplib::Response& res) {
      // A header that claims 5000 x 10: refused before anything decodes it.
      std::string d("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x13\x88\0\0\0\x0a\x08\x06\0\0\0", 29);
      res.set_content(d + std::string(100, '\0'), "image/png");
    });
    // A sensible 10 x 10 header, then more bytes than a picture may take.
    server.Get("/fat.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(png_head(10, 10) + std::string(9 << 20, '\0'), "image/png");
    });
    // A sensible header over bytes that do not decode.
    server.Get("/broken.png", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(png_head(10, 10) + std::string(100, '\x55'), "image/png");
    });
    server.Get("/pic.svg", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(
          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"><rect "
          "width=\"10\" height=\"10\"/></svg>",
          "image/png");
    });
    server.set_keep_alive_max_count(1);  // one request a connection: stop() need not wait
    port = server.bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    rt = std::make_unique<Runtime>(*host.host, SpriteTable{},
                                   std::vector<RoomDef>{RoomDef{"test", 800, 600, {}, {}}});
    host.host->attach(*rt);
    rt->start();
    recorder = &rt->create<Recorder>(0, 0, 0);
    png = make_png();
  }
  ~Network() override {
    gate.open();  // the host waits for its loader as it closes
    server.stop();
    thread.join();
  }

  // A 40 x 30 PNG: the host's own screenshot of a frame filled with blue.
  std::string make_png() {
    SdlHostOptions o;
    o.offscreen = true;
    o.assets_dir = HEARTFILL_ASSETS;
    o.storage_dir = host.storage.str();
    o.log = [](const std::string&) {};
    std::string error;
    auto painter = SdlHost::create(o, error);
    SpriteTable none;
    painter->use_sprites(none);
    DrawList list;
    list.transform = ViewTransform{Rect{0, 0, 40, 30}, Rect{0, 0, 40, 30}, Size{40, 30}};
    DrawCmd fill;
    fill.kind = DrawCmd::Kind::rect;
    fill.x2 = 40;
    fill.y2 = 30;
    fill.colour = make_colour(0, 0, 255);
    list.commands.push_back(fill);
    painter->present(list);
    const auto path = host.storage.path() / "blue.png";
    EXPECT_TRUE(painter->save_png(path.string()));
    EXPECT_TRUE(painter->finish_pictures().empty());
    return read_file(path);
  }

  // The signature and header chunk of a PNG of w x h, without a valid checksum or any data.
  static std::string png_head(std::uint32_t w, std::uint32_t h) {
    std::string d("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR", 16);
    for (std::uint32_t v : {w, h})
      for (int shift = 24; shift >= 0; shift -= 8) d += static_cast<char>((v >> shift) & 255);
    return d + std::string("\x08\x06\0\0\0\0\0\0\0", 9);
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }

  // Steps until a record of `kind` arrives (a bounded wait for the other thread, not a timing).
  AsyncRecord await(AsyncKind kind) {
    for (int i = 0; i < 5000; ++i) {
      rt->step();
      for (auto it = recorder->events.begin(); it != recorder->events.end(); ++it)
        if (it->first == kind) {
          AsyncRecord r = it->second;
          recorder->events.erase(it);
          return r;
        }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ADD_FAILURE() << "no async record arrived";
    return {};
  }

  LibraryGate gate;
  OffscreenHost host;
  httplib::Server server;
  int port = 0;
  std::thread thread;
  std::string png;
  std::unique_ptr<Runtime> rt;
  Recorder* recorder = nullptr;
};

TEST_F(Network, RepliesAndFailuresOfPosts) {
  struct Case {
    std::string url;
    std::string body;
    double status;
    double http_status;  // -1: any
    std::string result;  // checked when status is 0
  };
  const std::vector<Case> cases = {
      {url("/echo"), "com.example.promoted", 0, 200, "com.example.promoted"},
      {url("/echo"), "", 0, 200, ""},
      {url("/hop/3"), "three redirects", 0, 200, "three redirects"},
      {url("/hop/4"), "four redirects", -1, -1, ""},
      {url("/fail"), "", -1, 500, ""},  // an error page is no reply to act on
      {url("/missing"), "", -1, 404, ""},
      {url("/4k"), "", 0, 200, std::string(4096, 'k')},
      {url("/4k-and-1"), "", -1, -1, ""},  // longer than the cap
      {url("/big"), "", -1, -1, ""},
      {url("/to-file"), "", -1, -1, ""},
      {"ftp://127.0.0.1:" + std::to_string(port) + "/x", "", -1, -1, ""},
      {"http://127.0.0.1:1/closed", "", -1, -1, ""},
  };
  for (const Case& c : cases) {
    const int id = host.host->http_post(c.url, c.body);
    const AsyncRecord r = await(AsyncKind::http);
    EXPECT_EQ(r.number("id"), id) << c.url;
    EXPECT_EQ(r.number("status"), c.status) << c.url;
    if (c.http_status >= 0) {
      EXPECT_EQ(r.number("http_status"), c.http_status) << c.url;
    }
    if (c.status == 0) {
      EXPECT_EQ(r.text("result"), c.result) << c.url;
    }
  }
}

TEST_F(Network, APngPictureLoadsAndDraws) {
  const SpriteId pic = rt->sprites().add_picture("promo");
  host.host->load_image(url("/pic.png"), pic);
  const AsyncRecord r = await(AsyncKind::image_loaded);
  EXPECT_EQ(r.number("id"), pic);
  EXPECT_EQ(r.number("status"), 0);
  ASSERT_TRUE(rt->sprites().picture_exists(pic));
  EXPECT_EQ(rt->sprites().get(pic)->width, 40);
  EXPECT_EQ(rt->sprites().get(pic)->height, 30);

  DrawList list;
  list.transform = ViewTransform{Rect{0, 0, 800, 600}, Rect{0, 0, 800, 600}, Size{800, 600}};
  Canvas c(list, rt->sprites(), host.host->metrics());
  c.sprite(pic, 0, 100, 100, 2, 2, 0, c_white, 1);
  host.host->present(list);
  const SurfacePixels p = host.host->pixels().value();
  EXPECT_TRUE(near_rgb(p.at(170, 150), 0, 0, 255));
  EXPECT_TRUE(near_rgb(p.at(185, 150), 0, 0, 0));
}

// The house advert's first frame: a dim comes over a screen drawn plain, with an opaque picture
// over it, and what lies beneath is kept as the dim is blended, the part the picture covers
// (blended nowhere) included: when the picture then shrinks, that part shows the screen dimmed.
TEST_F(Network, WhatAPictureOverANewDimCoversIsKeptForWhenItShrinks) {
  const SpriteId pic = rt->sprites().add_picture("promo");
  host.host->load_image(url("/pic.png"), pic);
  ASSERT_EQ(await(AsyncKind::image_loaded).number("status"), 0);
  auto frame = [&](double dim, double scale) {
    DrawList list;
    list.transform = ViewTransform{Rect{0, 0, 800, 600}, Rect{0, 0, 800, 600}, Size{800, 600}};
    Canvas c(list, rt->sprites(), host.host->metrics());
    c.rect(0, 0, 800, 600, make_colour(0, 255, 0), 1);
    if (dim > 0) c.rect(0, 0, 800, 600, c_black, dim);
    c.sprite(pic, 0, 400 - 20 * scale, 300 - 15 * scale, scale, scale, 0, c_white, 1);
    host.host->present(list);
    return host.host->pixels().value();
  };
  frame(0, 1);
  const SurfacePixels large = frame(0.5, 8);  // 320 x 240 about the middle
  EXPECT_TRUE(near_rgb(large.at(300, 250), 0, 0, 255));
  EXPECT_TRUE(near_rgb(large.at(100, 100), 0, 128, 0, 2));
  const SurfacePixels small = frame(0.5, 1);
  EXPECT_TRUE(near_rgb(small.at(300, 250), 0, 128, 0, 2));
  EXPECT_TRUE(near_rgb(small.at(400, 300), 0, 0, 255));
}

// A picture the frame shown does not draw changes nothing on the screen when it arrives: the
// frames stay unchanged, not drawn whole again (a large one would cost a whole frame where
// there are no threads).
TEST_F(Network, APictureNotShownArrivesWithoutDrawingTheFrameAgain) {
  rt->step();
  const std::uint64_t presents = host.host->render_stats().presents;
  const SpriteId pic = rt->sprites().add_picture("promo");
  host.host->load_image(url("/pic.png"), pic);
  EXPECT_EQ(await(AsyncKind::image_loaded).number("status"), 0);
  rt->step();
  EXPECT_EQ(host.host->render_stats().presents, presents);
}

TEST_F(Network, PicturesThatAreNotSensiblePngsAreRefused) {
  for (const std::string path :
       {"/huge.png", "/pic.svg", "/missing.png", "/fat.png", "/broken.png"}) {
    const SpriteId pic = rt->sprites().add_picture("promo" + path);
    host.host->load_image(url(path), pic);
    const AsyncRecord r = await(AsyncKind::image_loaded);
    EXPECT_EQ(r.number("id"), pic) << path;
    EXPECT_LT(r.number("status"), 0) << path;
    EXPECT_FALSE(rt->sprites().picture_exists(pic)) << path;
  }
  // The reasons are in the log.
  std::string log;
  for (const auto& l : host.log) log += l + "\n";
  EXPECT_NE(log.find("larger than 4096"), std::string::npos) << log;
  EXPECT_NE(log.find("not a PNG"), std::string::npos) << log;
  EXPECT_NE(log.find("HTTP status 404"), std::string::npos) << log;
  EXPECT_NE(log.find("longer than 8388608 bytes"), std::string::npos) << log;
  EXPECT_NE(log.find("cannot be decoded"), std::string::npos) << log;
}

// An off-screen host takes its results on steps (its default): each comes exactly
// DeliverySchedule::latency_steps steps after its request, whether the server answers at once or
// after the steps would have run past it, and a server that never answers still ends the request
// at its time limit, with the failure reported, at that same step.
class NetworkOnSteps : public Network {
 protected:
  NetworkOnSteps() : Network(LibraryChoice{false, "", true}) {}

  std::string silent_url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(silent.port()) + path;
  }

  // Steps at full speed until a record arrives, at most `limit` steps; the steps it took (0:
  // none arrived) and the record.
  std::pair<int, AsyncRecord> steps_to_record(int limit = 100) {
    for (int n = 1; n <= limit; ++n) {
      rt->step();
      if (!recorder->events.empty()) {
        AsyncRecord r = recorder->events.front().second;
        recorder->events.clear();
        return {n, r};
      }
    }
    return {0, {}};
  }

  bool logged(const std::string& start, const std::string& part) const {
    for (const std::string& l : host.log)
      if (l.rfind(start, 0) == 0 && l.find(part) != std::string::npos) return true;
    return false;
  }

  std::string log_text() const {
    std::string text;
    for (const std::string& l : host.log) text += l + "\n";
    return text;
  }

  SilentServer silent;
};

TEST_F(NetworkOnSteps, EachResultComesTheSameNumberOfStepsAfterItsRequest) {
  // The library loads while the first requests wait: that costs no step either.
  struct Case {
    const char* name;
    bool picture;
    std::string path;
    double status;
  };
  const std::vector<Case> cases = {
      {"an immediate reply", false, "/echo", 0}, {"a late reply", false, "/late", 0},
      {"an error page", false, "/missing", -1},  {"a picture", true, "/pic.png", 0},
      {"a late picture", true, "/late.png", 0},  {"a missing picture", true, "/missing.png", -1},
  };
  for (const Case& c : cases) {
    SpriteId pic = no_sprite;
    int id = 0;
    if (c.picture) {
      pic = rt->sprites().add_picture("promo");
      host.host->load_image(url(c.path), pic);
    } else {
      id = host.host->http_post(url(c.path), c.name);
    }
    const auto [steps, r] = steps_to_record();
    EXPECT_EQ(steps, static_cast<int>(DeliverySchedule::latency_steps)) << c.name;
    EXPECT_EQ(r.number("status"), c.status) << c.name;
    if (c.picture) {
      EXPECT_EQ(r.number("id"), pic) << c.name;
      EXPECT_EQ(rt->sprites().picture_exists(pic), c.status == 0) << c.name;
    } else {
      EXPECT_EQ(r.number("id"), id) << c.name;
      if (c.status == 0) {
        EXPECT_EQ(r.text("result"), c.name);
      }
    }
  }
}

TEST_F(NetworkOnSteps, AServerThatNeverAnswersEndsTheRequestAtItsTimeLimitWithTheFailure) {
  EXPECT_EQ(host.host->network_waited_seconds(), 0);
  const int id = host.host->http_post(silent_url("/id"), "");
  auto [steps, r] = steps_to_record();
  // The step it was due at waited in place for most of the 1.5 s limit, and says so.
  const double waited = host.host->network_waited_seconds();
  EXPECT_GT(waited, 0.8);
  EXPECT_LT(waited, 1.5 + sdl::NetworkDelivery::grace_seconds);
  EXPECT_EQ(steps, static_cast<int>(DeliverySchedule::latency_steps));
  EXPECT_EQ(r.number("id"), id);
  EXPECT_EQ(r.number("status"), -1);
  EXPECT_TRUE(logged("http " + std::to_string(id) + ": ", "Timeout")) << log_text();

  const SpriteId pic = rt->sprites().add_picture("promo");
  host.host->load_image(silent_url("/pic.png"), pic);
  std::tie(steps, r) = steps_to_record();
  EXPECT_EQ(steps, static_cast<int>(DeliverySchedule::latency_steps));
  EXPECT_EQ(r.number("id"), pic);
  EXPECT_EQ(r.number("status"), -1);
  EXPECT_FALSE(rt->sprites().picture_exists(pic));
  EXPECT_TRUE(logged("image " + std::to_string(pic) + ": ", "Timeout")) << log_text();
}

class NetworkWhileLoading : public Network {
 protected:
  NetworkWhileLoading() : Network(LibraryChoice{true, ""}) {}
};

// The library is opened as the frame after the one drawn next after the first request begins,
// not before: a run that never asks the network never loads it, and the frame drawn as the
// request is made (the main screen's first) does not share its time with the loading.
TEST_F(NetworkWhileLoading, RequestsMadeBeforeTheLibraryIsReadyGoOutOnceItIs) {
  for (int i = 0; i < 10; ++i) rt->step();
  EXPECT_FALSE(gate.reached(std::chrono::milliseconds(200)));
  const int post = host.host->http_post(url("/echo"), "made while loading");
  rt->step();
  EXPECT_FALSE(gate.reached(std::chrono::milliseconds(200)));
  rt->step();
  ASSERT_TRUE(gate.reached());
  const SpriteId pic = rt->sprites().add_picture("promo");
  host.host->load_image(url("/pic.png"), pic);
  // Frames go on meanwhile, and nothing ends.
  for (int i = 0; i < 30; ++i) rt->step();
  EXPECT_TRUE(recorder->events.empty());

  gate.open();
  const AsyncRecord r = await(AsyncKind::http);
  EXPECT_EQ(r.number("id"), post);
  EXPECT_EQ(r.number("status"), 0);
  EXPECT_EQ(r.text("result"), "made while loading");
  const AsyncRecord p = await(AsyncKind::image_loaded);
  EXPECT_EQ(p.number("id"), pic);
  EXPECT_EQ(p.number("status"), 0);
  EXPECT_TRUE(rt->sprites().picture_exists(pic));
}

struct MissingLibrary {
  const char* name;
  std::string library;
  std::string reason;  // what the loader said, in part
};

// Test names show a case by its name.
void PrintTo(const MissingLibrary& m, std::ostream* os) {
  *os << m.name;
}

const std::vector<MissingLibrary> missing_libraries = {
    {"no_such_file", "/nonexistent/libheartfill-no-curl.so.4", "No such file or directory"},
    {"a_library_without_its_functions", "libm.so.6", "lacks curl_global_init"},
};

class NetworkWithoutLibrary : public Network, public ::testing::WithParamInterface<MissingLibrary> {
 protected:
  NetworkWithoutLibrary() : Network(LibraryChoice{false, GetParam().library}) {}

  std::vector<std::string> log_lines_with(const std::string& part) const {
    std::vector<std::string> found;
    for (const std::string& l : host.log)
      if (l.find(part) != std::string::npos) found.push_back(l);
    return found;
  }
};

TEST_P(NetworkWithoutLibrary, EveryRequestFailsWithTheReasonLoggedOnce) {
#if !HEARTFILL_CURL_DLOPEN
  GTEST_SKIP() << "libcurl is linked into this build: no library is opened by name";
#endif
  const MissingLibrary& m = GetParam();
  // Two posts and a picture made at once (before or after the loader gave up), then one more
  // post once the failure is known.
  std::vector<int> posts = {host.host->http_post(url("/echo"), "one"),
                            host.host->http_post(url("/echo"), "two")};
  const SpriteId pic = rt->sprites().add_picture("promo");
  host.host->load_image(url("/pic.png"), pic);
  std::vector<AsyncRecord> ends = {await(AsyncKind::http), await(AsyncKind::http)};
  const AsyncRecord p = await(AsyncKind::image_loaded);
  posts.push_back(host.host->http_post(url("/echo"), "three"));
  ends.push_back(await(AsyncKind::http));
  for (int i = 0; i < 60; ++i) rt->step();

  for (std::size_t i = 0; i < posts.size(); ++i) {
    EXPECT_EQ(ends[i].number("id"), posts[i]);
    EXPECT_EQ(ends[i].number("status"), -1);
    const auto lines = log_lines_with("http " + std::to_string(posts[i]) + ": ");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(m.library), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find(m.reason), std::string::npos) << lines[0];
  }
  EXPECT_EQ(p.number("id"), pic);
  EXPECT_LT(p.number("status"), 0);
  EXPECT_FALSE(rt->sprites().picture_exists(pic));
  EXPECT_EQ(log_lines_with("image " + std::to_string(pic) + ": ").size(), 1u);
  const auto load_lines = log_lines_with("every request fails");
  ASSERT_EQ(load_lines.size(), 1u);
  EXPECT_NE(load_lines[0].find(m.library), std::string::npos) << load_lines[0];
  EXPECT_NE(load_lines[0].find(m.reason), std::string::npos) << load_lines[0];
  EXPECT_TRUE(recorder->events.empty());
}

INSTANTIATE_TEST_SUITE_P(Libraries, NetworkWithoutLibrary, ::testing::ValuesIn(missing_libraries),
                         [](const auto& info) { return std::string(info.param.name); });

// A host that closes while its library still loads waits for the loader and frees what it
// loaded (the sanitizer build checks that nothing leaks or is used after it is freed).
TEST(NetworkClosing, AHostClosesWhileItsLibraryLoads) {
  // A request waits for the library, which no frame has let open, and the host closes at once.
  for (int i = 0; i < 3; ++i) {
    OffscreenHost h;
    ASSERT_TRUE(h.host);
    h.host->http_post("http://127.0.0.1:1/never", "");
  }

  LibraryGate gate;
  OffscreenHost h(HEARTFILL_ASSETS, true, std::nullopt,
                  [&gate](SdlHostOptions& o) { o.http_before_load = gate.hold(); });
  ASSERT_TRUE(h.host);
  {
    Runtime rt(*h.host, SpriteTable{}, std::vector<RoomDef>{RoomDef{"test", 800, 600, {}, {}}});
    h.host->attach(rt);
    rt.start();
    h.host->http_post("http://127.0.0.1:1/never", "");
    h.host->load_image("http://127.0.0.1:1/never.png", 1);
    rt.step();  // the frame drawn after the requests
    rt.step();  // the loader starts
  }
  // The loader is held before the library opens; it is let go as the host starts closing, so
  // that the library opens while the host closes.
  ASSERT_TRUE(gate.reached());
  std::atomic<bool> closing = false;
  std::thread opener([&] {
    while (!closing) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    gate.open();
  });
  closing = true;
  h.host.reset();
  opener.join();
  EXPECT_FALSE(h.host);
}

}  // namespace
}  // namespace heartfill::test
