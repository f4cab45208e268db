// The real Host, on the host core: an SDL2 window, or with `offscreen` a surface drawn by SDL's
// software renderer (no video driver and no display needed). Fonts through SDL_ttf and
// fontconfig, art through SDL_image, HTTP through libcurl (loaded on a thread of its own once a
// frame has been drawn after the first request), the storage area on disk, and the host core's
// overlay (the ad network's banner, the modal panels) drawn over the app. This header includes no
// SDL, curl or fontconfig header, so the program's main and the tests can use it.
//
// Clock: a window runs on real time; an off-screen run advances by exactly 1/60 s per frame, and
// takes its network results on steps (SdlHostOptions::network_pace), so scripted runs repeat
// exactly. Window size: on a desktop the window stands for the display and
// its size is reported as the display's; pointer input is mapped from the real window (which
// may be resized, scaled for high DPI or letterboxed) into that reported window, so that
// Runtime::window_to_layout gives the layout point under the pointer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/delivery_schedule.hpp"
#include "platform/host_core.hpp"
#include "platform/runtime.hpp"

namespace heartfill {

struct SdlHostOptions {
  bool offscreen = false;
  // The clock advances by exactly 1/60 s a frame in a window too, as it does off-screen: a
  // scripted run in a browser page then repeats the off-screen run's steps.
  bool step_clock = false;
  // The display size to report (--display WxH). Default: in a window a phone-shaped one
  // (window_shape.hpp), off-screen 720 x 1280.
  std::optional<Size> display;
  // The rendering surface's size at the first frame (the first room's), where the caller knows
  // it: where a software renderer draws, the surface's memory is then supplied on a thread while
  // the host starts (off-screen from the start, in a window from when it is open) rather than by
  // the first frame (attach does it otherwise, later).
  std::optional<Size> first_surface;
  std::string storage_dir;  // empty: SDL_GetPrefPath
  std::string assets_dir;   // holds fonts.txt and art/
  // The font table's files as the build recorded them (SdlFonts); empty: fontconfig finds them.
  std::string font_places;
  // The store's web root (no trailing '/'), for market:// links on a desktop.
  std::string store_root = "https://play.google.com";
  // Documents the app ships (its licences) that open_url may open: a local file's path (opened
  // as its file:// address), or in a browser the relative address of a page beside the app. No
  // other local or relative address opens.
  std::vector<std::string> shipped_files;
  // false: no font gets its script set (tests compare shaped and unshaped text with it).
  bool shaping = true;
  // Network limits of HTTP requests and picture loads: the time to connect, the time a whole
  // transfer may take, and how long it may stall (below 16 bytes a second) before it is cut.
  // Tests shorten them, so that a server that never answers ends a test quickly.
  long http_connect_ms = 10000;
  long http_total_ms = 30000;
  long http_stall_seconds = 15;
  // The HTTP library to open where it is opened at run time (empty: libcurl's soname); tests
  // name a missing one. `http_before_load` (tests) runs on the thread that opens it, before it
  // does, so that a test can make requests while the library is not ready.
  std::string http_library;
  std::function<void()> http_before_load;
  // When HTTP replies and loaded pictures enter the frame (DeliverySchedule). Off-screen, on
  // steps unless told otherwise: a request's result comes a fixed number of steps after it,
  // the step waiting for it when it has not arrived, so that a scripted run repeats on any
  // machine; tests of what a window promises (no step waits on the network) choose as_arrived.
  // A window always delivers as results arrive.
  std::optional<DeliverySchedule::Pace> network_pace;
  // Makes the ad network the host runs (the desktop's test ad network, a phone's SDK adapter);
  // empty: no ad network.
  AdNetworkMaker ads;
  // Surfaces for this many screenshots made ahead while the start-up room shows, where the
  // host keeps the surfaces of written pictures (no threads: a browser page), so that the
  // first pictures taken at once copy into memory already in use. For a run that takes them
  // (a script's `shot` lines); 0 for others, which keep none.
  std::size_t pictures_ahead = 0;
  // Where log lines go; standard error when empty.
  std::function<void(const std::string&)> log;
};

// The text cache's cap, pixels and textures together: an 800 x 1422 surface at 4 bytes a pixel
// is 4.5 MB, and the texts of a screen take a small part of one (a round of the language switch
// holds under 1 MB), so 8 MiB keeps every line of several screens.
inline constexpr std::uint64_t text_cache_bytes = 8u << 20;
// Of it, what the lines shown only in passing may hold besides those in use (a long name typed
// renders a new line of up to a surface's width for every letter, drawn once): some ten of
// them, where filling the cap with them made a third of the app's peak.
inline constexpr std::uint64_t text_passing_bytes = 2u << 20;

// What the renderer has done so far, for tests and the benchmark.
struct RenderStats {
  std::uint64_t text_renders = 0;    // lines rendered by the font engine (text cache misses)
  std::uint64_t clears = 0;          // frames that began by clearing the surface
  std::uint64_t opaque_copies = 0;   // sprites copied without blending
  std::uint64_t art_rasterised = 0;  // sprite textures made from their SVG
  std::uint64_t art_made_ahead = 0;  // of those, rasters a worker made ahead of need
  std::uint64_t presents = 0;        // frames rendered (and, in a window, shown)
  std::uint64_t unchanged = 0;       // frames equal to the one before: neither rendered nor shown
  std::uint64_t text_bytes = 0;      // pixels and textures the text cache holds, in bytes
  std::uint64_t scaled_copies = 0;   // copies whose destination size is not their source's
  std::uint64_t turned_made = 0;     // textures of turned sprites made
  std::uint64_t turned_ahead = 0;    // of those, made ahead on a worker
  std::uint64_t partial_frames = 0;  // frames drawn again only where they changed
  std::uint64_t drawn_pixels = 0;    // pixels of the areas drawn again, whole frames included
  std::uint64_t rounds_made = 0;     // textures of rounded rectangles (cards, buttons) made
  std::uint64_t rounds_ahead = 0;    // of those, from pixels a thread made ahead of need
  std::uint64_t window_pixels_sent = 0;  // window pixels sent to the display by the host itself
};

// The rendering surface's pixels, 0xAARRGGBB, row after row.
struct SurfacePixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> argb;
  std::uint32_t at(int x, int y) const {
    return argb.at(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                   static_cast<std::size_t>(x));
  }
};

class SdlHost : public HostCore {
 public:
  // Nothing (with the reason in `error`) when the host cannot start: no display for a window,
  // a bad font table, no storage area.
  static std::unique_ptr<SdlHost> create(const SdlHostOptions& options, std::string& error);
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // The sprite table to draw from (the runtime's); call attach once the Runtime exists.
  void attach(Runtime& rt);
  void use_sprites(const SpriteTable& sprites);
  bool offscreen() const;
  // In a window: sleeps until the next 1/60 s tick. Off-screen: returns at once.
  void wait_for_frame();
  // Whether the next step's network results are all in where they come on steps (always true
  // as they arrive). A frame loop that cannot wait in place (a browser page's) runs no step
  // until they are.
  bool network_ready();
  // --- Host ---
  double seconds() override;
  Size window_size() override;
  Size display_size() override;
  OsType os_type() override;
  Storage& storage() override;
  // Makes lasting what the host was given to keep (the storage's writes still with its writer
  // thread, the pictures still to be written), for a process end that skips the host's
  // teardown. The pictures that could not be written and were not given by finish_pictures
  // before (each logged).
  std::vector<PictureFailure> finish();
  TextMetrics& metrics() override;
  void log(const std::string& line) override;
  int http_post(const std::string& url, const std::string& body) override;
  void load_image(const std::string& url, SpriteId into) override;
  void free_picture(SpriteId id) override;
  void open_url(const std::string& url) override;
  // HostCore's, with the question panel's look made ahead of the frame that first shows it.
  int ask_question(const std::string& text) override;
  void end_app() override;
  bool ended() const override;
  void present(const DrawList& list) override;
  void surface_resized(Size size) override;
  bool save_png(const std::string& path) override;
  std::vector<PictureFailure> finish_pictures() override;
  // Without threads, as the frames do while the app runs (a picture encoded whole takes tens of
  // milliseconds); with threads none waits here (finish_pictures waits for the writer).
  bool write_pictures_a_frame() override;

  // --- tests and the benchmark ---
  // The rendering surface as last presented (the question panel included).
  std::optional<SurfacePixels> pixels();
  // What the window shows, where the host writes the window's pixels itself (a window SDL's
  // software renderer would draw); nothing otherwise.
  std::optional<SurfacePixels> window_pixels();
  RenderStats render_stats() const;
  // Seconds the frames have waited in place for network results due at them, all told (only
  // off-screen, where results come on steps; NetworkDelivery).
  double network_waited_seconds() const;
  // The rendering surface's size in pixels (0 x 0 before the first frame), for the benchmark's
  // floor frame (floor_frame.hpp).
  Size surface_size() const;
  // Tests and the benchmark: waits until the art made ahead of need is all rastered.
  void wait_for_art();
  // Tests: every frame drawn whole, not only where it changed (to compare the two).
  void draw_whole_frames(bool whole);
  // Tests: rounded rectangles drawn as blended triangles every frame (false) rather than copied
  // from a texture made once per shape (true, the default), to compare the two.
  void round_rects_from_textures(bool on);
  std::uint64_t text_renders() const { return render_stats().text_renders; }
  // Addresses open_url passed to the system (or, off-screen, would have).
  const std::vector<std::string>& opened_urls() const;

 private:
  SdlHost();
  // --- HostCore: the frame's own steps ---
  void begin_frame(Runtime& rt) override;
  void poll_system(Runtime& rt) override;
  // present's drawing, before what it makes ahead.
  void render_frame(const DrawList& list);
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace heartfill
