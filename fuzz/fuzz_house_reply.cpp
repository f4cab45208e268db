// Fuzzes the house advert with what a promotion server sends: the input is the picture's bytes,
// then the replies to the id requests, each part after a line "--". The picture is judged as
// the SDL host judges it (a PNG header of at most 4096 a side gives a picture of that size,
// anything else a failed load); each id request in turn gets the next reply. The advert is
// stepped through its whole life and, if it shows, pressed at a point the input picks.
// Whatever the replies, nothing but the store's page with an encoded id is ever opened, at
// most one advert exists, and without one every element is active again.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ads/house_app.hpp"
#include "build_settings.hpp"
#include "platform/headless/headless_host.hpp"
#include "platform/runtime.hpp"
#include "platform/sdl/png_header.hpp"
#include "state/globals.hpp"

namespace {

using namespace heartfill;

std::vector<std::string_view> parts_of(std::string_view input) {
  static constexpr std::string_view separator = "\n--\n";
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = input.find(separator);
    parts.push_back(input.substr(0, at));
    if (at == std::string_view::npos) return parts;
    input.remove_prefix(at + separator.size());
  }
}

bool encoded(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) continue;
    if (c != '%' || i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
        !std::isxdigit(static_cast<unsigned char>(s[i + 2])))
      return false;
    i += 2;
  }
  return true;
}

void fail(const char* what, const std::string& detail) {
  std::fprintf(stderr, "house advert: %s: %s\n", what, detail.c_str());
  std::abort();
}

const SpriteTable& sprites() {
  static const SpriteTable table = [] {
    SpriteTable t;
    if (auto error = t.load_manifest(std::string(build::assets_dir) + "/art/manifest.txt")) {
      std::fprintf(stderr, "cannot load the art manifest: %s\n", error->c_str());
      std::abort();
    }
    return t;
  }();
  return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> parts = parts_of(input);

  static const std::filesystem::path storage =
      std::filesystem::temp_directory_path() / "heartfill-fuzz-house";
  HeadlessHost host(storage);
  auto globals = std::make_unique<Globals>();
  globals->seed = size;
  globals->promo_adress_override = "http://127.0.0.1:9/app_promo/";
  globals->bRightX = 800;
  globals->bDownY = 1280;
  Runtime rt(host, sprites(), {RoomDef{"main", 800, 1280, {spawn<o_HOUSE_APP>(0, 0, -1000)}, {}}},
             std::move(globals));
  rt.seed(size);
  rt.start();

  const std::string store_page =
      std::string(build::promo_android_store_web) + "/store/apps/details?id=";
  const auto picture = sdl::png_size(parts[0]);
  const bool picture_ok = picture && picture->width <= sdl::max_picture_side &&
                          picture->height <= sdl::max_picture_side;
  std::size_t next_reply = 1;
  SpriteId answered = no_sprite;
  int answered_request = 0;
  for (int step = 0; step < 400; ++step) {
    rt.step();
    o_HOUSE_APP* house = rt.first<o_HOUSE_APP>();
    if (rt.count<o_HOUSE_APP>() > 1) fail("more than one advert", std::to_string(step));
    if (!house) break;
    const std::string phase = house->phase();
    if (phase == "picture" && house->promo_image != answered) {
      answered = house->promo_image;
      host.finish_image(rt, answered, picture_ok, picture ? picture->width : 0,
                        picture ? picture->height : 0);
    } else if (phase == "id" && house->promo_url_request != 0 &&
               house->promo_url_request != answered_request) {
      if (next_reply >= parts.size()) break;
      answered_request = house->promo_url_request;
      AsyncRecord r;
      r.set("id", static_cast<double>(answered_request))
          .set("status", 0.0)
          .set("result", std::string(parts[next_reply++]));
      host.post(AsyncKind::http, std::move(r));
    } else if (phase == "shown") {
      const double x = size > 0 ? data[0] * 800.0 / 255 : 400;
      const double y = size > 1 ? data[1] * 1280.0 / 255 : 640;
      host.press(x, y);
      rt.step();
      host.release(x, y);
      rt.step();
      break;
    }
  }

  for (const std::string& url : host.opened_urls) {
    if (url.rfind(store_page, 0) != 0 || !encoded(std::string_view(url).substr(store_page.size())))
      fail("opened outside the store's page", url);
  }
  if (!rt.exists<o_HOUSE_APP>())
    for (Element* e : rt.all_elements())
      if (!e->active()) fail("an element stays inactive", std::string(e->kind_name()));
  return 0;
}
