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

#include "platform/debug.hpp"
#include "platform/folder_storage.hpp"
#include "platform/runtime.hpp"
#include "platform/sdl/art_rasters.hpp"
#include "platform/sdl/draw_renderer.hpp"
#include "platform/sdl/font_table.hpp"
#include "platform/sdl/host_threads.hpp"
#include "platform/sdl/http_client.hpp"
#include "platform/sdl/library_log.hpp"
#include "platform/sdl/links.hpp"
#include "platform/sdl/network_delivery.hpp"
#include "platform/sdl/page_gl.hpp"
#include "platform/sdl/picture_decoder.hpp"
#include "platform/sdl/png_header.hpp"
#include "platform/sdl/sdl_fonts.hpp"
#include "platform/sdl/storage_ops.hpp"
#include "platform/sdl/window_blit.hpp"
#include "platform/sdl/window_shape.hpp"
#include "platform/surface_fit.hpp"

namespace heartfill {

namespace {

constexpr double step_seconds = 1.0 / 60.0;
// A frame rendered (or found unchanged) within this spends the rest of it making ahead what
// later frames will first show.
constexpr double ahead_within_seconds = 0.004;
// Without threads of its own a frame rasters queued art until this much of it has passed.
constexpr double rasters_within_seconds = 0.006;
constexpr Size offscreen_display{720, 1280};
constexpr const char* pref_org = "Heartfill";
constexpr const char* pref_app = "Heartfill";
constexpr const char* window_title = "Heartfill";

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

OsType platform_os() {
  const std::string p = SDL_GetPlatform();
  if (p == "Windows") return OsType::windows;
  if (p == "Linux") return OsType::linux;
  if (p == "Mac OS X") return OsType::macos;
  if (p == "iOS") return OsType::ios;
  if (p == "Android") return OsType::android;
  return OsType::other;
}

std::optional<int> app_key(SDL_Keycode k) {
  switch (k) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return key_back;
    case SDLK_s:
      return key_s;
    case SDLK_r:
      return key_r;
    default:
      return std::nullopt;
  }
}

// Whether the renderer is SDL's GL renderer on a GL that rasterises on the CPU (Mesa's
// llvmpipe and softpipe, as a virtual X display has), asked of the renderer's current context.
bool gl_on_cpu(const SDL_RendererInfo& info) {
  if (std::string_view(info.name).rfind("opengl", 0) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int gl_renderer = 0x1F01;
  const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const auto* name = get ? reinterpret_cast<const char*>(get(gl_renderer)) : nullptr;
  if (!name) return false;
  const std::string_view n(name);
  return n.find("llvmpipe") != n.npos || n.find("softpipe") != n.npos;
}

// An ARGB8888 surface's pixels.
SurfacePixels surface_pixels_of(SDL_Surface* s) {
  SurfacePixels p;
  p.width = s->w;
  p.height = s->h;
  p.argb.resize(static_cast<std::size_t>(s->w) * static_cast<std::size_t>(s->h));
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * s->pitch);
    std::copy(row, row + s->w, p.argb.begin() + static_cast<std::ptrdiff_t>(y) * s->w);
  }
  SDL_UnlockSurface(s);
  return p;
}

}  // namespace

struct SdlHost::Impl {
  explicit Impl(SdlHost& h) : host(h) {}
  SdlHost& host;  // its host core takes the input and the results
  SdlHostOptions options;
  std::function<void(const std::string&)> log_sink;
  bool subsystems = false;
  Uint32 subsystem_flags = 0;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* target = nullptr;  // window: the rendering surface
  // Off-screen and blit_window: the rendering surface, over surface_pixels.
  SDL_Surface* surface = nullptr;
  // Its pixels, kept across sizes that fit in them (allocated for the display's shape too, which
  // is where an app fits its surface after the size it starts with), so that a new size reuses
  // memory already in use rather than fresh pages.
  std::unique_ptr<Uint32[]> surface_pixels;
  // A window SDL would draw with its software renderer: drawn on a surface of ours as off-screen
  // and shown by WindowBlit, only where frames change. `shown_in` is the window surface last
  // written (a new one is written whole).
  bool blit_window = false;
  sdl::WindowBlit window_blit;
  SDL_Surface* shown_in = nullptr;
  std::uint64_t window_pixels_sent = 0;
  std::size_t surface_capacity = 0;  // in pixels
  int surface_w = 0, surface_h = 0;
  Size display;
  OsType os = OsType::other;
  std::unique_ptr<sdl::SdlFonts> fonts;
  std::unique_ptr<sdl::DrawRenderer> draw;
  // The art's rasters, made ahead on worker threads; kept across renderers.
  std::unique_ptr<sdl::ArtRasters> rasters;
  std::unique_ptr<FolderStorage> storage;
  // HTTP and picture loads, their results held for the steps they are due at; its decoder's
  // thread ends first when the host goes.
  std::unique_ptr<sdl::NetworkDelivery> net;
  std::unique_ptr<sdl::LibraryLog> library_log;  // SDL's own messages, into the log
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

  // The benchmark's floor frame (floor_frame()).
  SDL_Surface* floor_surface = nullptr;
  SDL_Renderer* floor_renderer = nullptr;
  SDL_Texture* floor_texture = nullptr;

  void drop_floor() {
    if (floor_texture) SDL_DestroyTexture(floor_texture);
    if (floor_renderer) SDL_DestroyRenderer(floor_renderer);
    if (floor_surface) SDL_FreeSurface(floor_surface);
    floor_texture = nullptr;
    floor_renderer = nullptr;
    floor_surface = nullptr;
  }

  std::uint64_t frames = 0;
  Uint64 start_counter = 0;
  double next_tick = 0;
  bool ended = false;
  std::map<SpriteId, SDL_Surface*> picture_surfaces;
  std::vector<std::string> opened;

  // The first finger, followed until it lifts.
  bool finger_active = false;
  SDL_FingerID finger = 0;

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
    drop_floor();
    net.reset();
    draw.reset();
    rasters.reset();
    for (auto& [id, s] : picture_surfaces) SDL_FreeSurface(s);
    if (target) SDL_DestroyTexture(target);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    if (window) SDL_DestroyWindow(window);
    fonts.reset();
    if (subsystems) SDL_QuitSubSystem(subsystem_flags);
    // The last host out also lets SDL release what it keeps beyond its subsystems (its
    // message-bus connection, hints).
    if (subsystems && SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
  }

  // blit_window: the areas the frame drew again, scaled into the window's surface and sent.
  void show_in_window(bool whole) {
    SDL_Surface* shown = SDL_GetWindowSurface(window);
    if (!shown || !surface || !sdl::WindowBlit::writes(shown)) return;
    const SurfaceFit fit =
        fit_surface(Size{static_cast<double>(shown->w), static_cast<double>(shown->h)},
                    Size{static_cast<double>(surface_w), static_cast<double>(surface_h)});
    const std::vector<SDL_Rect> rects =
        window_blit.show(surface, shown, fit, draw->last_areas(), whole || shown != shown_in);
    shown_in = shown;
    for (const SDL_Rect& r : rects)
      window_pixels_sent += static_cast<std::uint64_t>(r.w) * static_cast<std::uint64_t>(r.h);
    if (!rects.empty())
      SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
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
    if (options.offscreen || blit_window) {
      // The software renderer draws on one surface; a new size needs a new renderer, and the
      // textures go with the old one.
      if (draw) {
        stats_before.text_renders += draw->counters().text_renders;
        stats_before.clears += draw->counters().clears;
        stats_before.opaque_copies += draw->counters().opaque_copies;
        stats_before.art_rasterised += draw->counters().art_rasterised;
        stats_before.scaled_copies += draw->counters().scaled_copies;
        stats_before.turned_made += draw->counters().turned_made;
        stats_before.partial_frames += draw->counters().partial_frames;
        stats_before.rounds_made += draw->counters().rounds_made;
      }
      draw.reset();
      if (renderer) SDL_DestroyRenderer(renderer);
      renderer = nullptr;
      if (surface) SDL_FreeSurface(surface);
      surface = nullptr;
      const std::size_t need = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
      if (need > surface_capacity) {
        std::size_t capacity = need;
        if (display.w > 0 && display.h > 0) {
          // The display's shape at this width, and at this height.
          const double tall = std::ceil(w * display.h / display.w);
          const double wide = std::ceil(h * display.w / display.h);
          if (tall <= max_surface_side)
            capacity = std::max(capacity, static_cast<std::size_t>(w * tall));
          if (wide <= max_surface_side)
            capacity = std::max(capacity, static_cast<std::size_t>(wide * h));
        }
        surface_pixels.reset();
        surface_pixels.reset(new (std::nothrow) Uint32[capacity]);
        surface_capacity = surface_pixels ? capacity : 0;
      }
      if (surface_pixels)
        surface = SDL_CreateRGBSurfaceWithFormatFrom(surface_pixels.get(), w, h, 32, 4 * w,
                                                     SDL_PIXELFORMAT_ARGB8888);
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

  // Reads the rendering surface as last drawn.
  SDL_Surface* read_surface() {
    if (!presented) return nullptr;
    if (options.offscreen || blit_window) {
      if (!surface) return nullptr;
      SDL_RenderFlush(renderer);
      return SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    }
    if (!target) return nullptr;
    SDL_Surface* s =
        SDL_CreateRGBSurfaceWithFormat(0, surface_w, surface_h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    SDL_SetRenderTarget(renderer, target);
    const int rc =
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, s->pixels, s->pitch);
    SDL_SetRenderTarget(renderer, nullptr);
    if (rc != 0) {
      log(std::string("screenshot: cannot read the pixels: ") + SDL_GetError());
      SDL_FreeSurface(s);
      return nullptr;
    }
    return s;
  }

  // A point of the real window (in window points) as a pixel of the reported window.
  // The real window's size in pixels.
  void window_pixels(int& w, int& h) {
    if (blit_window) {
      SDL_GetWindowSizeInPixels(window, &w, &h);
    } else {
      SDL_GetRendererOutputSize(renderer, &w, &h);
    }
  }

  void to_app_window(double x, double y, double& ax, double& ay) {
    if (options.offscreen || !window || (!renderer && !blit_window)) {
      ax = x;
      ay = y;
      return;
    }
    int ww = 0, wh = 0, ow = 0, oh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    window_pixels(ow, oh);
    const double px = ww > 0 ? x * ow / ww : x;
    const double py = wh > 0 ? y * oh / wh : y;
    // Out of the real window's fit of the surface, into the reported window's.
    const Size surface{static_cast<double>(surface_w), static_cast<double>(surface_h)};
    const SurfaceFit real =
        fit_surface(Size{static_cast<double>(ow), static_cast<double>(oh)}, surface);
    const SurfaceFit reported = fit_surface(display, surface);
    const double sx = (px - real.x) / real.scale;
    const double sy = (py - real.y) / real.scale;
    ax = reported.x + sx * reported.scale;
    ay = reported.y + sy * reported.scale;
  }

  // A pointer event of the real window, into the one input path.
  void pointer(InputEvent::Type type, double x, double y, Runtime& r) {
    double ax, ay;
    to_app_window(x, y, ax, ay);
    host.route(r, {type, ax, ay, 0});
  }

  void events(Runtime& r) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      switch (ev.type) {
        case SDL_QUIT:
          ended = true;
          break;
        case SDL_WINDOWEVENT:
          if (ev.window.event == SDL_WINDOWEVENT_CLOSE) ended = true;
          // The window's contents may be gone or need a new scale: the next frame is shown
          // even if it equals the last.
          if (ev.window.event == SDL_WINDOWEVENT_EXPOSED ||
              ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
              ev.window.event == SDL_WINDOWEVENT_SHOWN ||
              ev.window.event == SDL_WINDOWEVENT_RESTORED)
            dirty = true;
          break;
        case SDL_RENDER_TARGETS_RESET:
        case SDL_RENDER_DEVICE_RESET:
          dirty = true;
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
            pointer(InputEvent::Type::press, ev.button.x, ev.button.y, r);
          break;
        case SDL_MOUSEMOTION:
          // A mouse that moves with its button up is no touch.
          if (ev.motion.which != SDL_TOUCH_MOUSEID && (ev.motion.state & SDL_BUTTON_LMASK) != 0)
            pointer(InputEvent::Type::move, ev.motion.x, ev.motion.y, r);
          break;
        case SDL_MOUSEBUTTONUP:
          if (ev.button.which != SDL_TOUCH_MOUSEID && ev.button.button == SDL_BUTTON_LEFT)
            pointer(InputEvent::Type::release, ev.button.x, ev.button.y, r);
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          // The first finger down is the first touch until it lifts; other fingers are not
          // followed. Finger positions are fractions of the window.
          if (ev.type == SDL_FINGERDOWN && !finger_active) {
            finger_active = true;
            finger = ev.tfinger.fingerId;
          } else if (!finger_active || ev.tfinger.fingerId != finger) {
            break;
          }
          int ww = 0, wh = 0;
          if (window) {
            SDL_GetWindowSize(window, &ww, &wh);
          } else {
            ww = static_cast<int>(display.w);
            wh = static_cast<int>(display.h);
          }
          const auto type = ev.type == SDL_FINGERDOWN ? InputEvent::Type::press
                            : ev.type == SDL_FINGERUP ? InputEvent::Type::release
                                                      : InputEvent::Type::move;
          pointer(type, ev.tfinger.x * ww, ev.tfinger.y * wh, r);
          if (ev.type == SDL_FINGERUP) finger_active = false;
          break;
        }
        case SDL_KEYDOWN: {
          if (ev.key.repeat) break;
          if (const auto code = app_key(ev.key.keysym.sym))
            host.route(r, {InputEvent::Type::key, 0, 0, *code});
          break;
        }
        default:
          break;
      }
    }
  }

  void post_image(SpriteId into, double status) {
    AsyncRecord rec;
    rec.set("id", static_cast<double>(into)).set("status", status);
    host.post(AsyncKind::image_loaded, std::move(rec));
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
    dirty = true;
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
  if (!options.offscreen) {
    // With no display SDL falls back to video drivers that show nothing; a window there
    // would run unseen and never end.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver ? driver : "";
    if (name.empty() || name == "offscreen" || name == "dummy" || name == "evdev") {
      error = "no display to open a window on (SDL found only the '" + name +
              "' video driver); run with --offscreen to run without a window";
      return nullptr;
    }
  }

  if (options.offscreen) {
    m.display = options.display.value_or(offscreen_display);
  } else {
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) {
      error = std::string("no display to open a window on (") + SDL_GetError() +
              "); run with --offscreen to run without a window";
      return nullptr;
    }
    SDL_Rect usable{0, 0, mode.w, mode.h};
    SDL_GetDisplayUsableBounds(0, &usable);
    const Size usable_size{static_cast<double>(usable.w), static_cast<double>(usable.h)};
    // Without --display the window is phone-shaped and stands for the display; with it, the
    // window takes the given display's shape. Either way a resized window letterboxes the fit.
    m.display = options.display.value_or(sdl::phone_window_size(usable_size));
    const Size window =
        options.display ? sdl::display_window_size(*options.display, usable_size) : m.display;
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // A window SDL draws in software (below) sends its pixels to the X server itself, rather
    // than through a GL texture of the whole window, which a software GL (a virtual display's)
    // turns into several threads' work a frame. Only X has a way of its own (Wayland's window
    // surface is a GL texture); the environment's setting still wins.
    if (const char* video = SDL_GetCurrentVideoDriver(); video && std::string_view(video) == "x11")
      SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    const int ww = static_cast<int>(window.w), wh = static_cast<int>(window.h);
    m.window = SDL_CreateWindow(window_title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ww,
                                wh, flags);
    if (!m.window) {
      error = std::string("cannot open a window (") + SDL_GetError() +
              "); run with --offscreen to run without a window";
      return nullptr;
    }
    // No vsync: the host's timer paces the loop alone (wait_for_frame), so that a frame that
    // shows nothing new can skip presenting without the loop losing its pace.
    // Where the GL is known to rasterise on the CPU, SDL's software renderer from the start:
    // the host then draws the window itself (below).
    if (!sdl::gl_known_on_cpu())
      m.renderer =
          SDL_CreateRenderer(m.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!m.renderer) m.renderer = SDL_CreateRenderer(m.window, -1, SDL_RENDERER_SOFTWARE);
    if (!m.renderer) {
      error = std::string("cannot draw in the window: ") + SDL_GetError();
      return nullptr;
    }
    // SDL's software renderer in a window scales the whole surface into it and sends the whole
    // window to the display every frame (two thirds of a frame's cost); drawn on a surface of
    // ours instead, a frame is sent only where it changed. So is a GL renderer that rasterises
    // on the CPU (a virtual display's): it does the same work on several threads a frame.
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(m.renderer, &info) == 0) {
      const bool software = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
      if (software || gl_on_cpu(info)) {
        // A window's surface and a GL renderer do not go together: the GL one goes first, and
        // comes back if the surface cannot be had.
        if (!software) {
          SDL_DestroyRenderer(m.renderer);
          m.renderer = nullptr;
        }
        SDL_Surface* shown = SDL_GetWindowSurface(m.window);
        if (sdl::WindowBlit::writes(shown)) {
          if (m.renderer) SDL_DestroyRenderer(m.renderer);
          m.renderer = nullptr;
          m.blit_window = true;
        } else if (!m.renderer) {
          m.renderer = SDL_CreateRenderer(m.window, -1,
                                          SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
          if (!m.renderer) {
            error = std::string("cannot draw in the window: ") + SDL_GetError();
            return nullptr;
          }
        }
      }
    }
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
  // Written off the render thread where there are threads: a settings write syncs the disk
  // twice, 1-11 ms.
  m.storage = std::make_unique<FolderStorage>(
      folder, sink, sdl::host_file_ops(),
      sdl::host_threads ? FolderStorage::Writes::behind : FolderStorage::Writes::at_once);
  m.fonts = std::make_unique<sdl::SdlFonts>(std::move(table), options.shaping, sink);
  host->use_ad_network(options.ads);
  m.start_counter = SDL_GetPerformanceCounter();
  return host;
}

void SdlHost::attach(Runtime& rt) {
  impl_->rt = &rt;
  use_sprites(rt.sprites());
  // The HTTP library loads on its own thread while the start-up room runs. Not sooner: while a
  // library opens no thread can start, nor can SDL open its own libraries, and by now SDL, the
  // fonts' and the art's threads have.
  impl_->net->load_library();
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

void SdlHost::begin_frame(Runtime& rt) {
  Impl& m = *impl_;
  ++m.frames;
  if (!m.sprites) use_sprites(rt.sprites());
  m.rt = &rt;
}

void SdlHost::poll_system(Runtime& rt) {
  impl_->events(rt);
  impl_->network(rt);
  impl_->storage->report();
  impl_->library_log->report();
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

void SdlHost::finish() {
  impl_->storage->settle();
}

TextMetrics& SdlHost::metrics() {
  return *impl_->fonts;
}

void SdlHost::log(const std::string& line) {
  impl_->log(line);
}

int SdlHost::http_post(const std::string& url, const std::string& body) {
  const int id = next_handle();
  impl_->net->post(id, url, body, post_limits(impl_->options), impl_->frames);
  return id;
}

void SdlHost::load_image(const std::string& url, SpriteId into) {
  const int id = next_handle();
  impl_->net->load_picture(id, url, into, image_limits(impl_->options), impl_->frames);
}

void SdlHost::free_picture(SpriteId id) {
  impl_->dirty = true;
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
  if (m.draw) {
    const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                         static_cast<double>(SDL_GetPerformanceFrequency());
    m.draw->prepare_ahead(ahead_within_seconds - spent);
  }
  if constexpr (!sdl::host_threads) {
    // The art queued is rastered here: all of it while the start-up room (the room list's
    // first) shows, so that once the main screen is up a frame rasters only within what it has
    // to spare.
    if (m.rt && m.rt->room_index() == 0) {
      m.rasters->wait_all();
    } else {
      const double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                           static_cast<double>(SDL_GetPerformanceFrequency());
      m.rasters->make_within(rasters_within_seconds - spent);
    }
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
  const bool was_dirty = m.dirty;
  m.dirty = false;
  ++m.presents;
  const bool whole_window = was_dirty;
  if (m.target) SDL_SetRenderTarget(m.renderer, m.target);
  m.draw->render(list, m.shown_over);
  m.presented = true;
  if (m.options.offscreen) {
    SDL_RenderFlush(m.renderer);
    return;
  }
  if (m.blit_window) {
    SDL_RenderFlush(m.renderer);
    m.show_in_window(whole_window);
    return;
  }
  SDL_SetRenderTarget(m.renderer, nullptr);
  SDL_RenderSetClipRect(m.renderer, nullptr);
  SDL_SetRenderDrawBlendMode(m.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(m.renderer, 0, 0, 0, 255);
  SDL_RenderClear(m.renderer);
  int ow = 0, oh = 0;
  m.window_pixels(ow, oh);
  const SurfaceFit fit =
      fit_surface(Size{static_cast<double>(ow), static_cast<double>(oh)},
                  Size{static_cast<double>(m.surface_w), static_cast<double>(m.surface_h)});
  const SDL_FRect dst{static_cast<float>(fit.x), static_cast<float>(fit.y),
                      static_cast<float>(m.surface_w * fit.scale),
                      static_cast<float>(m.surface_h * fit.scale)};
  SDL_SetTextureBlendMode(m.target, SDL_BLENDMODE_NONE);
  SDL_RenderCopyF(m.renderer, m.target, nullptr, &dst);
  SDL_RenderPresent(m.renderer);
}

bool SdlHost::save_png(const std::string& path) {
  SDL_Surface* s = impl_->read_surface();
  if (!s) {
    log("screenshot: nothing has been drawn yet; " + path + " not written");
    return false;
  }
  // Written beside the target and renamed over it, so a failed write leaves no broken file.
  const std::string temp = path + ".tmp";
  const bool written = IMG_SavePNG(s, temp.c_str()) == 0;
  SDL_FreeSurface(s);
  if (!written) {
    log("screenshot: cannot write " + path + ": " + IMG_GetError());
    std::remove(temp.c_str());
    return false;
  }
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    log("screenshot: cannot write " + path);
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

std::optional<SurfacePixels> SdlHost::window_pixels() {
  if (!impl_->blit_window || !impl_->shown_in) return std::nullopt;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(impl_->shown_in, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!s) return std::nullopt;
  SurfacePixels p = surface_pixels_of(s);
  SDL_FreeSurface(s);
  return p;
}

std::optional<SurfacePixels> SdlHost::pixels() {
  SDL_Surface* s = impl_->read_surface();
  if (!s) return std::nullopt;
  SurfacePixels p = surface_pixels_of(s);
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

double SdlHost::floor_frame() {
  Impl& m = *impl_;
  if (m.surface_w <= 0 || m.surface_h <= 0) return 0;
  if (!m.floor_surface || m.floor_surface->w != m.surface_w || m.floor_surface->h != m.surface_h) {
    m.drop_floor();
    m.floor_surface =
        SDL_CreateRGBSurfaceWithFormat(0, m.surface_w, m.surface_h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* art =
        SDL_CreateRGBSurfaceWithFormat(0, m.surface_w, m.surface_h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (m.floor_surface) m.floor_renderer = SDL_CreateSoftwareRenderer(m.floor_surface);
    if (art && m.floor_renderer) {
      SDL_FillRect(art, nullptr, 0xFFF4E0E8u);
      m.floor_texture = SDL_CreateTextureFromSurface(m.floor_renderer, art);
      if (m.floor_texture) SDL_SetTextureBlendMode(m.floor_texture, SDL_BLENDMODE_NONE);
    }
    SDL_FreeSurface(art);
    if (!m.floor_texture) return 0;
  }
  const Uint64 t0 = SDL_GetPerformanceCounter();
  SDL_RenderCopy(m.floor_renderer, m.floor_texture, nullptr, nullptr);
  SDL_RenderFlush(m.floor_renderer);
  return static_cast<double>(SDL_GetPerformanceCounter() - t0) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

RenderStats SdlHost::render_stats() const {
  RenderStats r = impl_->stats_before;
  if (impl_->draw) {
    r.text_renders += impl_->draw->counters().text_renders;
    r.clears += impl_->draw->counters().clears;
    r.opaque_copies += impl_->draw->counters().opaque_copies;
    r.art_rasterised += impl_->draw->counters().art_rasterised;
    r.scaled_copies += impl_->draw->counters().scaled_copies;
    r.turned_made += impl_->draw->counters().turned_made;
    r.partial_frames += impl_->draw->counters().partial_frames;
    r.rounds_made += impl_->draw->counters().rounds_made;
    r.text_bytes = impl_->draw->counters().text_bytes;
  }
  r.art_made_ahead = impl_->rasters->taken_ahead();
  r.presents = impl_->presents;
  r.window_pixels_sent = impl_->window_pixels_sent;
  r.unchanged = impl_->unchanged;
  return r;
}

const std::vector<std::string>& SdlHost::opened_urls() const {
  return impl_->opened;
}

}  // namespace heartfill
