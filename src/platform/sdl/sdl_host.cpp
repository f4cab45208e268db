#include "platform/sdl/sdl_host.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <iostream>
#include <map>
#include <new>
#include <string_view>
#include <utility>

#include "platform/debug.hpp"
#include "platform/folder_storage.hpp"
#include "platform/runtime.hpp"
#include "platform/sdl/art_rasters.hpp"
#include "platform/sdl/draw_renderer.hpp"
#include "platform/sdl/font_table.hpp"
#include "platform/sdl/heap_policy.hpp"
#include "platform/sdl/host_threads.hpp"
#include "platform/sdl/http_client.hpp"
#include "platform/sdl/library_log.hpp"
#include "platform/sdl/links.hpp"
#include "platform/sdl/network_delivery.hpp"
#include "platform/sdl/picture_decoder.hpp"
#include "platform/sdl/picture_writer.hpp"
#include "platform/sdl/png_decoder.hpp"
#include "platform/sdl/png_header.hpp"
#include "platform/sdl/sdl_fonts.hpp"
#include "platform/sdl/sdl_input.hpp"
#include "platform/sdl/storage_ops.hpp"
#include "platform/sdl/surface_memory.hpp"
#include "platform/sdl/window_output.hpp"
#include "platform/sdl/window_shape.hpp"
#include "platform/surface_fit.hpp"

namespace heartfill {

namespace {

constexpr double step_seconds = 1.0 / 60.0;
// A frame rendered (or found unchanged) within this spends the rest of it making ahead what
// later frames will first show.
constexpr double ahead_within_seconds = 0.004;
// About what opening a font ahead of need takes (SdlFonts::open_ahead: 1-1.5 ms for the
// Latin text fonts): a step begins one only with this much of ahead_within_seconds left.
constexpr double font_opening_seconds = 0.0015;
// Without threads of its own a frame rasters queued art (and encodes pictures) until this much
// of it, from the step's beginning, has passed: a raster begun past it would be a frame too long.
constexpr double rasters_within_seconds = 0.006;
constexpr Size offscreen_display{720, 1280};
constexpr const char* pref_org = "Heartfill";
constexpr const char* pref_app = "Heartfill";

// The longest reply to a POST: the replies the app asks for are short texts (a store id).
constexpr std::size_t max_reply_bytes = 4096;

sdl::HttpLimits limits_of(const SdlHostOptions& o) {
  sdl::HttpLimits l;
  l.connect_ms = o.http_connect_ms;
  l.total_ms = o.http_total_ms;
  l.low_speed_seconds = o.http_stall_seconds;
  return l;
}

sdl::HttpLimits post_limits(const SdlHostOptions& o) {
  sdl::HttpLimits l = limits_of(o);
  l.max_body = max_reply_bytes;
  return l;
}

// A picture is cut as soon as its header shows it is no PNG or too large, or once its bytes
// pass the cap.
sdl::HttpLimits image_limits(const SdlHostOptions& o) {
  sdl::HttpLimits l = limits_of(o);
  l.max_body = sdl::max_picture_bytes;
  // 8 MiB in some thirty frames on a fast link, a small part of each.
  l.bytes_per_poll = 256 << 10;
  l.head_bytes = sdl::png_head_bytes;
  l.check_head = sdl::refuse_picture;
  return l;
}

// The rendering surface's side in pixels for a side the runtime gives (a pixel a unit), within
// what a surface may be.
int surface_side(double units) {
  return static_cast<int>(std::clamp(std::lround(units), 1L, static_cast<long>(max_surface_side)));
}

// A renderer's counts added to those of the renderers before it (the text cache's bytes are the
// current renderer's alone).
void add_counters(RenderStats& r, const sdl::RenderCounters& c) {
  r.text_renders += c.text_renders;
  r.clears += c.clears;
  r.opaque_copies += c.opaque_copies;
  r.art_rasterised += c.art_rasterised;
  r.scaled_copies += c.scaled_copies;
  r.turned_made += c.turned_made;
  r.turned_ahead += c.turned_ahead;
  r.partial_frames += c.partial_frames;
  r.drawn_pixels += c.drawn_pixels;
  r.rounds_made += c.rounds_made;
  r.rounds_ahead += c.rounds_ahead;
}

OsType platform_os() {
  const std::string p = SDL_GetPlatform();
  if (p == "Windows") return OsType::windows;
  if (p == "Linux") return OsType::linux;
  if (p == "Mac OS X") return OsType::macos;
  if (p == "iOS") return OsType::ios;
  if (p == "Android") return OsType::android;
  return OsType::other;
}

}  // namespace

struct SdlHost::Impl {
  explicit Impl(SdlHost& h) : host(h) {}
  SdlHost& host;  // its host core takes the input and the results
  SdlHostOptions options;
  std::function<void(const std::string&)> log_sink;
  bool subsystems = false;
  Uint32 subsystem_flags = 0;
  sdl::AppWindow window;  // none off-screen
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* target = nullptr;  // window: the rendering surface
  // Off-screen and when the window is blit: the rendering surface, over surface_memory's pixels.
  SDL_Surface* surface = nullptr;
  sdl::SurfaceMemory surface_memory;  // the pixels of `surface`
  int surface_w = 0, surface_h = 0;
  Size display;
  OsType os = OsType::other;
  std::unique_ptr<sdl::SdlFonts> fonts;
  bool fonts_warm = false;  // without threads: SdlFonts::warm_up done
  bool png_warm = false;    // without threads: the PNG reader's first use done
  // A frame past the start-up room has been presented: the next frame releases the held art.
  bool past_first_screens = false;
  // With threads: the fonts opened ahead of need (most_used_fonts), and how many are.
  std::vector<FontId> fonts_to_open = sdl::most_used_fonts();
  std::size_t fonts_opened = 0;
  Uint64 step_began = 0;  // when the step began (begin_frame), in performance counts
  // What the step has taken so far: its app step, its drawing and what it made ahead. A frame's
  // work beyond its drawing (rasters and pictures without threads, fonts opened ahead) is
  // budgeted against this, so that a busy frame leaves it to a quieter one.
  double step_seconds_so_far() const {
    return static_cast<double>(SDL_GetPerformanceCounter() - step_began) /
           static_cast<double>(SDL_GetPerformanceFrequency());
  }
  std::unique_ptr<sdl::DrawRenderer> draw;
  // The art's rasters, made ahead on worker threads; kept across renderers.
  std::unique_ptr<sdl::ArtRasters> rasters;
  std::unique_ptr<FolderStorage> storage;
  // HTTP and picture loads, their results held for the steps they are due at; its decoder's
  // thread ends first when the host goes.
  std::unique_ptr<sdl::NetworkDelivery> net;
  std::unique_ptr<sdl::LibraryLog> library_log;  // SDL's own messages, into the log
  // Screenshots, encoded and written off the frame loop.
  std::unique_ptr<sdl::PictureWriter> pictures;
  const SpriteTable* sprites = nullptr;
  Runtime* rt = nullptr;
  ViewTransform last_transform;
  bool presented = false;
  RenderStats stats_before;  // counted by renderers made before the current one

  // What the surface shows: the last list rendered and the panel drawn over it. A frame equal
  // to it is neither rendered nor shown; `dirty` says the surface no longer shows it (a new
  // surface, a picture or sprite table changed, the window was exposed or lost its targets).
  DrawList shown;
  std::vector<DrawCmd> shown_over;
  bool dirty = true;
  std::uint64_t presents = 0;
  std::uint64_t unchanged = 0;
  bool whole_frames = false;   // draw_whole_frames()
  bool round_textures = true;  // round_rects_from_textures()

  // The HTTP library waits for the first request, then for a frame drawn after it, and opens as
  // the next frame begins: the frame drawn first after the request (the main screen's first,
  // whose house advert asks as the room begins) has its art to raster, and opening the library
  // costs some 15 ms of CPU.
  //   state     event                  next
  //   unasked   http_post / load_image asked
  //   asked     present                drawn
  //   drawn     poll_system            drawn (the library opens, once)
  enum class HttpOpening { unasked, asked, drawn } http_opening = HttpOpening::unasked;

  std::uint64_t frames = 0;
  Uint64 start_counter = 0;
  double next_tick = 0;
  bool ended = false;
  std::map<SpriteId, SDL_Surface*> picture_surfaces;
  std::vector<std::string> opened;
  // Without threads: a present since the last write_pictures_a_frame gave the screenshots its
  // frame's share, so that a frame that steps and writes pictures does not share twice.
  bool pictures_shared = false;

  sdl::SdlInput input;

  // Every line leaves the host escaped: log lines quote outside input (settings fields,
  // replies), which may hold line ends and terminal controls.
  void log(const std::string& raw) {
    const std::string line = escape_control(raw);
    if (log_sink) {
      log_sink(line);
    } else {
      std::cerr << line << "\n";
    }
  }

  ~Impl() {
    if (pictures) {
      pictures->finish();
      for (const std::string& line : pictures->lines()) log(line);
      pictures.reset();
    }
    net.reset();
    draw.reset();
    rasters.reset();
    for (auto& [id, s] : picture_surfaces) SDL_FreeSurface(s);
    if (target) SDL_DestroyTexture(target);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    window.close();
    fonts.reset();
    if (subsystems) SDL_QuitSubSystem(subsystem_flags);
    // The last host out also lets SDL release what it keeps beyond its subsystems (its
    // message-bus connection, hints).
    if (subsystems && SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }

  void make_draw() {
    draw = std::make_unique<sdl::DrawRenderer>(renderer, *fonts, *rasters,
                                               [this](const std::string& l) { log(l); });
    draw->set_sprites(sprites);
    draw->round_textures(round_textures);
    for (auto& [id, s] : picture_surfaces) draw->set_picture(id, s);
  }

  // Makes the rendering surface w x h (and, off-screen, the renderer drawing on it).
  // w and h are surface_side()s.
  bool ensure_surface(int w, int h) {
    if (w == surface_w && h == surface_h && (surface || target)) return true;
    if (options.offscreen || window.blit()) {
      // The software renderer draws on one surface; a new size needs a new renderer, and the
      // textures go with the old one.
      if (draw) add_counters(stats_before, draw->counters());
      draw.reset();
      if (renderer) SDL_DestroyRenderer(renderer);
      renderer = nullptr;
      if (surface) SDL_FreeSurface(surface);
      surface = nullptr;
      surface = surface_memory.surface(w, h, display);
      if (!surface) {
        log(std::string("render: cannot make the rendering surface: ") + SDL_GetError());
        return false;
      }
      renderer = SDL_CreateSoftwareRenderer(surface);
      if (!renderer) {
        log(std::string("render: cannot make the software renderer: ") + SDL_GetError());
        return false;
      }
      make_draw();
      draw->set_direct_target(surface);
      // The renderer draws from pixels, so a mostly clear raster may come as its blocks.
      rasters->hand_over_blocks(true);
      // It keeps pictures the surface's size, however large.
      rasters->largest_side(static_cast<int>(max_surface_side));
    } else {
      if (target) SDL_DestroyTexture(target);
      target =
          SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
      if (!target) {
        log(std::string("render: cannot make the rendering surface: ") + SDL_GetError());
        return false;
      }
      SDL_SetTextureScaleMode(target, SDL_ScaleModeLinear);
      if (!draw) make_draw();
    }
    surface_w = w;
    surface_h = h;
    dirty = true;
    return true;
  }

  // The memory of a first surface of `first` (runtime units) readied ahead, where a software
  // renderer will draw on it (SurfaceMemory::make_ready).
  void ready_surface(Size first) {
    if (options.offscreen || window.blit())
      surface_memory.make_ready(surface_side(first.w), surface_side(first.h), display);
  }

  // Reads the rendering surface as last drawn, into `into` when it is of its size (taken).
  SDL_Surface* read_surface(SDL_Surface* into = nullptr) {
    const bool software = options.offscreen || window.blit();
    if (!presented || (software && !surface)) {
      if (into) SDL_FreeSurface(into);
      return nullptr;
    }
    return sdl::read_drawn(
        renderer, software ? surface : nullptr, software ? nullptr : target, surface_w, surface_h,
        [this](const std::string& l) { log(l); }, into);
  }

  // A point of the real window (in window points) as a pixel of the reported window.
  void to_app_window(double x, double y, double& ax, double& ay) {
    if (options.offscreen) {
      ax = x;
      ay = y;
      return;
    }
    window.to_reported(x, y, renderer, display,
                       Size{static_cast<double>(surface_w), static_cast<double>(surface_h)}, ax,
                       ay);
  }

  // The system's input, through the host's one input path.
  void events(Runtime& r) {
    sdl::SdlInput::Window place;
    place.to_app = [this](double x, double y, double& ax, double& ay) {
      to_app_window(x, y, ax, ay);
    };
    place.size = [this](int& w, int& h) {
      if (window.window()) {
        SDL_GetWindowSize(window.window(), &w, &h);
      } else {
        w = static_cast<int>(display.w);
        h = static_cast<int>(display.h);
      }
    };
    const sdl::SdlInput::Asked asked =
        input.poll(place, [this, &r](const InputEvent& e) { host.route(r, e); });
    if (asked.end) ended = true;
    if (asked.redraw) dirty = true;
  }

  void asked_network() {
    if (http_opening == HttpOpening::unasked) http_opening = HttpOpening::asked;
  }

  void post_image(SpriteId into, double status) {
    AsyncRecord rec;
    rec.set("id", static_cast<double>(into)).set("status", status);
    host.post(AsyncKind::image_loaded, std::move(rec));
  }

  // Whether the frame last shown draws the sprite: a picture put in or taken out under it then
  // changes what the frame shows where no difference of the lists tells, so the next is drawn
  // whole. One not shown is drawn once its commands come, as any new command.
  bool shows(SpriteId id) const {
    auto draws = [id](const DrawCmd& c) {
      return (c.kind == DrawCmd::Kind::sprite || c.kind == DrawCmd::Kind::sprite_part) &&
             c.sprite == id;
    };
    return std::any_of(shown.commands.begin(), shown.commands.end(), draws) ||
           std::any_of(shown_over.begin(), shown_over.end(), draws);
  }

  void fail_image(SpriteId into, const std::string& why) {
    log("image " + std::to_string(into) + ": " + why);
    post_image(into, -1);
  }

  // A picture in at its step becomes the run-time picture it was loaded into.
  void finish_picture(Runtime& r, sdl::PictureDecoder::Done& d) {
    if (!d.warning.empty())
      log("image " + std::to_string(d.into) + ": the PNG reader warns: " + d.warning);
    if (!d.surface) return fail_image(d.into, d.error);
    const SpriteInfo* info = r.sprites().get(d.into);
    if (!info || !info->picture) {
      SDL_FreeSurface(d.surface);
      return fail_image(d.into, "the picture was freed before it arrived");
    }
    if (auto it = picture_surfaces.find(d.into); it != picture_surfaces.end()) {
      SDL_FreeSurface(it->second);
      picture_surfaces.erase(it);
    }
    picture_surfaces[d.into] = d.surface;
    if (draw) draw->set_picture(d.into, d.surface);
    if (shows(d.into)) dirty = true;
    r.sprites().set_picture_loaded(d.into, d.width, d.height);
    post_image(d.into, 0);
  }

  // The network's results due this step (NetworkDelivery: off-screen this step may wait for
  // them; in a window it never does).
  // Whether a picture a download is for still exists.
  static std::function<bool(SpriteId)> picture_kept(Runtime& r) {
    return [&r](SpriteId into) {
      const SpriteInfo* info = r.sprites().get(into);
      return info && info->picture;
    };
  }

  void network(Runtime& r) {
    for (sdl::Delivered& d : net->deliver(frames, picture_kept(r))) {
      if (d.picture) {
        finish_picture(r, d.done);
        continue;
      }
      sdl::HttpResult& res = d.reply;
      if (!res.ok) log("http " + std::to_string(res.id) + ": " + res.error);
      AsyncRecord rec;
      rec.set("id", static_cast<double>(res.id))
          .set("status", res.ok ? 0.0 : -1.0)
          .set("http_status", static_cast<double>(res.http_status))
          .set("result", std::move(res.body));
      host.post(AsyncKind::http, std::move(rec));
    }
  }
};

SdlHost::SdlHost() : impl_(std::make_unique<Impl>(*this)) {}
SdlHost::~SdlHost() = default;

std::unique_ptr<SdlHost> SdlHost::create(const SdlHostOptions& options, std::string& error) {
  // SDL works out the processor's features on first use, unguarded: two threads doing it at once
  // (the art workers' first surfaces against the frame loop's first blit) can leave the process
  // with a wrong set for good, so other blitters, and every blended edge comes out a level off.
  // So it is done here, before any thread of ours exists.
  SDL_HasMMX();
  sdl::map_large_blocks();
  std::unique_ptr<SdlHost> host(new SdlHost());
  Impl& m = *host->impl_;
  m.options = options;
  m.log_sink = options.log;
  Impl* logging = host->impl_.get();
  m.library_log =
      std::make_unique<sdl::LibraryLog>([logging](const std::string& l) { logging->log(l); });
  m.os = platform_os();

  sdl::FontTable table;
  if (auto err = sdl::load_font_table(options.assets_dir + "/fonts.txt", table)) {
    error = *err;
    return nullptr;
  }

  // Off-screen the first surface's memory is made ready from here, while SDL starts.
  if (options.offscreen && options.first_surface) {
    m.display = options.display.value_or(offscreen_display);
    m.ready_surface(*options.first_surface);
  }
  m.subsystem_flags = options.offscreen ? SDL_INIT_EVENTS : (SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  if (SDL_InitSubSystem(m.subsystem_flags) != 0) {
    if (options.offscreen) {
      error = std::string("SDL could not start: ") + SDL_GetError();
    } else {
      error = std::string("no display to open a window on (") + SDL_GetError() +
              "); run with --offscreen to run without a window";
    }
    return nullptr;
  }
  m.subsystems = true;
  if (options.offscreen) {
    m.display = options.display.value_or(offscreen_display);
  } else {
    if (!m.window.open(options.display, m.display, m.renderer, error)) return nullptr;
    // In a window, from once it is open: a thread of ours running while SDL's X video starts
    // and opens the window makes the C library lock its files for every character that X's
    // locale files are read by (some 10 ms of CPU).
    if (options.first_surface) m.ready_surface(*options.first_surface);
    m.window.show_black();
  }

  std::string folder = options.storage_dir;
  if (folder.empty()) {
    char* pref = SDL_GetPrefPath(pref_org, pref_app);
    if (!pref) {
      error = std::string("no storage area: ") + SDL_GetError() + "; give one with --storage DIR";
      return nullptr;
    }
    folder = pref;
    SDL_free(pref);
  }
  Impl* impl = host->impl_.get();
  auto sink = [impl](const std::string& l) { impl->log(l); };
  // A window keeps real time, and never waits on the network.
  const DeliverySchedule::Pace pace =
      options.offscreen || options.step_clock
          ? options.network_pace.value_or(DeliverySchedule::Pace::on_steps)
          : DeliverySchedule::Pace::as_arrived;
  m.net = std::make_unique<sdl::NetworkDelivery>(
      sink, sdl::HttpClientOptions{options.http_library, options.http_before_load}, pace);
  m.rasters = std::make_unique<sdl::ArtRasters>(options.assets_dir + "/art", sink);
  // A renderer that draws from pixels takes mostly clear rasters as their blocks, from the
  // workers' first (which begin before the first surface is made).
  if (options.offscreen || m.window.blit()) m.rasters->hand_over_blocks(true);
  // Written off the render thread where there are threads: a settings write syncs the disk
  // twice, 1-11 ms.
  m.storage = std::make_unique<FolderStorage>(
      folder, sink, sdl::host_file_ops(),
      sdl::host_threads ? FolderStorage::Writes::behind : FolderStorage::Writes::at_once);
  // Without threads (a browser page) the program's memory never shrinks: a written picture's
  // surface is kept for the next.
  m.pictures = std::make_unique<sdl::PictureWriter>(
      sdl::host_file_ops(),
      sdl::host_threads ? sdl::PictureWriter::Surfaces::freed : sdl::PictureWriter::Surfaces::kept);
  m.fonts =
      std::make_unique<sdl::SdlFonts>(std::move(table), options.shaping, sink, options.font_places);
  host->use_ad_network(options.ads);
  m.start_counter = SDL_GetPerformanceCounter();
  return host;
}

void SdlHost::attach(Runtime& rt) {
  impl_->rt = &rt;
  impl_->ready_surface(rt.surface_size());
  use_sprites(rt.sprites());
}

void SdlHost::use_sprites(const SpriteTable& sprites) {
  impl_->sprites = &sprites;
  impl_->dirty = true;
  impl_->rasters->prepare(sprites);
  if (impl_->draw) impl_->draw->set_sprites(&sprites);
}

void SdlHost::surface_resized(Size size) {
  // Art drawn over the whole surface (the backdrop) is rastered for the new size ahead of the
  // first frame at it; the size the runtime starts with, before the app sets one, is not.
  impl_->rasters->prepare_surface(surface_side(size.w), surface_side(size.h));
}

bool SdlHost::offscreen() const {
  return impl_->options.offscreen;
}

void SdlHost::wait_for_frame() {
  if (impl_->options.offscreen) return;
  const double now = seconds();
  if (impl_->next_tick <= 0 || now - impl_->next_tick > 0.25) impl_->next_tick = now;
  impl_->next_tick += step_seconds;
  const double wait = impl_->next_tick - seconds();
  if (wait > 0) SDL_Delay(static_cast<Uint32>(wait * 1000));
}

bool SdlHost::network_ready() {
  Impl& m = *impl_;
  return !m.rt || m.net->ready(m.frames + 1, Impl::picture_kept(*m.rt));
}

bool SdlHost::write_pictures_a_frame() {
  if constexpr (sdl::host_threads) return true;
  if (!std::exchange(impl_->pictures_shared, false))
    impl_->pictures->make_within(rasters_within_seconds);
  for (const std::string& line : impl_->pictures->lines()) log(line);
  return impl_->pictures->waiting() == 0;
}

void SdlHost::begin_frame(Runtime& rt) {
  Impl& m = *impl_;
  m.step_began = SDL_GetPerformanceCounter();
  ++m.frames;
  if (!m.sprites) use_sprites(rt.sprites());
  m.rt = &rt;
  // The art held back for after the first screens is queued as the frame after the main
  // screen's first begins, not as that frame ends: a run that ends with that frame (the
  // start-up measure, --frames) would otherwise wait at its end for rasters begun meanwhile,
  // which nothing draws.
  if (m.past_first_screens) m.rasters->release_idle();
}

void SdlHost::poll_system(Runtime& rt) {
  impl_->events(rt);
  if (impl_->http_opening == Impl::HttpOpening::drawn) impl_->net->load_if_asked();
  impl_->network(rt);
  impl_->storage->report();
  impl_->library_log->report();
  for (const std::string& line : impl_->pictures->lines()) log(line);
}

double SdlHost::seconds() {
  if (impl_->options.offscreen || impl_->options.step_clock)
    return static_cast<double>(impl_->frames) * step_seconds;
  return static_cast<double>(SDL_GetPerformanceCounter() - impl_->start_counter) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

Size SdlHost::window_size() {
  return impl_->display;
}

Size SdlHost::display_size() {
  return impl_->display;
}

OsType SdlHost::os_type() {
  return impl_->os;
}

Storage& SdlHost::storage() {
  return *impl_->storage;
}

std::vector<PictureFailure> SdlHost::finish() {
  impl_->storage->settle();
  return finish_pictures();
}

std::vector<PictureFailure> SdlHost::finish_pictures() {
  std::vector<PictureFailure> failed = impl_->pictures->finish();
  for (const std::string& line : impl_->pictures->lines()) log(line);
  return failed;
}

TextMetrics& SdlHost::metrics() {
  return *impl_->fonts;
}

void SdlHost::log(const std::string& line) {
  impl_->log(line);
}

int SdlHost::http_post(const std::string& url, const std::string& body) {
  const int id = next_handle();
  impl_->asked_network();
  impl_->net->post(id, url, body, post_limits(impl_->options), impl_->frames);
  return id;
}

void SdlHost::load_image(const std::string& url, SpriteId into) {
  const int id = next_handle();
  impl_->asked_network();
  impl_->net->load_picture(id, url, into, image_limits(impl_->options), impl_->frames);
}

void SdlHost::free_picture(SpriteId id) {
  if (impl_->shows(id)) impl_->dirty = true;
  if (impl_->draw) impl_->draw->free_picture(id);
  if (auto it = impl_->picture_surfaces.find(id); it != impl_->picture_surfaces.end()) {
    SDL_FreeSurface(it->second);
    impl_->picture_surfaces.erase(it);
  }
}

void SdlHost::open_url(const std::string& url) {
  std::string why;
  const auto address =
      sdl::desktop_address(url, impl_->options.store_root, impl_->options.shipped_files, why);
  if (!address) {
    log("open_url: refused '" + url + "': " + why);
    return;
  }
  impl_->opened.push_back(*address);
  if (impl_->options.offscreen) {
    // An off-screen run has no one to look at a browser.
    log("open_url: " + *address + " (not opened off-screen)");
    return;
  }
  if (SDL_OpenURL(address->c_str()) != 0)
    log("open_url: cannot open " + *address + ": " + SDL_GetError());
}

int SdlHost::ask_question(const std::string& text) {
  const int id = HostCore::ask_question(text);
  Impl& m = *impl_;
  // The panel is first drawn in a frame to come, whose work it would add to (a card, its shadow
  // and their text: some 8 ms on a phone-sized surface). Made ahead from here, where the
  // question is asked: its text measured and rendered now, its rounded shapes and the pixels
  // kept beneath its dim on threads while the app steps and draws, so that the frame finds them
  // made (DrawRenderer::make_ahead). Through the runtime's transform of now, which is the
  // frame's unless the app changes its view in between; the frame then makes what it needs
  // itself, as it does without threads. Only a question shown at once: one waiting behind
  // another panel is first drawn when that closes, and a shown panel is drawn by frames alone.
  if constexpr (sdl::host_threads) {
    const auto* shown = dynamic_cast<const QuestionPanel*>(panels().shown());
    if (m.rt && m.draw && shown && shown->id() == id) {
      const ViewTransform t = m.rt->view_transform();
      if (surface_side(t.surface.w) == m.surface_w && surface_side(t.surface.h) == m.surface_h)
        m.draw->make_ahead(panels().draw(t.view, metrics()), t);
    }
  }
  return id;
}

void SdlHost::end_app() {
  impl_->ended = true;
}

bool SdlHost::ended() const {
  return impl_->ended;
}

void SdlHost::present(const DrawList& list) {
  Impl& m = *impl_;
  const Uint64 start = SDL_GetPerformanceCounter();
  render_frame(list);
  if (m.http_opening == Impl::HttpOpening::asked) m.http_opening = Impl::HttpOpening::drawn;
  if (m.draw) {
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
    m.draw->prepare_ahead(ahead_within_seconds - spent);
  }
  // Once a frame past the start-up room (the room list's first) is up, the art held back for
  // after the first screens is queued by the next frame (begin_frame).
  const bool first_screens = m.rt && m.rt->room_index() == 0;
  if (!first_screens) m.past_first_screens = true;
  if constexpr (sdl::host_threads) {
    // The most used fonts opened while the start-up room shows, which draws little (the main
    // screen's first frame would open them): one a step, in a step with time to spare from its
    // beginning.
    if (first_screens && m.fonts_opened < m.fonts_to_open.size()) {
      if (m.step_seconds_so_far() + font_opening_seconds <= ahead_within_seconds)
        m.fonts->open_ahead(m.fonts_to_open[m.fonts_opened++]);
    }
  }
  if constexpr (!sdl::host_threads) {
    // The art queued is rastered here: all the first screens' while the start-up room shows, so
    // that once the main screen is up a frame rasters only within what it has to spare.
    if (first_screens) {
      m.rasters->wait_queued();
      // And the surfaces of the pictures to come, while a frame may still take the time.
      if (m.options.pictures_ahead > 0 && m.surface_w > 0)
        m.pictures->reserve(m.surface_w, m.surface_h, m.options.pictures_ahead);
      // And the fonts' first use, once (tens of milliseconds in the main screen's first frame).
      if (!m.fonts_warm) {
        m.fonts->warm_up(sdl::warm_up_samples());
        m.fonts_warm = true;
      }
      // And the PNG reader's, once, before a download's first band needs it.
      if (!m.png_warm) {
        if (!sdl::warm_up_png_reading()) log("png: a picture written and read back differs");
        m.png_warm = true;
      }
    } else {
      m.rasters->make_within(rasters_within_seconds - m.step_seconds_so_far());
    }
    // Then the screenshots taken, within what the frame still has.
    m.pictures->make_within(rasters_within_seconds - m.step_seconds_so_far());
    m.pictures_shared = true;
  }
}

void SdlHost::render_frame(const DrawList& list) {
  Impl& m = *impl_;
  if (!m.ensure_surface(surface_side(list.transform.surface.w),
                        surface_side(list.transform.surface.h)))
    return;
  m.last_transform = list.transform;
  // Drawn over the app's list: the ad network's banner, then the shown modal panel.
  std::vector<DrawCmd> over = overlay(list.transform.view);
  if (m.presented && !m.dirty && list == m.shown && over == m.shown_over) {
    ++m.unchanged;
    return;
  }
  m.shown = list;
  m.shown_over = std::move(over);
  // The target no longer shows what the renderer drew last: drawn whole.
  if (m.dirty || m.whole_frames) m.draw->invalidate();
  const bool whole_window = m.dirty;
  m.dirty = false;
  if (m.target) SDL_SetRenderTarget(m.renderer, m.target);
  m.draw->render(list, m.shown_over);
  m.presented = true;
  // Lists that differ only where they draw alike (a sprite turned within one degree's
  // texture) leave nothing to draw: the window keeps showing the same picture.
  if (m.draw->last_areas().empty()) {
    ++m.unchanged;
    return;
  }
  ++m.presents;
  if (m.options.offscreen) {
    SDL_RenderFlush(m.renderer);
    return;
  }
  if (m.window.blit()) {
    SDL_RenderFlush(m.renderer);
    m.window.show_changed(m.surface, m.draw->last_areas(), whole_window);
    return;
  }
  m.window.present_target(m.renderer, m.target, m.surface_w, m.surface_h);
}

bool SdlHost::save_png(const std::string& path) {
  Impl& m = *impl_;
  SDL_Surface* s =
      m.presented ? m.read_surface(m.pictures->blank(m.surface_w, m.surface_h)) : nullptr;
  if (!s) {
    log("screenshot: nothing has been drawn yet; " + path + " not written");
    return false;
  }
  m.pictures->write(s, path);
  return true;
}

std::optional<SurfacePixels> SdlHost::window_pixels() {
  if (!impl_->window.blit() || !impl_->window.shown()) return std::nullopt;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(impl_->window.shown(), SDL_PIXELFORMAT_ARGB8888, 0);
  if (!s) return std::nullopt;
  SurfacePixels p = sdl::surface_pixels_of(s);
  SDL_FreeSurface(s);
  return p;
}

std::optional<SurfacePixels> SdlHost::pixels() {
  SDL_Surface* s = impl_->read_surface();
  if (!s) return std::nullopt;
  SurfacePixels p = sdl::surface_pixels_of(s);
  SDL_FreeSurface(s);
  return p;
}

void SdlHost::wait_for_art() {
  impl_->rasters->wait_all();
}

void SdlHost::draw_whole_frames(bool whole) {
  impl_->whole_frames = whole;
  impl_->dirty = impl_->dirty || whole;
}

void SdlHost::round_rects_from_textures(bool on) {
  impl_->round_textures = on;
  impl_->dirty = true;
  if (impl_->draw) impl_->draw->round_textures(on);
}

Size SdlHost::surface_size() const {
  return Size{static_cast<double>(impl_->surface_w), static_cast<double>(impl_->surface_h)};
}

double SdlHost::network_waited_seconds() const {
  return impl_->net->waited_seconds();
}

RenderStats SdlHost::render_stats() const {
  RenderStats r = impl_->stats_before;
  if (impl_->draw) {
    add_counters(r, impl_->draw->counters());
    r.text_bytes = impl_->draw->counters().text_bytes;
  }
  r.art_made_ahead = impl_->rasters->taken_ahead();
  r.presents = impl_->presents;
  r.window_pixels_sent = impl_->window.pixels_sent();
  r.unchanged = impl_->unchanged;
  return r;
}

const std::vector<std::string>& SdlHost::opened_urls() const {
  return impl_->opened;
}

}  // namespace heartfill
