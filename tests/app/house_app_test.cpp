// The house advert through the headless host: the slot and its files, the picture and id
// checks with their attempts, the replacement when the server names this app, the fitted
// picture with its grow-in, the close cross and the store page, and what the elements below
// see meanwhile.
#include "ads/house_app.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../support/press_counter.hpp"
#include "app/app.hpp"
#include "app/state_json.hpp"
#include "app_world.hpp"
#include "build_settings.hpp"
#include "platform/headless/headless_host.hpp"
#include "state/globals.hpp"

namespace heartfill::testing {
namespace {

// The store pages' addresses up to the id.
const std::string android_page =
    std::string(build::promo_android_store_web) + "/store/apps/details?id=";
const std::string ios_page = std::string(build::promo_ios_store_web) + "/app/";

constexpr const char* promo = "http://127.0.0.1:9/app_promo/";
constexpr const char* promoted = "com.example.promoted";

std::vector<RoomDef> house_rooms(double w, double h) {
  View v;
  v.enabled = true;
  v.has_rect = true;
  v.rect = Rect{0, 0, w, h};
  v.port = Port{Rect{0, 0, w, h}, true};
  return {RoomDef{
      "main", w, h, {spawn<PressCounter>(250, 350, 5), spawn<o_HOUSE_APP>(0, 0, house::depth)}, v}};
}

// A room of w x h layout units shown one unit a pixel, holding the counter and the advert.
struct HouseWorld {
  explicit HouseWorld(OsType os = OsType::android, double w = 600, double h = 900,
                      std::uint64_t seed = 1)
      : host(app_temp_dir("house")),
        rt(host, load_sprites(HEARTFILL_ASSETS), house_rooms(w, h), make_app_state()) {
    host.os = os;
    host.window = host.display = Size{w, h};
    rt.resize_surface(w, h);
    Globals& g = globals(rt);
    g.seed = seed;
    rt.seed(seed);
    g.promo_adress_override = promo;
    // Visible bounds beyond the layout, as on a taller display.
    g.bLeftX = -20;
    g.bRightX = w + 20;
    g.bUpY = -50;
    g.bDownY = h + 50;
    rt.start();
  }

  o_HOUSE_APP* house() { return rt.first<o_HOUSE_APP>(); }
  o_HOUSE_APP& the_house() {
    o_HOUSE_APP* h = house();
    if (!h) throw std::runtime_error("no house advert");
    return *h;
  }
  PressCounter* counter() {
    PressCounter* c = nullptr;
    for (Element* e : rt.all_elements())
      if (auto* p = dynamic_cast<PressCounter*>(e)) c = p;
    return c;
  }
  std::string slot_text() { return std::to_string(the_house().current_check); }

  // The picture load in flight ends with a picture of w x h (or fails with a negative status).
  void picture(double w, double h) {
    host.finish_image(rt, the_house().promo_image, true, w, h);
    rt.step();
  }
  void picture_fails() {
    host.finish_image(rt, the_house().promo_image, false);
    rt.step();
  }
  // The id request in flight gets this reply (status 0), or a reply without a result.
  void reply(const std::string& text) {
    AsyncRecord r;
    r.set("id", static_cast<double>(the_house().promo_url_request))
        .set("status", 0.0)
        .set("result", text);
    host.post(AsyncKind::http, std::move(r));
    rt.step();
  }
  void reply_without_result() {
    AsyncRecord r;
    r.set("id", static_cast<double>(the_house().promo_url_request)).set("status", 0.0);
    host.post(AsyncKind::http, std::move(r));
    rt.step();
  }
  // Picture and id in, then the whole grow-in: the advert is shown.
  void show(const std::string& id = promoted, double w = 200, double h = 350) {
    picture(w, h);
    reply(id);
    for (int i = 0; i < 40 && house() && house()->phase() != "shown"; ++i) rt.step();
  }
  void press(double x, double y) {
    host.press(x, y);
    rt.step();
    host.release(x, y);
    rt.step();
  }

  // Log lines from `from` on.
  std::vector<std::string> log_from(std::size_t from) const {
    return {host.log_lines.begin() + static_cast<std::ptrdiff_t>(from), host.log_lines.end()};
  }
  bool logged(const std::string& line) const {
    return std::find(host.log_lines.begin(), host.log_lines.end(), line) != host.log_lines.end();
  }

  std::vector<DrawCmd> drawn(DrawCmd::Kind kind) const {
    std::vector<DrawCmd> out;
    for (const DrawCmd& c : host.last_frame().commands)
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  const DrawCmd* drawn_sprite(SpriteId id) const {
    for (const DrawCmd& c : host.last_frame().commands)
      if (c.kind == DrawCmd::Kind::sprite && c.sprite == id) return &c;
    return nullptr;
  }
  bool others_active() {
    PressCounter* c = counter();
    return c && c->active();
  }

  HeadlessHost host;
  Runtime rt;
};

TEST(HouseAdvert, CreationPicksASlotFromZeroToElevenAndAsksForItsPicture) {
  struct System {
    OsType os;
    const char* letter;
  };
  for (const System sys : {System{OsType::android, "a"}, System{OsType::ios, "i"}}) {
    HouseWorld w(sys.os);
    std::set<int> slots;
    for (int i = 0; i < 400; ++i) {
      const std::size_t log_at = w.host.log_lines.size();
      const std::size_t calls_at = w.host.image_calls.size();
      o_HOUSE_APP& h = w.rt.create<o_HOUSE_APP>(0, 0, 0);
      const std::string n = std::to_string(h.current_check);
      ASSERT_GE(h.current_check, 0);
      ASSERT_LE(h.current_check, 11);
      slots.insert(h.current_check);
      EXPECT_EQ(w.log_from(log_at),
                (std::vector<std::string>{"HOUSE APP object created", "ad drawn" + n,
                                          "House image " + n + " requested"}));
      ASSERT_EQ(w.host.image_calls.size(), calls_at + 1);
      EXPECT_EQ(w.host.image_calls.back().url,
                std::string(promo) + "_house_" + sys.letter + "ZOP" + n + ".png");
      EXPECT_EQ(w.host.image_calls.back().into, h.promo_image);
      EXPECT_EQ(h.depth, -1000);
      EXPECT_EQ(h.count, 1);
      EXPECT_EQ(h.phase(), "picture");
      w.rt.destroy(h);
    }
    EXPECT_EQ(slots.size(), 12u) << "both ends and every slot between are drawn";
  }
}

TEST(HouseAdvert, APictureMoreThanOnePixelWideAndNotZeroHighIsAccepted) {
  struct Case {
    double w, h;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {1, 5, false}, {1, 1, false},    {0, 0, false},      {2, 0, false},
      {2, 1, true},  {200, 350, true}, {4096, 4096, true},
  };
  for (const Case& c : cases) {
    HouseWorld w;
    const std::string n = w.slot_text();
    const std::size_t log_at = w.host.log_lines.size();
    const SpriteId first = w.the_house().promo_image;
    w.picture(c.w, c.h);
    const std::string label = std::to_string(c.w) + " x " + std::to_string(c.h);
    if (c.accepted) {
      EXPECT_EQ(w.log_from(log_at),
                (std::vector<std::string>{std::to_string(first), "HOUSE APP image loaded",
                                          "App id " + n + " requested"}))
          << label;
      ASSERT_EQ(w.host.http_calls.size(), 1u) << label;
      EXPECT_EQ(w.host.http_calls[0].url, std::string(promo) + "_house_aZOP" + n + ".php");
      EXPECT_EQ(w.host.http_calls[0].body, "");
      EXPECT_EQ(w.the_house().count, 3) << label;
      EXPECT_EQ(w.the_house().phase(), "id") << label;
    } else {
      // One retry from the same address, with the count of attempts left: 0.
      EXPECT_EQ(w.log_from(log_at),
                (std::vector<std::string>{std::to_string(first),
                                          "Loading image " + n + " failed, retry 0"}))
          << label;
      ASSERT_EQ(w.host.image_calls.size(), 2u) << label;
      EXPECT_EQ(w.host.image_calls[1].url, w.host.image_calls[0].url);
      EXPECT_NE(w.the_house().promo_image, first) << "a new handle for the retry";
      EXPECT_FALSE(w.rt.sprites().get(first)) << "the refused picture is freed";
      EXPECT_TRUE(w.host.http_calls.empty()) << label;
      // The second attempt decides: another bad picture removes the overlay.
      w.picture(c.w, c.h);
      EXPECT_EQ(w.house(), nullptr) << label;
      EXPECT_EQ(w.host.log_lines.back(), "HOUSE APP object destroyed");
      EXPECT_EQ(w.host.image_calls.size(), 2u);
    }
  }
}

TEST(HouseAdvert, APictureThatFailsOnceIsRetriedAndTheSecondAttemptDecides) {
  HouseWorld w;
  const std::string n = w.slot_text();
  w.picture(1, 300);
  EXPECT_TRUE(w.logged("Loading image " + n + " failed, retry 0"));
  w.show();
  EXPECT_EQ(w.the_house().phase(), "shown");
}

TEST(HouseAdvert, ANegativeStatusSpendsNoAttemptAndLeavesTheOverlayInvisible) {
  HouseWorld w;
  w.picture_fails();
  EXPECT_EQ(w.the_house().count, 1);
  EXPECT_EQ(w.host.image_calls.size(), 1u) << "nothing is retried";
  // The id request too.
  HouseWorld v;
  v.picture(200, 350);
  AsyncRecord r;
  r.set("id", static_cast<double>(v.the_house().promo_url_request))
      .set("status", -1.0)
      .set("result", std::string(promoted));
  v.host.post(AsyncKind::http, std::move(r));
  v.rt.step();
  EXPECT_EQ(v.the_house().count, 3);
  EXPECT_EQ(v.host.http_calls.size(), 1u);
  for (HouseWorld* world : {&w, &v}) {
    for (int i = 0; i < 100; ++i) world->rt.step();
    EXPECT_NE(world->house(), nullptr);
    EXPECT_TRUE(world->drawn(DrawCmd::Kind::rect).empty()) << "it draws nothing";
    EXPECT_TRUE(world->others_active());
    world->press(300, 400);
    EXPECT_EQ(world->counter()->presses, 1) << "presses go to the elements below";
    EXPECT_TRUE(world->host.opened_urls.empty());
  }
}

TEST(HouseAdvert, RepliesToAnotherHandleAreIgnored) {
  HouseWorld w;
  const SpriteId first = w.the_house().promo_image;
  w.picture(1, 1);                                   // refused: a retry with a new handle
  w.host.finish_image(w.rt, first, true, 200, 350);  // late news of the first attempt
  w.rt.step();
  EXPECT_EQ(w.the_house().phase(), "picture");
  EXPECT_EQ(w.the_house().count, 0);
  w.picture(200, 350);
  const int request = w.the_house().promo_url_request;
  w.reply("short");  // refused: a retry with a new handle
  AsyncRecord late;
  late.set("id", static_cast<double>(request)).set("status", 0.0).set("result", promoted);
  w.host.post(AsyncKind::http, std::move(late));
  w.rt.step();
  EXPECT_EQ(w.the_house().phase(), "id");
  EXPECT_EQ(w.the_house().count, 2);
}

TEST(HouseAdvert, AnIdNeedsMoreThanTenCharactersAndGetsThreeRetries) {
  HouseWorld w;
  const std::string n = w.slot_text();
  w.picture(200, 350);
  const SpriteId picture = w.the_house().promo_image;
  const std::size_t log_at = w.host.log_lines.size();
  w.reply("com.ex.abc");  // 10 characters
  w.reply("");
  w.reply_without_result();
  EXPECT_EQ(w.log_from(log_at), (std::vector<std::string>{
                                    "Loading app id " + n + " failed, retry 2",
                                    "Loading app id " + n + " failed, retry 1",
                                    "Loading app id " + n + " failed, retry 0",
                                }));
  EXPECT_EQ(w.host.http_calls.size(), 4u);
  for (const auto& call : w.host.http_calls) EXPECT_EQ(call.url, w.host.http_calls[0].url);
  w.reply("ten chars!");
  EXPECT_EQ(w.house(), nullptr) << "the fourth bad reply removes it";
  EXPECT_FALSE(w.rt.sprites().get(picture)) << "with the picture it had";
  EXPECT_EQ(w.host.log_lines.back(), "HOUSE APP object destroyed");

  HouseWorld eleven;
  eleven.picture(200, 350);
  eleven.reply("com.ex.abcd");
  EXPECT_TRUE(eleven.logged("HOUSE APP url loaded"));
  EXPECT_EQ(eleven.the_house().phase(), "growing");
  // Characters, not bytes: ten non-ASCII letters are still ten.
  HouseWorld wide;
  wide.picture(200, 350);
  wide.reply("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
  EXPECT_EQ(wide.the_house().count, 2);
}

TEST(HouseAdvert, TheServerNamingThisAppGivesWayToAFreshOverlay) {
  for (const OsType os : {OsType::android, OsType::ios}) {
    HouseWorld w(os);
    const std::string self = os == OsType::ios ? std::string("id") + build::ios_app_id
                                               : std::string(build::android_package);
    w.picture(200, 350);
    const o_HOUSE_APP* old = w.house();
    const SpriteId old_picture = old->promo_image;
    const std::size_t log_at = w.host.log_lines.size();
    w.reply(self);
    const std::vector<std::string> log = w.log_from(log_at);
    ASSERT_GE(log.size(), 6u);
    EXPECT_EQ(log[0], "HOUSE APP url loaded");
    EXPECT_EQ(log[1], "The same app recreate");
    EXPECT_EQ(log[2], "HOUSE APP object created");
    EXPECT_EQ(log.back(), "HOUSE APP object destroyed");
    EXPECT_EQ(w.rt.count<o_HOUSE_APP>(), 1);
    o_HOUSE_APP& fresh = w.the_house();
    EXPECT_NE(&fresh, old);
    EXPECT_EQ(fresh.phase(), "picture");
    EXPECT_EQ(fresh.count, 1);
    EXPECT_EQ(w.host.image_calls.size(), 2u);
    EXPECT_FALSE(w.rt.sprites().get(old_picture));
    EXPECT_TRUE(w.host.opened_urls.empty());
  }
  // One character more, a line break, is another app: shown and linked.
  HouseWorld w;
  w.show(std::string(build::android_package) + "\n");
  ASSERT_EQ(w.the_house().phase(), "shown");
  w.press(300, 400);
  EXPECT_EQ(w.host.opened_urls,
            std::vector<std::string>{android_page + std::string(build::android_package) + "%0A"});
}

// A server that names this app in every slot: the overlay gives way three times in a row (four
// pictures and four id requests in all), then gives up for this entry of the main screen and
// says so; nothing more is asked for and nothing is shown.
TEST(HouseAdvert, GivingWayEndsAfterThreeReplacementsInARow) {
  HouseWorld w;
  const std::string self = build::android_package;
  for (int overlay = 0; overlay < 4; ++overlay) {
    SCOPED_TRACE("overlay " + std::to_string(overlay));
    ASSERT_TRUE(w.house());
    w.picture(200, 350);
    w.reply(self);
  }
  EXPECT_EQ(w.rt.count<o_HOUSE_APP>(), 0);
  EXPECT_EQ(w.host.image_calls.size(), 4u);
  EXPECT_EQ(w.host.http_calls.size(), 4u);
  EXPECT_EQ(std::count(w.host.log_lines.begin(), w.host.log_lines.end(), "The same app recreate"),
            3);
  EXPECT_TRUE(w.logged(
      "House ad: the promotion server named this app 4 times in a row; no house advert until "
      "the main screen opens again"));
  for (int i = 0; i < 100; ++i) w.rt.step();
  EXPECT_EQ(w.host.image_calls.size(), 4u);
  EXPECT_EQ(w.host.http_calls.size(), 4u);
  EXPECT_TRUE(w.others_active());
}

// While the advert is shown the app's last frame stays under its backdrop: the elements below
// neither step nor draw, but what they drew last is drawn first, then the overlay over it; once
// the advert is closed they draw themselves again.
TEST(HouseAdvert, TheAppsLastFrameStaysUnderTheShownAdvert) {
  HouseWorld w;
  const SpriteId counter_art = w.counter()->sprite_index;
  ASSERT_NE(counter_art, no_sprite);
  w.show();
  ASSERT_EQ(w.the_house().phase(), "shown");
  ASSERT_FALSE(w.others_active());
  w.rt.step();
  const auto& commands = w.host.last_frame().commands;
  const auto counter = std::find_if(commands.begin(), commands.end(), [&](const DrawCmd& c) {
    return c.kind == DrawCmd::Kind::sprite && c.sprite == counter_art;
  });
  const auto backdrop = std::find_if(commands.begin(), commands.end(), [](const DrawCmd& c) {
    return c.kind == DrawCmd::Kind::rect && c.alpha == house::backdrop_alpha;
  });
  ASSERT_NE(counter, commands.end());
  ASSERT_NE(backdrop, commands.end());
  EXPECT_LT(counter - commands.begin(), backdrop - commands.begin());
  // The overlay's own drawing is there once, over the kept frame.
  EXPECT_EQ(w.drawn(DrawCmd::Kind::rect).size(), 1u);
  w.press(300, 400);
  ASSERT_TRUE(w.others_active());
  EXPECT_TRUE(w.drawn_sprite(counter_art));
  EXPECT_TRUE(w.drawn(DrawCmd::Kind::rect).empty());
}

TEST(HouseAdvert, ThePictureFillsTheLayoutLessItsMarginAndGrowsInCentred) {
  HouseWorld w;  // 600 x 900
  w.picture(200, 350);
  w.reply(promoted);
  o_HOUSE_APP& h = w.the_house();
  const SpriteId pic = h.promo_image;
  // Step by step from the step that begins the show: (backdrop alpha, picture scale, cross).
  for (int frame = 1; frame <= 32; ++frame) {
    w.rt.step();
    if (frame == 1) {
      EXPECT_TRUE(w.logged("House ad ready displaying"));
      EXPECT_EQ(h.scale, 2);
      EXPECT_EQ(h.xpos, 100);
      EXPECT_EQ(h.ypos, 100);
      EXPECT_EQ(h.sprw, 200);
      EXPECT_EQ(h.sprh, 350);
    }
    const double g = std::min(frame, 15) / 15.0;
    const auto rects = w.drawn(DrawCmd::Kind::rect);
    ASSERT_EQ(rects.size(), 1u) << frame;
    EXPECT_NEAR(rects[0].alpha, 0.8 * g, 1e-9) << frame;
    EXPECT_EQ(rects[0].colour, c_black);
    EXPECT_EQ(rects[0].x, -20);
    EXPECT_EQ(rects[0].y, -50);
    EXPECT_EQ(rects[0].x2, 620);
    EXPECT_EQ(rects[0].y2, 950);
    const DrawCmd* p = w.drawn_sprite(pic);
    ASSERT_NE(p, nullptr) << frame;
    const double s = frame < 30 ? 2 * g : 2;
    EXPECT_NEAR(p->xs, s, 1e-9) << frame;
    EXPECT_NEAR(p->ys, s, 1e-9) << frame;
    EXPECT_NEAR(p->x, (600 - 200 * s) / 2, 1e-9) << frame;
    EXPECT_NEAR(p->y, (900 - 350 * s) / 2, 1e-9) << frame;
    EXPECT_EQ(p->colour, c_white);
    EXPECT_EQ(p->alpha, 1);
    const DrawCmd* cross = w.drawn_sprite(w.rt.sprite("s_circle_cross"));
    EXPECT_EQ(cross != nullptr, frame >= 30) << frame;
    if (cross) {
      EXPECT_EQ(cross->x, 500);
      EXPECT_EQ(cross->y, 100);
      EXPECT_EQ(cross->xs, 1);
    }
    // All others run until the 30th step of the show.
    EXPECT_EQ(w.others_active(), frame < 30) << frame;
    EXPECT_EQ(h.phase(), frame < 30 ? "growing" : "shown") << frame;
  }
}

TEST(HouseAdvert, PressesNearTheCrossCloseItAndAnyOtherOpensTheStorePage) {
  struct Case {
    double x, y;
    bool closes;
  };
  const std::vector<Case> cases = {
      {500, 100, true},  {450, 50, true},   {550, 150, true}, {450, 150, true},
      {550, 50, true},   {300, 400, false}, {50, 850, false}, {449, 100, false},
      {551, 100, false}, {500, 151, false}, {500, 49, false},
  };
  for (const Case& c : cases) {
    HouseWorld w;
    w.show();
    ASSERT_EQ(w.the_house().phase(), "shown");
    const SpriteId pic = w.the_house().promo_image;
    ASSERT_FALSE(w.others_active());
    const std::size_t log_at = w.host.log_lines.size();
    w.press(c.x, c.y);
    const std::string at = std::to_string(c.x) + ", " + std::to_string(c.y);
    EXPECT_EQ(w.house(), nullptr) << at;
    EXPECT_TRUE(w.others_active()) << at;
    // The whole tap was the advert's: its release reaches nothing the advert activated again
    // (else one tap would open the store page and act on the element under it too).
    EXPECT_EQ(w.counter()->presses, 0) << "the press was the advert's: " << at;
    EXPECT_EQ(w.counter()->releases, 0) << at;
    EXPECT_EQ(w.counter()->releases_anywhere, 0) << at;
    EXPECT_FALSE(w.rt.sprites().get(pic)) << "the picture is freed: " << at;
    const std::vector<std::string> log = w.log_from(log_at);
    ASSERT_EQ(log.size(), 2u) << at;
    EXPECT_EQ(log[0], c.closes ? "House add dismissed" : "House add clicked") << at;
    EXPECT_EQ(log[1], "HOUSE APP object destroyed");
    if (c.closes) {
      EXPECT_TRUE(w.host.opened_urls.empty()) << at;
    } else {
      EXPECT_EQ(w.host.opened_urls, std::vector<std::string>{android_page + "com.example.promoted"})
          << at;
    }
    // The elements below take presses again.
    w.press(300, 400);
    EXPECT_EQ(w.counter()->presses, 1) << at;
    EXPECT_EQ(w.counter()->releases, 1) << at;
    EXPECT_EQ(w.counter()->releases_anywhere, 1) << at;
  }
}

TEST(HouseAdvert, PressesDuringTheGrowInReachTheElementsBelow) {
  HouseWorld w;
  w.picture(200, 350);
  w.reply(promoted);
  w.rt.step();                                     // the show begins
  for (int i = 0; i < 12; ++i) w.press(300, 400);  // 24 steps of the 30
  EXPECT_EQ(w.counter()->presses, 12);
  EXPECT_EQ(w.the_house().phase(), "growing");
  EXPECT_TRUE(w.host.opened_urls.empty());
}

// A host panel in front (the rate question, a shown advert) takes every tap, so an advert shown
// under it could not be closed, and the elements it deactivated would miss the panel's outcome
// until it were: the advert waits with its show until no panel is open.
TEST(HouseAdvert, WhileAHostPanelIsOpenTheShowWaits) {
  HouseWorld w;
  w.host.ask_question("Rate us?");
  w.picture(200, 350);
  w.reply(promoted);
  for (int i = 0; i < 60; ++i) w.rt.step();
  EXPECT_EQ(w.the_house().displayed, 0);
  EXPECT_TRUE(w.others_active());
  ASSERT_TRUE(w.host.panels().answer_question(false, w.host.metrics()));
  w.rt.step();
  EXPECT_EQ(w.the_house().displayed, 1);
  for (int i = 0; i < 30; ++i) w.rt.step();
  EXPECT_EQ(w.the_house().phase(), "shown");
  EXPECT_FALSE(w.others_active());
}

TEST(HouseAdvert, OnIosTheStorePageTakesTheIdAsItsLastPathSegment) {
  HouseWorld w(OsType::ios);
  w.show("id1000000003");
  w.press(300, 400);
  EXPECT_EQ(w.host.opened_urls, std::vector<std::string>{ios_page + "id1000000003"});
  // An id that would climb the store's path opens nothing.
  HouseWorld climb(OsType::ios);
  climb.show("..");
  climb.press(300, 400);
  EXPECT_TRUE(climb.host.opened_urls.empty());
}

TEST(HouseAdvert, TheStateLineFollowsThePhases) {
  HouseWorld w;
  // The "house" key and its value (null or one object), wherever it stands in the line.
  auto house_of = [&w] {
    const std::string line = state_json(w.rt, {});
    const auto at = line.find("\"house\":");
    if (at == std::string::npos) return line;
    std::size_t end = at + 8;
    if (line.compare(end, 4, "null") == 0) return line.substr(at, 12);
    for (int depth = 0; end < line.size(); ++end) {
      depth += line[end] == '{' ? 1 : line[end] == '}' ? -1 : 0;
      if (depth == 0) break;
    }
    return line.substr(at, end + 1 - at);
  };
  const std::string n = w.slot_text();
  EXPECT_EQ(house_of(),
            "\"house\":{\"slot\":" + n + ",\"phase\":\"picture\",\"delay\":30,\"count\":1}");
  w.picture(200, 350);
  EXPECT_EQ(house_of(), "\"house\":{\"slot\":" + n + ",\"phase\":\"id\",\"delay\":30,\"count\":3}");
  w.reply(promoted);
  w.rt.step();
  EXPECT_EQ(house_of(),
            "\"house\":{\"slot\":" + n + ",\"phase\":\"growing\",\"delay\":29,\"count\":3}");
  for (int i = 0; i < 29; ++i) w.rt.step();
  EXPECT_EQ(house_of(),
            "\"house\":{\"slot\":" + n + ",\"phase\":\"shown\",\"delay\":0,\"count\":3}");
  w.press(500, 100);
  EXPECT_EQ(house_of(), "\"house\":null");
}

}  // namespace
}  // namespace heartfill::testing
