// The render cost of two reference frames off-screen, each as a ratio to the floor: one opaque
// copy of the whole rendering surface. The floor and the frame are drawn in turn in every
// iteration, so both are measured in the same run on the same machine state; the counters give
// the ratio (goal: main screen at most 4, keyboard frame at most 12).
//
// The frames are built by hand as the main screen draws itself on a 720 x 1280 display (the
// surface is then 800 x 1422 layout units): the backdrop stretched over the visible bounds, the
// heart with its prompt, the two name fields with their texts, the five bottom-bar buttons with
// the language label; the keyboard frame adds the dimmed panel and the 29 keys.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/canvas.hpp"
#include "platform/sdl/sdl_host.hpp"
#include "platform/sprites.hpp"

namespace heartfill {
namespace {

constexpr double surface_w = 800;
constexpr double surface_h = 1422;
constexpr double view_y = -71;  // the fit of 800 x 1280 to a 720 x 1280 display
constexpr double bottom = view_y + surface_h;

struct Frames {
  DrawList floor;
  DrawList main;
  DrawList keyboard;
};

ViewTransform fitted() {
  return ViewTransform{Rect{0, view_y, surface_w, surface_h}, Rect{0, 0, surface_w, surface_h},
                       Size{surface_w, surface_h}};
}

void backdrop(Canvas& c, const SpriteTable& s) {
  c.sprite(s.id("background5"), 0, 0, view_y, surface_w / 640, surface_h / 1024, 0, c_white, 1);
}

void main_screen(Canvas& c, const SpriteTable& s) {
  backdrop(c, s);
  c.set_colour(c_black);
  c.set_halign(HAlign::center);
  c.sprite(s.id("s_text_field"), 0, 400, 190, 1, 1, 0, c_white, 1);
  c.set_font(6);
  c.text(400, 168, "ROMEO");
  c.sprite(s.id("s_text_field"), 0, 400, 310, 1, 1, 0, c_white, 1);
  c.text(400, 288, "Her name");
  c.sprite(s.id("sprite7"), 0, 380, 560, 1, 1, 0, c_white, 1);
  c.set_font(0);
  c.text_ext(380, 500, "TYPE BOTH NAMES", 30, 100);
  const char* bar[] = {"s_facebook", "s_twitter", "s_language", "s_publisher", "s_rate"};
  for (int i = 0; i < 5; ++i)
    c.sprite(s.id(bar[i]), 0, 100 + 150 * i, bottom - 80, 1, 1, 0, c_white, 1);
  c.set_font(font_button);
  c.text(400, bottom - 80, "English");
  c.set_halign(HAlign::left);
}

void keyboard(Canvas& c, const SpriteTable& s) {
  c.sprite(s.id("VOKs_white_block"), 0, -300, -300, 14, 18.8, 0, c_black, 0.5);
  const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const double row_x[] = {18, 48, 126};
  const double row_y[] = {740, 835, 930};
  const SpriteId letters = s.id("s_alphabet");
  for (int r = 0; r < 3; ++r)
    for (int i = 0; rows[r][i]; ++i)
      c.sprite(letters, rows[r][i] - 'A', row_x[r] + 78 * i, row_y[r], 1, 1, 0, c_white, 1);
  c.sprite(s.id("s_back"), 0, 672, 930, 1, 1, 0, c_white, 1);
  c.sprite(s.id("s_space"), 0, 128, 1025, 1, 1, 0, c_white, 1);
  c.sprite(s.id("s_ok"), 0, 424, 1025, 1, 1, 0, c_white, 1);
}

Frames build(const SpriteTable& s, TextMetrics& m) {
  Frames f;
  for (DrawList* l : {&f.floor, &f.main, &f.keyboard}) l->transform = fitted();
  {
    Canvas c(f.floor, s, m);
    backdrop(c, s);
  }
  {
    Canvas c(f.main, s, m);
    main_screen(c, s);
  }
  {
    Canvas c(f.keyboard, s, m);
    main_screen(c, s);
    keyboard(c, s);
  }
  return f;
}

void render_ratio(benchmark::State& state, bool with_keyboard, double goal) {
  SdlHostOptions o;
  o.offscreen = true;
  o.assets_dir = HEARTFILL_ASSETS;
  o.storage_dir = (std::filesystem::temp_directory_path() / "heartfill-bench-storage").string();
  o.log = [](const std::string& line) { std::cerr << line << "\n"; };
  std::string error;
  auto host = SdlHost::create(o, error);
  SpriteTable sprites;
  std::optional<std::string> bad =
      sprites.load_manifest(std::string(HEARTFILL_ASSETS) + "/art/manifest.txt");
  if (!host || bad) {
    state.SkipWithError((host ? *bad : error).c_str());
    return;
  }
  host->use_sprites(sprites);
  // The cost of a whole frame of each kind: the floor and the frame alternate, and drawn only
  // where they differ, each would be a few areas of the surface instead.
  host->draw_whole_frames(true);
  const Frames frames = build(sprites, host->metrics());
  const DrawList& frame = with_keyboard ? frames.keyboard : frames.main;
  // Warm-up: textures, scaled copies and text lines are made in the first frames.
  for (int i = 0; i < 5; ++i) {
    host->present(frames.floor);
    host->present(frame);
  }
  // The art made ahead on the workers lands by then, or a later frame would still change.
  host->wait_for_art();
  host->present(frames.floor);
  host->present(frame);
  // The floor must be what it claims: one opaque copy and no clear.
  const RenderStats before = host->render_stats();
  host->present(frames.floor);
  const RenderStats after = host->render_stats();
  if (after.clears != before.clears || after.opaque_copies != before.opaque_copies + 1) {
    state.SkipWithError("the floor frame is not one opaque copy of the surface");
    return;
  }
  using clock = std::chrono::steady_clock;
  double floor_s = 0, frame_s = 0;
  for (auto _ : state) {
    const auto t0 = clock::now();
    host->present(frames.floor);
    const auto t1 = clock::now();
    host->present(frame);
    const auto t2 = clock::now();
    floor_s += std::chrono::duration<double>(t1 - t0).count();
    const double this_frame = std::chrono::duration<double>(t2 - t1).count();
    frame_s += this_frame;
    state.SetIterationTime(this_frame);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["floor_us"] = floor_s / n * 1e6;
  state.counters["frame_us"] = frame_s / n * 1e6;
  state.counters["ratio"] = floor_s > 0 ? frame_s / floor_s : 0;
  state.counters["goal"] = goal;
}

BENCHMARK_CAPTURE(render_ratio, main_screen, false, 4.0)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(render_ratio, keyboard_frame, true, 12.0)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace heartfill

BENCHMARK_MAIN();
