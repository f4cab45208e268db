#include "platform/sdl/draw_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/utf8.hpp"
#include "platform/sdl/sdl_host.hpp"

namespace heartfill::sdl {

namespace {

// Cache housekeeping: textures unused for this many frames are released, looked at every
// sweep_every frames; at most this many scaled variants and text lines are kept.
constexpr std::uint64_t unused_frames = 120;
constexpr std::uint64_t sweep_every = 60;
constexpr std::size_t max_variants = 64;
constexpr std::size_t max_text_lines = 512;
constexpr int max_texture_side = 4096;
// A size asked for in this many frames running is steady and gets its own texture.
constexpr int steady_frames = 3;
// Frames a renderer has shown (drawn or unchanged) before it makes pictures ahead of need (half a
// second).
constexpr std::uint64_t settled_frames = 30;
// Turned textures: one per degree (a degree moves the edge of a 110-pixel button by about one
// pixel), at most this many kept, the least recently used going first.
constexpr double turn_steps_per_degree = 1;
constexpr std::size_t max_turned = 160;
// Rounded rectangles' textures kept: a question card with its shadow, rim and two buttons in
// both looks takes eight.
constexpr std::size_t max_rounds = 32;
// A line wider than the surface by more than this many pixels is rendered only for the part on
// the surface, with this margin of pixels on either side.
constexpr double piece_margin = 64;

std::uint32_t look_key(SpriteId spr, int frame) {
  return (static_cast<std::uint32_t>(static_cast<std::uint16_t>(spr)) << 16) |
         static_cast<std::uint32_t>(static_cast<std::uint16_t>(frame));
}

// Halves go up, on both sides of 0, so that a width stays a width wherever it starts.
double whole(double v) {
  return std::floor(v + 0.5);
}

std::uint64_t art_key(SpriteId spr, int frame, int w, int h) {
  return (static_cast<std::uint64_t>(static_cast<std::uint16_t>(spr)) << 48) |
         (static_cast<std::uint64_t>(static_cast<std::uint16_t>(frame)) << 32) |
         (static_cast<std::uint64_t>(static_cast<std::uint16_t>(w)) << 16) |
         static_cast<std::uint64_t>(static_cast<std::uint16_t>(h));
}

bool unrotated(double angle) {
  return std::fmod(angle, 360.0) == 0;
}

Uint8 alpha_byte(double a) {
  return static_cast<Uint8>(std::lround(std::clamp(a, 0.0, 1.0) * 255));
}

// A rectangle with its edges on whole pixels, so that every renderer covers the same pixels
// (some truncate fractional rectangles).
SDL_FRect pixel_rect(double x0, double y0, double x1, double y1) {
  const double l = whole(std::min(x0, x1));
  const double t = whole(std::min(y0, y1));
  const double r = whole(std::max(x0, x1));
  const double b = whole(std::max(y0, y1));
  return SDL_FRect{static_cast<float>(l), static_cast<float>(t), static_cast<float>(r - l),
                   static_cast<float>(b - t)};
}

// Draws `src` turned into `dst` (both ARGB8888): the source point (scx, scy) lands on
// (dcx, dcy), and a destination offset (dx, dy) from there samples the source at
// (dx cs + dy sn, -dx sn + dy cs) from (scx, scy), bilinearly on alpha-weighted colours so that
// the clear pixels around the art do not darken its edge.
void turn_pixels(SDL_Surface* src, SDL_Surface* dst, double cs, double sn, double scx, double scy,
                 double dcx, double dcy) {
  SDL_LockSurface(src);
  SDL_LockSurface(dst);
  auto at = [src](int x, int y) -> Uint32 {
    if (x < 0 || y < 0 || x >= src->w || y >= src->h) return 0;
    return reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(src->pixels) +
                                           static_cast<std::ptrdiff_t>(y) * src->pitch)[x];
  };
  for (int y = 0; y < dst->h; ++y) {
    Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(dst->pixels) +
                                            static_cast<std::ptrdiff_t>(y) * dst->pitch);
    // The source point of the row's first pixel; each pixel right moves it by (cs, -sn).
    const double dy = y + 0.5 - dcy, dx0 = 0.5 - dcx;
    double sx = scx + dx0 * cs + dy * sn - 0.5, sy = scy - dx0 * sn + dy * cs - 0.5;
    for (int x = 0; x < dst->w; ++x, sx += cs, sy -= sn) {
      const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
      if (x0 < -1 || y0 < -1 || x0 >= src->w || y0 >= src->h) {
        row[x] = 0;
        continue;
      }
      // Weights in 1/256ths; colours weighted by alpha.
      const int fx = static_cast<int>((sx - x0) * 256), fy = static_cast<int>((sy - y0) * 256);
      const Uint32 p[4] = {at(x0, y0), at(x0 + 1, y0), at(x0, y0 + 1), at(x0 + 1, y0 + 1)};
      const int wt[4] = {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy, fx * fy};
      std::int64_t a = 0, r = 0, g = 0, b = 0;
      for (int k = 0; k < 4; ++k) {
        const std::int64_t pa = static_cast<std::int64_t>(p[k] >> 24) * wt[k];
        a += pa;
        r += ((p[k] >> 16) & 255) * pa;
        g += ((p[k] >> 8) & 255) * pa;
        b += (p[k] & 255) * pa;
      }
      if (a < 32768) {  // under half a unit of alpha
        row[x] = 0;
        continue;
      }
      const auto alpha = static_cast<Uint32>(std::min<std::int64_t>(255, (a + 32768) >> 16));
      row[x] = (alpha << 24) | static_cast<Uint32>((r + a / 2) / a) << 16 |
               static_cast<Uint32>((g + a / 2) / a) << 8 | static_cast<Uint32>((b + a / 2) / a);
    }
  }
  SDL_UnlockSurface(dst);
  SDL_UnlockSurface(src);
}

// A texture's destination at (left, top), dw x dh pixels: whole-pixel edges, and where that is
// the texture's own size within rounding, exactly its size (a copy without scaling).
SDL_FRect copy_rect(double left, double top, double dw, double dh, int tw, int th) {
  if (std::abs(dw - tw) <= 0.5 && std::abs(dh - th) <= 0.5)
    return SDL_FRect{static_cast<float>(whole(left)), static_cast<float>(whole(top)),
                     static_cast<float>(tw), static_cast<float>(th)};
  return pixel_rect(left, top, left + dw, top + dh);
}

// The smallest rectangle holding every pixel of s that is not clear (0 x 0 when none is).
SDL_Rect shown_bounds(const SDL_Surface* s) {
  int x0 = s->w, y0 = s->h, x1 = -1, y1 = -1;
  for (int y = 0; y < s->h; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * s->pitch);
    for (int x = 0; x < s->w; ++x)
      if ((row[x] >> 24) != 0) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
      }
  }
  if (x1 < 0) return SDL_Rect{0, 0, 0, 0};
  return SDL_Rect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

}  // namespace

DrawRenderer::DrawRenderer(SDL_Renderer* renderer, SdlFonts& fonts, ArtRasters& rasters,
                           LogSink log)
    : renderer_(renderer), fonts_(fonts), rasters_(rasters), log_(std::move(log)) {
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

DrawRenderer::~DrawRenderer() {
  for (auto& [k, t] : art_) release(t);
  for (auto& [k, t] : turned_) release(t);
  for (auto& [k, s] : upright_) SDL_FreeSurface(s);
  for (auto& [k, t] : pictures_) release(t);
  for (auto& [k, t] : text_) release(t);
  for (auto& [k, t] : rounds_) release(t);
}

// --- textures ----------------------------------------------------------------------------

Raster DrawRenderer::make_frame_raster(const SpriteInfo& info, int frame, int w, int h,
                                       std::optional<PixelLook>* look) {
  Raster r = rasters_.take(info, frame, w, h);
  if (!r.ok()) return r;
  // A composed label changes what the raster showed (a labelled frame comes whole).
  if (info.labels && r.surface) {
    compose_label(r.surface, info, frame);
  } else if (look) {
    *look = r.look;
  }
  ++counters_.art_rasterised;
  return r;
}

void DrawRenderer::compose_label(SDL_Surface* face, const SpriteInfo& info, int frame) {
  const FrameLabels& labels = *info.labels;
  if (frame < 0 || static_cast<std::size_t>(frame) >= labels.texts.size()) return;
  const SDL_Color colour{static_cast<Uint8>(colour_red(labels.colour)),
                         static_cast<Uint8>(colour_green(labels.colour)),
                         static_cast<Uint8>(colour_blue(labels.colour)), 255};
  SDL_Surface* glyph =
      fonts_.render_line(labels.font, labels.texts[static_cast<std::size_t>(frame)], colour);
  if (!glyph) return;
  // The label's font is sized in layout units; the face may be rastered larger or smaller.
  const double f = face->w / info.width;
  SDL_Surface* src = glyph;
  SDL_Surface* scaled = nullptr;
  if (std::abs(f - 1) > 0.01) {
    const int gw = std::max(1, static_cast<int>(std::lround(glyph->w * f)));
    const int gh = std::max(1, static_cast<int>(std::lround(glyph->h * f)));
    SDL_Surface* g32 = SDL_ConvertSurfaceFormat(glyph, SDL_PIXELFORMAT_ARGB8888, 0);
    scaled = SDL_CreateRGBSurfaceWithFormat(0, gw, gh, 32, SDL_PIXELFORMAT_ARGB8888);
    if (g32 && scaled && SDL_SoftStretchLinear(g32, nullptr, scaled, nullptr) == 0) src = scaled;
    SDL_FreeSurface(g32);
  }
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
  SDL_Rect at{static_cast<int>(std::lround(face->w * labels.at_x - src->w / 2.0)),
              static_cast<int>(std::lround(face->h * labels.at_y - src->h / 2.0)), src->w, src->h};
  SDL_BlitSurface(src, nullptr, face, &at);
  SDL_FreeSurface(scaled);
  SDL_FreeSurface(glyph);
}

DrawRenderer::Tex DrawRenderer::make_tex(SDL_Surface* s, const std::optional<PixelLook>& look) {
  // Ours to keep: the pixels in ARGB8888, converted or copied.
  SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? SDL_DuplicateSurface(s)
                          : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) {
    if (log_) log_(std::string("render: cannot copy a picture: ") + SDL_GetError());
    return Tex{};
  }
  return adopt_tex(argb, s->format->format == SDL_PIXELFORMAT_ARGB8888 ? look : std::nullopt);
}

DrawRenderer::Tex DrawRenderer::adopt_tex(SDL_Surface* s, const std::optional<PixelLook>& look) {
  if (s->format->format != SDL_PIXELFORMAT_ARGB8888) {
    Tex t = make_tex(s, std::nullopt);
    SDL_FreeSurface(s);
    return t;
  }
  Tex t;
  t.w = s->w;
  t.h = s->h;
  const PixelLook seen = look ? *look : look_of(s);
  t.opaque = seen.opaque;
  t.solid = seen.solid;
  t.solid_colour = SDL_Color{static_cast<Uint8>((seen.first >> 16) & 255),
                             static_cast<Uint8>((seen.first >> 8) & 255),
                             static_cast<Uint8>(seen.first & 255), 255};
  t.pixels = s;
  if (direct_ && !t.opaque) keep_shown_blocks(t);
  keep_as_drawn(t);
  return t;
}

DrawRenderer::Tex DrawRenderer::adopt_tex(Raster r, const std::optional<PixelLook>& look) {
  if (r.surface) return adopt_tex(r.surface, look);
  Tex t;
  if (r.blocks.empty()) return t;
  // Blocks come of a mostly clear raster only.
  t.w = r.w;
  t.h = r.h;
  t.tiles = std::move(r.blocks);
  keep_as_drawn(t);
  return t;
}

void DrawRenderer::keep_as_drawn(Tex& t) {
  if (direct_) return;
  // Only a texture can be drawn: made now, and the pixels let go of.
  texture_of(t);
  SDL_FreeSurface(t.pixels);
  t.pixels = nullptr;
  free_blocks(t.tiles);
}

void DrawRenderer::keep_shown_blocks(Tex& t) {
  auto blocks = shown_blocks(t.pixels);
  if (!blocks) return;
  SDL_FreeSurface(t.pixels);
  t.pixels = nullptr;
  t.tiles = std::move(*blocks);
}

SDL_Texture* DrawRenderer::texture_of(Tex& t) {
  if (!t.texture && !t.tiles.empty()) {
    // A texture for a scaled or turned copy: the blocks put together again, the rest clear.
    if (SDL_Surface* whole = join_blocks(t.tiles, t.w, t.h)) {
      t.texture = SDL_CreateTextureFromSurface(renderer_, whole);
      SDL_FreeSurface(whole);
      if (t.texture) SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
    }
  }
  if (!t.texture && t.pixels) {
    t.texture = SDL_CreateTextureFromSurface(renderer_, t.pixels);
    if (t.texture) {
      SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
    } else if (log_) {
      log_(std::string("render: cannot make a texture: ") + SDL_GetError());
    }
  }
  if (t.texture) {
    SDL_SetTextureColorMod(t.texture, t.mod_r, t.mod_g, t.mod_b);
    SDL_SetTextureAlphaMod(t.texture, t.mod_a);
    SDL_SetTextureBlendMode(t.texture, t.blend);
  }
  return t.texture;
}

void DrawRenderer::set_mods(Tex& t, Uint8 r, Uint8 g, Uint8 b, Uint8 a, SDL_BlendMode blend) {
  t.mod_r = r;
  t.mod_g = g;
  t.mod_b = b;
  t.mod_a = a;
  t.blend = blend;
}

void DrawRenderer::release(Tex& t) {
  if (t.texture) SDL_DestroyTexture(t.texture);
  if (t.pixels) SDL_FreeSurface(t.pixels);
  free_blocks(t.tiles);
  t.texture = nullptr;
  t.pixels = nullptr;
}

DrawRenderer::Tex* DrawRenderer::frame_texture(SpriteId spr, int frame, int w, int h, bool pinned) {
  const std::uint64_t key = art_key(spr, frame, w, h);
  if (auto it = art_.find(key); it != art_.end()) {
    it->second.last_used = frame_;
    return it->second.ok() ? &it->second : nullptr;
  }
  const SpriteInfo* info = sprites_ ? sprites_->get(spr) : nullptr;
  Tex t;
  if (info && w > 0 && h > 0 && w <= max_texture_side && h <= max_texture_side) {
    std::optional<PixelLook> look;
    t = adopt_tex(make_frame_raster(*info, frame, w, h, &look), look);
    if (t.ok())
      looks_.try_emplace(look_key(spr, frame), Look{t.opaque, t.solid, t.solid_colour, frame_});
  }
  // A frame that cannot be made is remembered too, so it is not tried again every frame.
  t.pinned = pinned;
  t.last_used = frame_;
  Tex& stored = art_[key] = t;
  return stored.ok() ? &stored : nullptr;
}

void DrawRenderer::prepare_ahead(double seconds) {
  // Not in a renderer's first frames: the one for the size a surface starts with is replaced
  // as soon as the app fits the surface, and what it made would go with it.
  if (!sprites_ || frame_ == 0 || ++ahead_asked_ < settled_frames || seconds <= 0) return;
  const Uint64 start = SDL_GetPerformanceCounter();
  const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
  for (; ahead_sprite_ < sprites_->size(); ++ahead_sprite_, ahead_frame_ = 0) {
    const auto spr = static_cast<SpriteId>(ahead_sprite_);
    const SpriteInfo* info = sprites_->get(spr);
    if (!info || info->picture || !info->labels) continue;
    const int bw = std::max(1, static_cast<int>(std::lround(info->width * map_.kx)));
    const int bh = std::max(1, static_cast<int>(std::lround(info->height * map_.ky)));
    for (; ahead_frame_ < static_cast<int>(info->frames.size()); ++ahead_frame_) {
      if (static_cast<double>(SDL_GetPerformanceCounter() - start) / ticks >= seconds) return;
      if (art_.count(art_key(spr, ahead_frame_, bw, bh)) ||
          !rasters_.ready(*info, ahead_frame_, bw, bh))
        continue;
      frame_texture(spr, ahead_frame_, bw, bh, true);
    }
  }
}

bool DrawRenderer::set_picture(SpriteId id, SDL_Surface* surface) {
  free_picture(id);
  Tex t = make_tex(surface);
  if (!t.ok()) return false;
  t.pinned = true;
  pictures_[id] = t;
  return true;
}

void DrawRenderer::free_picture(SpriteId id) {
  if (auto it = pictures_.find(id); it != pictures_.end()) {
    release(it->second);
    pictures_.erase(it);
  }
}

void DrawRenderer::evict() {
  if (frame_ % sweep_every != 0) return;
  auto stale = [this](const Tex& t) { return !t.pinned && frame_ - t.last_used > unused_frames; };
  std::size_t variants = 0;
  for (auto it = art_.begin(); it != art_.end();) {
    if (stale(it->second)) {
      release(it->second);
      it = art_.erase(it);
    } else {
      variants += it->second.pinned ? 0 : 1;
      ++it;
    }
  }
  // Over the cap: drop the least recently used variants.
  while (variants > max_variants) {
    auto oldest = art_.end();
    for (auto it = art_.begin(); it != art_.end(); ++it)
      if (!it->second.pinned &&
          (oldest == art_.end() || it->second.last_used < oldest->second.last_used))
        oldest = it;
    release(oldest->second);
    art_.erase(oldest);
    --variants;
  }
  for (auto it = asked_.begin(); it != asked_.end();)
    it = frame_ - it->second.last > 2 ? asked_.erase(it) : std::next(it);
  while (turned_.size() > max_turned) {
    auto oldest = turned_.begin();
    for (auto it = turned_.begin(); it != turned_.end(); ++it)
      if (it->second.last_used < oldest->second.last_used) oldest = it;
    release(oldest->second);
    turned_.erase(oldest);
  }
  for (auto it = upright_.begin(); it != upright_.end();) {
    const bool used = std::any_of(turned_.begin(), turned_.end(),
                                  [&](const auto& e) { return e.first.first == it->first; });
    if (!used) {
      SDL_FreeSurface(it->second);
      it = upright_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = text_.begin(); it != text_.end();) {
    if (frame_ - it->second.last_used > unused_frames) {
      counters_.text_bytes -= it->second.bytes();
      release(it->second);
      it = text_.erase(it);
    } else {
      ++it;
    }
  }
  pieces_.clear();
}

void DrawRenderer::trim_text(std::uint64_t room) {
  // Least recently used lines go first, until the new line fits under the cap and the count.
  while (!text_.empty() &&
         (counters_.text_bytes + room > text_cache_bytes || text_.size() >= max_text_lines)) {
    auto oldest = text_.begin();
    for (auto it = text_.begin(); it != text_.end(); ++it)
      if (it->second.last_used < oldest->second.last_used) oldest = it;
    counters_.text_bytes -= oldest->second.bytes();
    release(oldest->second);
    text_.erase(oldest);
  }
}

// --- frames ------------------------------------------------------------------------------

void DrawRenderer::begin(const ViewTransform& t) {
  map_.kx = t.view.w > 0 ? t.port.w / t.view.w : 1;
  map_.ky = t.view.h > 0 ? t.port.h / t.view.h : 1;
  map_.ox = t.port.x - t.view.x * map_.kx;
  map_.oy = t.port.y - t.view.y * map_.ky;
  const SDL_Rect clip{
      static_cast<int>(std::lround(t.port.x)), static_cast<int>(std::lround(t.port.y)),
      static_cast<int>(std::lround(t.port.w)), static_cast<int>(std::lround(t.port.h))};
  SDL_RenderSetClipRect(renderer_, &clip);
  clip_ = clip;
}

void DrawRenderer::fill(const SDL_FRect& dst, SDL_Color c) {
  if (c.a == 0 || dst.w <= 0 || dst.h <= 0) return;
  if (c.a == 255 || !direct_) {
    SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer_, &dst);
    return;
  }
  // A blended fill straight on the surface's pixels: the software renderer blends a filled
  // rectangle one pixel at a time, which makes a dimmed screen cost many copies of it. Same
  // formula as SDL's blend mode: rgb = src * a + dst * (1 - a), alpha = a + dst alpha * (1 - a).
  SDL_Rect r{static_cast<int>(dst.x), static_cast<int>(dst.y), static_cast<int>(dst.w),
             static_cast<int>(dst.h)};
  SDL_Rect bounds{0, 0, direct_->w, direct_->h};
  SDL_Rect area;
  if (!SDL_IntersectRect(&r, &clip_, &area) || !SDL_IntersectRect(&area, &bounds, &area)) return;
  SDL_RenderFlush(renderer_);
  // Each channel byte as a 16-bit number, with the alpha taken to 0..256 so that
  // src * a + dst * (256 - a) stays within 16 bits; the result is within one step of the exact
  // blend. Two pixels at a time in vector registers (the compiler's vector types).
  using u8x8 = std::uint8_t __attribute__((vector_size(8)));
  using u16x8 = std::uint16_t __attribute__((vector_size(16)));
  const std::uint16_t a = static_cast<std::uint16_t>(c.a + (c.a >> 7));
  const std::uint16_t ia = static_cast<std::uint16_t>(256 - a);
  // ARGB8888 in memory on a little-endian machine: blue, green, red, alpha.
  const bool little = SDL_BYTEORDER == SDL_LIL_ENDIAN;
  const auto s0 = static_cast<std::uint16_t>((little ? c.b : 255) * a);
  const auto s1 = static_cast<std::uint16_t>((little ? c.g : c.r) * a);
  const auto s2 = static_cast<std::uint16_t>((little ? c.r : c.g) * a);
  const auto s3 = static_cast<std::uint16_t>((little ? 255 : c.b) * a);
  const u16x8 src = {s0, s1, s2, s3, s0, s1, s2, s3};
  const u16x8 inv = {ia, ia, ia, ia, ia, ia, ia, ia};
  const u16x8 s4[1] = {src};
  auto blend_one = [&](std::uint8_t* q) {
    for (int k = 0; k < 4; ++k) q[k] = static_cast<std::uint8_t>((q[k] * ia + s4[0][k]) >> 8);
  };
  SDL_LockSurface(direct_);
  for (int y = area.y; y < area.y + area.h; ++y) {
    std::uint8_t* q = static_cast<std::uint8_t*>(direct_->pixels) +
                      static_cast<std::ptrdiff_t>(y) * direct_->pitch + 4 * area.x;
    int x = 0;
    for (; x + 2 <= area.w; x += 2, q += 8) {
      u8x8 bytes;
      std::memcpy(&bytes, q, sizeof bytes);
      u16x8 wide = __builtin_convertvector(bytes, u16x8);
      wide = (wide * inv + src) >> 8;
      bytes = __builtin_convertvector(wide, u8x8);
      std::memcpy(q, &bytes, sizeof bytes);
    }
    if (x < area.w) blend_one(q);
  }
  SDL_UnlockSurface(direct_);
}

bool DrawRenderer::covers_surface(const DrawCmd& c, const ViewTransform& t) {
  if (c.kind != DrawCmd::Kind::sprite || c.alpha < 1 || !unrotated(c.angle) || c.xs <= 0 ||
      c.ys <= 0 || c.clip.w > 0 || !sprites_)
    return false;
  const SpriteInfo* info = sprites_->get(c.sprite);
  if (!info || info->picture) return false;
  const double left = map_.sx(c.x - info->xorigin * c.xs);
  const double top = map_.sy(c.y - info->yorigin * c.ys);
  const double right = left + info->width * c.xs * map_.kx;
  const double bottom = top + info->height * c.ys * map_.ky;
  if (whole(left) > 0 || whole(top) > 0 || whole(right) < t.surface.w ||
      whole(bottom) < t.surface.h)
    return false;
  if (auto it = looks_.find(look_key(c.sprite, c.frame)); it != looks_.end())
    return it->second.opaque;
  // Not rastered yet: at the size it is drawn at, which the frame needs anyway.
  const int vw = static_cast<int>(std::lround(right - left));
  const int vh = static_cast<int>(std::lround(bottom - top));
  const Tex* tex = sprite_texture(c.sprite, c.frame, *info, vw, vh);
  return tex && tex->opaque;
}

DrawRenderer::Tex* DrawRenderer::sprite_texture(SpriteId spr, int frame, const SpriteInfo& info,
                                                int vw, int vh) {
  const int bw = std::max(1, static_cast<int>(std::lround(info.width * map_.kx)));
  const int bh = std::max(1, static_cast<int>(std::lround(info.height * map_.ky)));
  if ((vw == bw && vh == bh) || vw <= 0 || vh <= 0 || vw > max_texture_side ||
      vh > max_texture_side)
    return frame_texture(spr, frame, bw, bh, true);
  // Art never seen is first taken at its plain size, rastered ahead of need: it tells whether
  // the frame is one solid colour, which is then a fill at any size.
  const std::uint32_t look = look_key(spr, frame);
  const bool unseen = !looks_.count(look);
  if (unseen && info.raster_share >= 1) {
    Tex* base = frame_texture(spr, frame, bw, bh, true);
    if (!base || base->solid) return base;
  }
  const std::uint64_t key = art_key(spr, frame, vw, vh);
  if (auto it = art_.find(key); it != art_.end()) {
    it->second.last_used = frame_;
    if (it->second.ok()) return &it->second;
    return frame_texture(spr, frame, bw, bh, true);
  }
  Asked& a = asked_[key];
  a.run = a.last + 1 == frame_ ? a.run + 1 : 1;
  a.last = frame_;
  // Art first drawn stretched up (the backdrop) is rastered at that size at once: its plain
  // size would be one more raster, only to be stretched. Otherwise a size gets its own texture
  // once it is steady, one such raster a frame.
  const bool first_stretch = vw >= bw && vh >= bh && (unseen || looks_[look].since == frame_);
  if (first_stretch || (a.run >= steady_frames && rastered_in_frame_ != frame_)) {
    if (!first_stretch) rastered_in_frame_ = frame_;
    if (Tex* t = frame_texture(spr, frame, vw, vh, false)) return t;
  }
  return frame_texture(spr, frame, bw, bh, true);
}

// The frame at the upright texture's size turned by angle (counter-clockwise on the screen)
// about the point `centre` (texture pixels), made once per degree from the frame's pixels;
// `centre` is set to where that point lies in the turned texture.
DrawRenderer::Tex* DrawRenderer::turned_texture(SpriteId spr, int frame, const SpriteInfo& info,
                                                const Tex& upright, double angle,
                                                SDL_FPoint& centre) {
  const std::uint64_t key = art_key(spr, frame, upright.w, upright.h);
  int step = static_cast<int>(std::lround(std::fmod(angle, 360.0) * turn_steps_per_degree));
  const int steps = static_cast<int>(360 * turn_steps_per_degree);
  step = (step % steps + steps) % steps;
  if (auto it = turned_.find({key, step}); it != turned_.end()) {
    it->second.last_used = frame_;
    centre = SDL_FPoint{it->second.cx, it->second.cy};
    return it->second.ok() ? &it->second : nullptr;
  }
  // The bounding box of the turned frame, with a pixel to spare on every side.
  const double a = -step / turn_steps_per_degree * std::numbers::pi / 180.0;  // SDL: clockwise
  const double cs = std::cos(a), sn = std::sin(a);
  double minx = 0, miny = 0, maxx = 0, maxy = 0;
  const double corners[4][2] = {
      {0, 0}, {1.0 * upright.w, 0}, {0, 1.0 * upright.h}, {1.0 * upright.w, 1.0 * upright.h}};
  for (int k = 0; k < 4; ++k) {
    const double dx = corners[k][0] - centre.x, dy = corners[k][1] - centre.y;
    const double rx = dx * cs - dy * sn, ry = dx * sn + dy * cs;
    minx = k == 0 ? rx : std::min(minx, rx);
    maxx = k == 0 ? rx : std::max(maxx, rx);
    miny = k == 0 ? ry : std::min(miny, ry);
    maxy = k == 0 ? ry : std::max(maxy, ry);
  }
  Tex turned;
  turned.cx = static_cast<float>(std::ceil(-minx) + 1);
  turned.cy = static_cast<float>(std::ceil(-miny) + 1);
  const int w = static_cast<int>(std::ceil(-minx) + std::ceil(maxx)) + 2;
  const int h = static_cast<int>(std::ceil(-miny) + std::ceil(maxy)) + 2;
  // Turned from the upright frame's own pixels where it keeps them; otherwise from a raster
  // kept for the purpose.
  SDL_Surface* source = upright.pixels;
  if (!source) {
    SDL_Surface*& kept = upright_[key];
    if (!kept) {
      Raster r = make_frame_raster(info, frame, upright.w, upright.h);
      kept = r.surface ? r.surface : join_blocks(r.blocks, r.w, r.h);
      if (!r.surface) free_blocks(r.blocks);
    }
    source = kept;
  }
  SDL_Surface* out =
      source ? SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
  if (out) {
    turn_pixels(source, out, cs, sn, centre.x, centre.y, turned.cx, turned.cy);
    // Cut to what shows anything (a round button turned keeps its own size, not its turned
    // box's), with the turning centre moved with the cut.
    const SDL_Rect shown = shown_bounds(out);
    if (shown.w > 0 && (shown.w < out->w || shown.h < out->h)) {
      SDL_Surface* cut =
          SDL_CreateRGBSurfaceWithFormat(0, shown.w, shown.h, 32, SDL_PIXELFORMAT_ARGB8888);
      SDL_SetSurfaceBlendMode(out, SDL_BLENDMODE_NONE);
      if (cut && SDL_BlitSurface(out, &shown, cut, nullptr) == 0) {
        SDL_FreeSurface(out);
        out = cut;
        turned.cx -= static_cast<float>(shown.x);
        turned.cy -= static_cast<float>(shown.y);
      } else {
        SDL_FreeSurface(cut);
      }
    }
    const float cx = turned.cx, cy = turned.cy;
    turned = adopt_tex(out);
    ++counters_.turned_made;
    turned.cx = cx;
    turned.cy = cy;
  }
  turned.last_used = frame_;
  Tex& stored = turned_[{key, step}] = turned;
  centre = SDL_FPoint{stored.cx, stored.cy};
  return stored.ok() ? &stored : nullptr;
}

void DrawRenderer::copy(Tex& t, const SDL_Rect* src, const SDL_FRect& dst) {
  SDL_Rect from = src ? *src : SDL_Rect{0, 0, t.w, t.h};
  const double l = std::max<double>(dst.x, clip_.x);
  const double tp = std::max<double>(dst.y, clip_.y);
  const double r = std::min<double>(dst.x + dst.w, clip_.x + clip_.w);
  const double b = std::min<double>(dst.y + dst.h, clip_.y + clip_.h);
  if (r <= l || b <= tp || dst.w <= 0 || dst.h <= 0 || from.w <= 0 || from.h <= 0) return;
  const bool own_size = dst.w == from.w && dst.h == from.h;
  if (!own_size) ++counters_.scaled_copies;
  if (own_size && (t.pixels || !t.tiles.empty()) && dst.x == std::floor(dst.x) &&
      dst.y == std::floor(dst.y)) {
    // Blitted as the software renderer copies a texture at its own size, straight from the
    // pixels (or each block of them that shows anything): what is queued is drawn first, and
    // the blits keep to the clip rectangle.
    SDL_RenderFlush(renderer_);
    SDL_SetClipRect(direct_, &clip_);
    auto blit = [&](SDL_Surface* pixels, SDL_Rect part, int x, int y) {
      SDL_SetSurfaceColorMod(pixels, t.mod_r, t.mod_g, t.mod_b);
      SDL_SetSurfaceAlphaMod(pixels, t.mod_a);
      SDL_SetSurfaceBlendMode(pixels, t.blend);
      SDL_Rect to{x, y, part.w, part.h};
      SDL_BlitSurface(pixels, &part, direct_, &to);
    };
    const int x0 = static_cast<int>(dst.x) - from.x, y0 = static_cast<int>(dst.y) - from.y;
    if (t.pixels) {
      blit(t.pixels, from, x0 + from.x, y0 + from.y);
      return;
    }
    for (ShownBlock& tile : t.tiles) {
      const SDL_Rect block{tile.x, tile.y, tile.pixels->w, tile.pixels->h};
      SDL_Rect part;
      if (!SDL_IntersectRect(&block, &from, &part)) continue;
      const SDL_Rect on_surface{x0 + part.x, y0 + part.y, part.w, part.h};
      if (!SDL_HasIntersection(&on_surface, &clip_)) continue;
      blit(tile.pixels, SDL_Rect{part.x - tile.x, part.y - tile.y, part.w, part.h}, on_surface.x,
           on_surface.y);
    }
    return;
  }
  SDL_Texture* texture = texture_of(t);
  if (!texture) return;
  if (l == dst.x && tp == dst.y && r == dst.x + dst.w && b == dst.y + dst.h) {
    SDL_RenderCopyF(renderer_, texture, &from, &dst);
    return;
  }
  // Only the part on the surface goes to SDL, with the matching part of the source (whole
  // source pixels, the destination widened to match), so that no copy works on what lies off it.
  const double fx = from.w / static_cast<double>(dst.w);
  const double fy = from.h / static_cast<double>(dst.h);
  const int sx0 = static_cast<int>(std::floor((l - dst.x) * fx));
  const int sy0 = static_cast<int>(std::floor((tp - dst.y) * fy));
  const int sx1 = std::min(from.w, static_cast<int>(std::ceil((r - dst.x) * fx)));
  const int sy1 = std::min(from.h, static_cast<int>(std::ceil((b - dst.y) * fy)));
  if (sx1 <= sx0 || sy1 <= sy0) return;
  const SDL_Rect part{from.x + sx0, from.y + sy0, sx1 - sx0, sy1 - sy0};
  double tx = dst.x + sx0 / fx, tw = (sx1 - sx0) / fx;
  double ty = dst.y + sy0 / fy, th = (sy1 - sy0) / fy;
  // Magnified so far that a source pixel or two span the surface: that part is drawn over the
  // visible span alone (it is one colour there but for the filtering across its edges).
  if (part.w <= 2 && tw > 2.0 * clip_.w) tx = l, tw = r - l;
  if (part.h <= 2 && th > 2.0 * clip_.h) ty = tp, th = b - tp;
  const SDL_FRect to{static_cast<float>(tx), static_cast<float>(ty), static_cast<float>(tw),
                     static_cast<float>(th)};
  SDL_RenderCopyF(renderer_, texture, &part, &to);
}

SDL_Rect DrawRenderer::bounds(const DrawCmd& c) {
  // Corners in surface pixels relative to the anchor (ax, ay), scaled and turned about it
  // (counter-clockwise on the screen), then the box around them.
  double ax = map_.sx(c.x), ay = map_.sy(c.y);
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0, margin = 2;
  auto box = [&](double l, double t, double r, double b, double xs, double ys, double angle) {
    const double a = angle * std::numbers::pi / 180.0;
    const double cs = std::cos(a), sn = std::sin(a);
    const double xs_[2] = {l * xs * map_.kx, r * xs * map_.kx};
    const double ys_[2] = {t * ys * map_.ky, b * ys * map_.ky};
    bool first = true;
    for (double px : xs_)
      for (double py : ys_) {
        const double rx = px * cs + py * sn, ry = -px * sn + py * cs;
        x0 = first ? rx : std::min(x0, rx);
        x1 = first ? rx : std::max(x1, rx);
        y0 = first ? ry : std::min(y0, ry);
        y1 = first ? ry : std::max(y1, ry);
        first = false;
      }
  };
  const SpriteInfo* info = sprites_ ? sprites_->get(c.sprite) : nullptr;
  switch (c.kind) {
    case DrawCmd::Kind::sprite:
      if (!info) return SDL_Rect{0, 0, 0, 0};
      box(-info->xorigin, -info->yorigin, info->width - info->xorigin, info->height - info->yorigin,
          c.xs, c.ys, c.angle);
      break;
    case DrawCmd::Kind::sprite_part:
      box(0, 0, c.w, c.h, c.xs, c.ys, 0);
      break;
    case DrawCmd::Kind::rect:
      ax = ay = 0;
      x0 = std::min(map_.sx(c.x), map_.sx(c.x2));
      x1 = std::max(map_.sx(c.x), map_.sx(c.x2));
      y0 = std::min(map_.sy(c.y), map_.sy(c.y2));
      y1 = std::max(map_.sy(c.y), map_.sy(c.y2));
      margin += std::max(c.soft, 1.0) * std::min(map_.kx, map_.ky);  // a rounded one's fading band
      break;
    case DrawCmd::Kind::text: {
      // The lines' boxes; ink may reach a little past a line's measured box.
      if (c.line_widths.size() < c.lines.size()) return clip_;
      const double line_h = fonts_.line_height(c.font);
      double l = 0, t = 0, r = 0, b = 0;
      for (std::size_t i = 0; i < c.lines.size(); ++i) {
        const Rect lb = text_line_box(c, i, line_h);
        l = i == 0 ? lb.x : std::min(l, lb.x);
        t = i == 0 ? lb.y : std::min(t, lb.y);
        r = i == 0 ? lb.x + lb.w : std::max(r, lb.x + lb.w);
        b = i == 0 ? lb.y + lb.h : std::max(b, lb.y + lb.h);
      }
      box(l, t, r, b, c.xs, c.ys, c.angle);
      margin = 4 + line_h / 4 * std::max(std::abs(c.xs), std::abs(c.ys)) * map_.kx;
      break;
    }
  }
  const double l = std::max(ax + x0 - margin, -1e9), t = std::max(ay + y0 - margin, -1e9);
  const double r = std::min(ax + x1 + margin, 1e9), b = std::min(ay + y1 + margin, 1e9);
  if (!(r > l && b > t)) return SDL_Rect{0, 0, 0, 0};
  // Within the port, so the numbers stay small whatever the command says.
  SDL_Rect out{static_cast<int>(std::floor(std::max(l, double(clip_.x)))),
               static_cast<int>(std::floor(std::max(t, double(clip_.y)))), 0, 0};
  out.w = static_cast<int>(std::ceil(std::min(r, double(clip_.x + clip_.w)))) - out.x;
  out.h = static_cast<int>(std::ceil(std::min(b, double(clip_.y + clip_.h)))) - out.y;
  if (out.w <= 0 || out.h <= 0) return SDL_Rect{0, 0, 0, 0};
  return out;
}

std::vector<SDL_Rect> DrawRenderer::damage(const std::vector<DrawCmd>& now) {
  // Commands are matched from both ends; what lies between the common beginning and the common
  // end changed (in the same number of commands, pair by pair). Each changed command's old and
  // new bounds are damaged; overlapping areas are merged, and more than a few become one.
  constexpr std::size_t max_areas = 4;
  std::vector<SDL_Rect> areas;
  auto add = [&](SDL_Rect r) {
    if (r.w <= 0 || r.h <= 0) return;
    for (bool merged = true; merged;) {
      merged = false;
      for (auto it = areas.begin(); it != areas.end(); ++it)
        if (SDL_HasIntersection(&*it, &r)) {
          SDL_UnionRect(&*it, &r, &r);
          areas.erase(it);
          merged = true;
          break;
        }
    }
    areas.push_back(r);
    if (areas.size() > max_areas) {
      SDL_Rect all = areas.front();
      for (const SDL_Rect& a : areas) SDL_UnionRect(&all, &a, &all);
      areas.assign(1, all);
    }
  };
  // The lists are walked together; where they part, the nearest command ahead in either that
  // matches again ends the run that changed (a command put in, taken out or changed), within
  // a few commands; otherwise the pair differs.
  constexpr std::size_t look_ahead = 8;
  const std::vector<DrawCmd>& was = drawn_;
  std::size_t i = 0, j = 0;
  while (i < was.size() || j < now.size()) {
    if (i < was.size() && j < now.size() && was[i] == now[j]) {
      ++i, ++j;
      continue;
    }
    std::size_t skip_was = 0, skip_now = 0;
    bool found = false;
    for (std::size_t d = 1; d <= look_ahead && !found; ++d)
      for (std::size_t a = 0; a <= d && !found; ++a) {
        const std::size_t wi = i + a, nj = j + (d - a);
        if (wi < was.size() && nj < now.size() && was[wi] == now[nj]) {
          skip_was = a;
          skip_now = d - a;
          found = true;
        }
      }
    if (!found) {
      skip_was = i < was.size() ? 1 : 0;
      skip_now = j < now.size() ? 1 : 0;
    }
    for (std::size_t k = 0; k < skip_was; ++k) add(bounds(was[i + k]));
    for (std::size_t k = 0; k < skip_now; ++k) add(bounds(now[j + k]));
    i += skip_was;
    j += skip_now;
  }
  // A sprite still drawn from its plain texture, scaled, while a texture of its size may come is
  // drawn again every frame until that texture is there, as a whole frame would draw it.
  for (const DrawCmd& c : now)
    if (awaits_texture(c)) add(bounds(c));
  // A scaled or turned copy cut by an area's edge would be sampled there unlike when drawn
  // whole: an area takes in every such command it touches.
  for (bool grown = !areas.empty(); grown;) {
    grown = false;
    for (const DrawCmd& c : now) {
      if (exact(c)) continue;
      const SDL_Rect b = bounds(c);
      for (const SDL_Rect& a : areas) {
        SDL_Rect both;
        if (SDL_IntersectRect(&a, &b, &both) && !SDL_RectEquals(&both, &b)) {
          add(b);
          grown = true;
          break;
        }
      }
      if (grown) break;
    }
  }
  return areas;
}

bool DrawRenderer::awaits_texture(const DrawCmd& c) {
  if (c.kind != DrawCmd::Kind::sprite || !unrotated(c.angle) || c.xs <= 0 || c.ys <= 0)
    return false;
  const SpriteInfo* info = sprites_ ? sprites_->get(c.sprite) : nullptr;
  if (!info || info->picture) return false;
  if (auto it = looks_.find(look_key(c.sprite, c.frame)); it != looks_.end() && it->second.solid)
    return false;
  const int bw = std::max(1, static_cast<int>(std::lround(info->width * map_.kx)));
  const int bh = std::max(1, static_cast<int>(std::lround(info->height * map_.ky)));
  const int vw = static_cast<int>(std::lround(info->width * c.xs * map_.kx));
  const int vh = static_cast<int>(std::lround(info->height * c.ys * map_.ky));
  if ((vw == bw && vh == bh) || vw <= 0 || vh <= 0 || vw > max_texture_side ||
      vh > max_texture_side)
    return false;
  return !art_.count(art_key(c.sprite, c.frame, vw, vh));
}

bool DrawRenderer::exact(const DrawCmd& c) {
  const SpriteInfo* info = sprites_ ? sprites_->get(c.sprite) : nullptr;
  auto own_size = [](double drawn, int tex) { return std::abs(drawn - tex) <= 0.5; };
  switch (c.kind) {
    case DrawCmd::Kind::rect:
      return true;  // rounded ones too: their triangles are filled pixel by pixel
    case DrawCmd::Kind::text:
      return unrotated(c.angle) && c.xs == 1 && c.ys == 1 && map_.kx == 1 && map_.ky == 1;
    case DrawCmd::Kind::sprite_part:
      return info && !info->picture && c.xs == 1 && c.ys == 1;
    case DrawCmd::Kind::sprite: {
      if (!info) return true;
      const double dw = info->width * c.xs * map_.kx, dh = info->height * c.ys * map_.ky;
      if (info->picture) {
        auto it = pictures_.find(c.sprite);
        return it != pictures_.end() && unrotated(c.angle) && own_size(dw, it->second.w) &&
               own_size(dh, it->second.h);
      }
      const int bw = std::max(1, static_cast<int>(std::lround(info->width * map_.kx)));
      const int bh = std::max(1, static_cast<int>(std::lround(info->height * map_.ky)));
      if (!unrotated(c.angle))
        return software_ && c.xs > 0 && c.ys > 0 && own_size(dw, bw) && own_size(dh, bh);
      if (c.xs < 0 || c.ys < 0) return false;
      if (auto it = looks_.find(look_key(c.sprite, c.frame));
          it != looks_.end() && it->second.solid)
        return true;
      const int vw = static_cast<int>(std::lround(dw)), vh = static_cast<int>(std::lround(dh));
      if (vw == bw && vh == bh) return true;
      auto it = art_.find(art_key(c.sprite, c.frame, vw, vh));
      return it != art_.end() && it->second.ok();
    }
  }
  return false;
}

void DrawRenderer::draw_area(const SDL_Rect& area, bool whole, bool covered, const DrawList& list,
                             const std::vector<DrawCmd>& over) {
  clip_ = area;
  SDL_RenderSetClipRect(renderer_, &area);
  if (!covered) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    if (whole) {
      SDL_RenderClear(renderer_);
      ++counters_.clears;
    } else {
      SDL_RenderFillRect(renderer_, &area);
    }
  }
  counters_.drawn_pixels += static_cast<std::uint64_t>(area.w) * static_cast<std::uint64_t>(area.h);
  for (const std::vector<DrawCmd>* commands : {&list.commands, &over})
    for (const DrawCmd& c : *commands) {
      if (!whole) {
        const SDL_Rect b = bounds(c);
        if (!SDL_HasIntersection(&b, &area)) {
          // Off the area it stays as drawn; its text lines are still in use.
          if (c.kind == DrawCmd::Kind::text)
            for (const std::string& line : c.lines)
              if (auto it = text_.find(std::make_tuple(c.font, c.colour, line)); it != text_.end())
                it->second.last_used = frame_;
          continue;
        }
      }
      draw(c);
    }
}

void DrawRenderer::render(const DrawList& list, const std::vector<DrawCmd>& over) {
  ++frame_;
  begin(list.transform);
  const SDL_Rect port = clip_;
  std::vector<DrawCmd> now;
  now.reserve(list.commands.size() + over.size());
  now.insert(now.end(), list.commands.begin(), list.commands.end());
  now.insert(now.end(), over.begin(), over.end());
  const bool whole = whole_ || !(list.transform == drawn_transform_);
  std::vector<SDL_Rect> areas = whole ? std::vector<SDL_Rect>{port} : damage(now);
  drawn_ = std::move(now);
  drawn_transform_ = list.transform;
  whole_ = false;
  const bool covered =
      !list.commands.empty() && covers_surface(list.commands.front(), list.transform);
  if (!whole && !areas.empty()) ++counters_.partial_frames;
  last_areas_.clear();
  if (whole) {
    // A whole frame clears the whole target, the port or not.
    SDL_Rect all{0, 0, 0, 0};
    SDL_GetRendererOutputSize(renderer_, &all.w, &all.h);
    last_areas_.push_back(all);
  }
  for (const SDL_Rect& a : areas) {
    SDL_Rect area;
    if (SDL_IntersectRect(&a, &port, &area)) {
      draw_area(area, whole, covered, list, over);
      if (!whole) last_areas_.push_back(area);
    }
  }
  clip_ = port;
  SDL_RenderSetClipRect(renderer_, &port);
  evict();
  evict_rounds();
}

void DrawRenderer::draw(const DrawCmd& c) {
  if (c.clip.w > 0 && c.clip.h > 0) {
    // The command's own clip within the port's, for this command only.
    const SDL_Rect port = clip_;
    const SDL_FRect own = pixel_rect(map_.sx(c.clip.x), map_.sy(c.clip.y),
                                     map_.sx(c.clip.x + c.clip.w), map_.sy(c.clip.y + c.clip.h));
    const SDL_Rect own_px{static_cast<int>(own.x), static_cast<int>(own.y), static_cast<int>(own.w),
                          static_cast<int>(own.h)};
    if (!SDL_IntersectRect(&own_px, &port, &clip_)) {
      clip_ = port;
      return;
    }
    SDL_RenderSetClipRect(renderer_, &clip_);
    DrawCmd unclipped = c;
    unclipped.clip = Rect{};
    draw(unclipped);
    clip_ = port;
    SDL_RenderSetClipRect(renderer_, &clip_);
    return;
  }
  switch (c.kind) {
    case DrawCmd::Kind::sprite:
      draw_sprite(c);
      break;
    case DrawCmd::Kind::sprite_part:
      draw_part(c);
      break;
    case DrawCmd::Kind::rect:
      draw_rect(c);
      break;
    case DrawCmd::Kind::text:
      draw_text(c);
      break;
  }
}

void DrawRenderer::draw_sprite(const DrawCmd& c) {
  const SpriteInfo* info = sprites_ ? sprites_->get(c.sprite) : nullptr;
  if (!info || c.alpha <= 0) return;
  const double dw = info->width * c.xs * map_.kx;
  const double dh = info->height * c.ys * map_.ky;
  if (std::abs(dw) < 0.01 || std::abs(dh) < 0.01) return;
  const bool straight = unrotated(c.angle);
  const double ox = map_.sx(c.x);
  const double oy = map_.sy(c.y);
  const double left = ox - info->xorigin * c.xs * map_.kx;
  const double top = oy - info->yorigin * c.ys * map_.ky;
  const Uint8 r = static_cast<Uint8>(colour_red(c.colour));
  const Uint8 g = static_cast<Uint8>(colour_green(c.colour));
  const Uint8 b = static_cast<Uint8>(colour_blue(c.colour));
  const Uint8 a = alpha_byte(c.alpha);
  auto solid_fill = [&](SDL_Color solid) {
    // One solid colour: a filled rectangle of the tinted colour, at any size.
    fill(pixel_rect(left, top, left + dw, top + dh),
         SDL_Color{static_cast<Uint8>(solid.r * r / 255), static_cast<Uint8>(solid.g * g / 255),
                   static_cast<Uint8>(solid.b * b / 255), a});
  };

  Tex* t = nullptr;
  if (info->picture) {
    if (!info->loaded) return;
    auto it = pictures_.find(c.sprite);
    if (it == pictures_.end()) return;
    t = &it->second;
  } else {
    if (straight) {
      if (auto it = looks_.find(look_key(c.sprite, c.frame));
          it != looks_.end() && it->second.solid)
        return solid_fill(it->second.colour);
      t = sprite_texture(c.sprite, c.frame, *info, static_cast<int>(std::lround(std::abs(dw))),
                         static_cast<int>(std::lround(std::abs(dh))));
    } else {
      const int bw = std::max(1, static_cast<int>(std::lround(info->width * map_.kx)));
      const int bh = std::max(1, static_cast<int>(std::lround(info->height * map_.ky)));
      t = frame_texture(c.sprite, c.frame, bw, bh, true);
    }
  }
  if (!t) return;
  if (straight && t->solid) return solid_fill(t->solid_colour);

  const bool opaque_copy = t->opaque && a == 255 && straight;
  if (opaque_copy) ++counters_.opaque_copies;
  set_mods(*t, r, g, b, a, opaque_copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  const int flip = (c.xs < 0 ? SDL_FLIP_HORIZONTAL : 0) | (c.ys < 0 ? SDL_FLIP_VERTICAL : 0);
  if (straight && flip == 0) return copy(*t, nullptr, copy_rect(left, top, dw, dh, t->w, t->h));
  const bool own_size = std::abs(dw - t->w) <= 0.5 && std::abs(dh - t->h) <= 0.5;
  if (software_ && !info->picture && flip == 0 && own_size) {
    // Turned at its own size on the software renderer: a texture per degree, copied.
    SDL_FPoint centre{static_cast<float>(info->xorigin * t->w / info->width),
                      static_cast<float>(info->yorigin * t->h / info->height)};
    if (Tex* turned = turned_texture(c.sprite, c.frame, *info, *t, c.angle, centre)) {
      set_mods(*turned, r, g, b, a, SDL_BLENDMODE_BLEND);
      copy(*turned, nullptr,
           SDL_FRect{static_cast<float>(whole(ox - centre.x)),
                     static_cast<float>(whole(oy - centre.y)), static_cast<float>(turned->w),
                     static_cast<float>(turned->h)});
    }
    return;
  }
  const SDL_FRect dst{static_cast<float>(std::min(left, left + dw)),
                      static_cast<float>(std::min(top, top + dh)), static_cast<float>(std::abs(dw)),
                      static_cast<float>(std::abs(dh))};
  // SDL's turned or mirrored copy works on a picture of the whole destination: one far larger
  // than the surface is not drawn.
  if (dst.w > 2 * max_texture_side || dst.h > 2 * max_texture_side) return;
  const SDL_FPoint centre{static_cast<float>(ox - dst.x), static_cast<float>(oy - dst.y)};
  // The element's angle turns counter-clockwise on the screen; SDL's turns clockwise.
  SDL_RenderCopyExF(renderer_, texture_of(*t), nullptr, &dst, -c.angle, &centre,
                    static_cast<SDL_RendererFlip>(flip));
}

void DrawRenderer::draw_part(const DrawCmd& c) {
  const SpriteInfo* info = sprites_ ? sprites_->get(c.sprite) : nullptr;
  if (!info || c.alpha <= 0 || c.w <= 0 || c.h <= 0) return;
  Tex* t = nullptr;
  if (info->picture) {
    auto it = pictures_.find(c.sprite);
    if (!info->loaded || it == pictures_.end()) return;
    t = &it->second;
  } else {
    const int bw = std::max(1, static_cast<int>(std::lround(info->width * map_.kx)));
    const int bh = std::max(1, static_cast<int>(std::lround(info->height * map_.ky)));
    t = frame_texture(c.sprite, c.frame, bw, bh, true);
  }
  if (!t) return;
  const double fx = t->w / info->width;
  const double fy = t->h / info->height;
  const SDL_Rect src{static_cast<int>(std::lround(c.left * fx)),
                     static_cast<int>(std::lround(c.top * fy)),
                     std::max(1, static_cast<int>(std::lround(c.w * fx))),
                     std::max(1, static_cast<int>(std::lround(c.h * fy)))};
  const double left = map_.sx(c.x);
  const double top = map_.sy(c.y);
  const double dw = c.w * c.xs * map_.kx;
  const double dh = c.h * c.ys * map_.ky;
  const SDL_FRect dst = c.xs > 0 && c.ys > 0 ? copy_rect(left, top, dw, dh, src.w, src.h)
                                             : pixel_rect(left, top, left + dw, top + dh);
  if (dst.w <= 0 || dst.h <= 0) return;
  const Uint8 a = alpha_byte(c.alpha);
  const bool opaque_copy = t->opaque && a == 255;
  if (opaque_copy) ++counters_.opaque_copies;
  set_mods(*t, static_cast<Uint8>(colour_red(c.colour)), static_cast<Uint8>(colour_green(c.colour)),
           static_cast<Uint8>(colour_blue(c.colour)), a,
           opaque_copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  const int flip = (c.xs < 0 ? SDL_FLIP_HORIZONTAL : 0) | (c.ys < 0 ? SDL_FLIP_VERTICAL : 0);
  if (flip == 0) return copy(*t, &src, dst);
  if (dst.w > 2 * max_texture_side || dst.h > 2 * max_texture_side) return;
  SDL_RenderCopyExF(renderer_, texture_of(*t), &src, &dst, 0, nullptr,
                    static_cast<SDL_RendererFlip>(flip));
}

void DrawRenderer::draw_rect(const DrawCmd& c) {
  const Uint8 a = alpha_byte(c.alpha);
  if (a == 0) return;
  const SDL_Color colour{static_cast<Uint8>(colour_red(c.colour)),
                         static_cast<Uint8>(colour_green(c.colour)),
                         static_cast<Uint8>(colour_blue(c.colour)), a};
  if (c.radius > 0 || c.soft > 0) {
    const double k = std::min(map_.kx, map_.ky);
    fill_round(map_.sx(c.x), map_.sy(c.y), map_.sx(c.x2), map_.sy(c.y2), c.radius * k, c.soft * k,
               colour);
    return;
  }
  fill(pixel_rect(map_.sx(c.x), map_.sy(c.y), map_.sx(c.x2), map_.sy(c.y2)), colour);
}

namespace {

// A rounded rectangle as triangles: a solid fan inside an inner outline and a band fading to
// alpha 0 between it and an outer one (see fill_round), at the coordinates given.
struct RoundShape {
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
};

RoundShape round_shape(double x1, double y1, double x2, double y2, double radius, double soft,
                       SDL_Color colour) {
  // Two outlines with corresponding points: the solid inner one and the outer one at alpha 0,
  // half the band inside and outside the edge. Even a sharp edge gets a one-pixel band, which
  // smooths the curve of the corners.
  const double band = std::max(soft, 1.0);
  const double corner = std::clamp(std::max(radius, band / 2), 0.0, std::min(x2 - x1, y2 - y1) / 2);
  const double inner_r = std::max(0.0, corner - band / 2);
  const double outer_r = corner + band / 2;
  const int per_corner = std::clamp(static_cast<int>(std::ceil(outer_r / 3)), 2, 24);
  const double cx[4] = {x2 - corner, x1 + corner, x1 + corner, x2 - corner};
  const double cy[4] = {y2 - corner, y2 - corner, y1 + corner, y1 + corner};
  RoundShape shape;
  std::vector<SDL_Vertex>& v = shape.vertices;
  const std::size_t n = static_cast<std::size_t>(4 * (per_corner + 1));
  v.reserve(2 * n + 1);
  SDL_Color clear = colour;
  clear.a = 0;
  // Corner q turns from q * 90 degrees (screen y points down: bottom-right first).
  for (int ring = 0; ring < 2; ++ring) {
    const double r = ring == 0 ? inner_r : outer_r;
    for (int q = 0; q < 4; ++q) {
      for (int i = 0; i <= per_corner; ++i) {
        const double t = (q + static_cast<double>(i) / per_corner) * std::numbers::pi / 2;
        SDL_Vertex p{};
        p.position = SDL_FPoint{static_cast<float>(cx[q] + r * std::cos(t)),
                                static_cast<float>(cy[q] + r * std::sin(t))};
        p.color = ring == 0 ? colour : clear;
        v.push_back(p);
      }
    }
  }
  SDL_Vertex centre{};
  centre.position =
      SDL_FPoint{static_cast<float>((x1 + x2) / 2), static_cast<float>((y1 + y2) / 2)};
  centre.color = colour;
  v.push_back(centre);
  const int mid = static_cast<int>(2 * n);
  std::vector<int>& idx = shape.indices;
  idx.reserve(9 * n);
  for (std::size_t i = 0; i < n; ++i) {
    const int a = static_cast<int>(i), b = static_cast<int>((i + 1) % n);
    idx.insert(idx.end(), {mid, a, b});  // the solid fan
    const int oa = a + static_cast<int>(n), ob = b + static_cast<int>(n);
    idx.insert(idx.end(), {a, oa, ob, a, ob, b});  // the fading band
  }
  return shape;
}

}  // namespace

void DrawRenderer::fill_round(double x1, double y1, double x2, double y2, double radius,
                              double soft, SDL_Color colour) {
  if (x2 - x1 <= 0 || y2 - y1 <= 0) return;
  if (round_textures_) {
    SDL_Point at{0, 0};
    if (Tex* t = round_texture(x1, y1, x2, y2, radius, soft, colour, at)) {
      copy(*t, nullptr,
           SDL_FRect{static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(t->w),
                     static_cast<float>(t->h)});
      return;
    }
  }
  const RoundShape shape = round_shape(x1, y1, x2, y2, radius, soft, colour);
  SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(renderer_, nullptr, shape.vertices.data(),
                     static_cast<int>(shape.vertices.size()), shape.indices.data(),
                     static_cast<int>(shape.indices.size()));
}

DrawRenderer::Tex* DrawRenderer::round_texture(double x1, double y1, double x2, double y2,
                                               double radius, double soft, SDL_Color colour,
                                               SDL_Point& at) {
  // The texture's top-left pixel: whole pixels left of and above the outer outline, so that the
  // shape keeps its place within a pixel and covers the pixels it covers drawn straight.
  const double reach = std::max(soft, 1.0) / 2 + 2;
  const int left = static_cast<int>(std::floor(x1 - reach));
  const int top = static_cast<int>(std::floor(y1 - reach));
  const int w = static_cast<int>(std::ceil(x2 + reach)) - left;
  const int h = static_cast<int>(std::ceil(y2 + reach)) - top;
  if (w <= 0 || h <= 0 || w > max_texture_side || h > max_texture_side) return nullptr;
  at = SDL_Point{left, top};
  const RoundKey key{x1 - left,
                     y1 - top,
                     x2 - left,
                     y2 - top,
                     radius,
                     soft,
                     (static_cast<std::uint32_t>(colour.r) << 24) |
                         (static_cast<std::uint32_t>(colour.g) << 16) |
                         (static_cast<std::uint32_t>(colour.b) << 8) | colour.a};
  if (auto it = rounds_.find(key); it != rounds_.end()) {
    it->second.last_used = frame_;
    return &it->second;
  }
  // Its triangles written unblended onto clear pixels: each pixel then holds the colour and
  // coverage the blended triangles would have put over the frame, and one blended copy puts it
  // there (the software renderer blends a triangle by the same copy from a surface of its own).
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* painter = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!painter) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  const RoundShape shape = round_shape(key.x1, key.y1, key.x2, key.y2, radius, soft, colour);
  SDL_SetRenderDrawBlendMode(painter, SDL_BLENDMODE_NONE);
  SDL_RenderGeometry(painter, nullptr, shape.vertices.data(),
                     static_cast<int>(shape.vertices.size()), shape.indices.data(),
                     static_cast<int>(shape.indices.size()));
  SDL_RenderFlush(painter);
  SDL_DestroyRenderer(painter);
  Tex made = adopt_tex(surface);
  if (!made.ok()) return nullptr;
  ++counters_.rounds_made;
  if (rounds_.size() >= max_rounds) {
    auto oldest = rounds_.begin();
    for (auto it = rounds_.begin(); it != rounds_.end(); ++it)
      if (it->second.last_used < oldest->second.last_used) oldest = it;
    release(oldest->second);
    rounds_.erase(oldest);
  }
  Tex& t = rounds_[key] = made;
  t.last_used = frame_;
  return &t;
}

void DrawRenderer::evict_rounds() {
  if (frame_ % sweep_every != 0) return;
  for (auto it = rounds_.begin(); it != rounds_.end();) {
    if (frame_ - it->second.last_used > unused_frames) {
      release(it->second);
      it = rounds_.erase(it);
    } else {
      ++it;
    }
  }
}

// The part of a line starting at surface x `lx` and `width` layout units wide that the clip
// rectangle shows, with a margin: the whole line unless it is far wider than the surface. The
// cut falls between code points, measured by the font, so the piece lands where the whole
// line's letters would.
DrawRenderer::Piece DrawRenderer::visible_piece(const DrawCmd& c, const std::string& line,
                                                double lx, double width) {
  Piece whole_line;
  const double kx = map_.kx > 0 ? map_.kx : 1;
  if (width * kx <= clip_.w + 2 * piece_margin) return whole_line;
  auto key = std::make_pair(c.font, line);
  if (auto it = pieces_.find(key); it != pieces_.end() && it->second.first == lx)
    return it->second.second;
  const double from_units = (clip_.x - piece_margin - lx) / kx;
  const double to_units = (clip_.x + clip_.w + piece_margin - lx) / kx;
  std::vector<std::size_t> cuts = {0};  // code point boundaries
  for (std::size_t i = 0; i < line.size();) cuts.push_back(i = core::next_boundary(line, i));
  auto prefix = [&](std::size_t k) {
    return fonts_.text_width(c.font, std::string_view(line).substr(0, cuts[k]));
  };
  // The last cut at or before from_units, and the first at or after to_units.
  std::size_t lo = 0, hi = cuts.size() - 1;
  while (lo < hi) {
    const std::size_t mid = (lo + hi + 1) / 2;
    if (prefix(mid) <= from_units)
      lo = mid;
    else
      hi = mid - 1;
  }
  const std::size_t first = lo;
  lo = first;
  hi = cuts.size() - 1;
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (prefix(mid) >= to_units)
      hi = mid;
    else
      lo = mid + 1;
  }
  Piece p;
  p.from = cuts[first];
  p.count = cuts[lo] - cuts[first];
  p.offset = first == 0 ? 0 : prefix(first);
  pieces_[key] = {lx, p};
  return p;
}

void DrawRenderer::draw_text(const DrawCmd& c) {
  const Uint8 a = alpha_byte(c.alpha);
  if (a == 0) return;
  const double line_h = fonts_.line_height(c.font);
  const bool plain = unrotated(c.angle) && c.xs == 1 && c.ys == 1;
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    const std::string& whole_line = c.lines[i];
    if (whole_line.empty()) continue;
    const Rect box = text_line_box(c, i, line_h);
    double lx = c.x + box.x * c.xs;
    const double ly = c.y + box.y * c.ys;
    std::string piece_text;
    const std::string* line = &whole_line;
    if (plain && i < c.line_widths.size()) {
      const Piece p = visible_piece(c, whole_line, map_.sx(lx), c.line_widths[i]);
      if (p.from != 0 || p.count < whole_line.size()) {
        piece_text = whole_line.substr(p.from, p.count);
        line = &piece_text;
        lx += p.offset;
        if (piece_text.empty()) continue;
      }
    }
    auto key = std::make_tuple(c.font, c.colour, *line);
    auto it = text_.find(key);
    if (it == text_.end()) {
      Tex t;
      const SDL_Color colour{static_cast<Uint8>(colour_red(c.colour)),
                             static_cast<Uint8>(colour_green(c.colour)),
                             static_cast<Uint8>(colour_blue(c.colour)), 255};
      if (SDL_Surface* s = fonts_.render_line(c.font, *line, colour)) {
        ++counters_.text_renders;
        trim_text(4ull * static_cast<std::uint64_t>(s->w) * s->h);
        t = adopt_tex(s);
      }
      counters_.text_bytes += t.bytes();
      it = text_.emplace(std::move(key), t).first;
    }
    Tex& t = it->second;
    t.last_used = frame_;
    if (!t.ok()) continue;
    set_mods(t, 255, 255, 255, a, SDL_BLENDMODE_BLEND);
    const double dw = t.w * c.xs * map_.kx;
    const double dh = t.h * c.ys * map_.ky;
    if (plain) {
      copy(t, nullptr, copy_rect(map_.sx(lx), map_.sy(ly), dw, dh, t.w, t.h));
      continue;
    }
    const SDL_FRect dst{static_cast<float>(std::min(map_.sx(lx), map_.sx(lx) + dw)),
                        static_cast<float>(std::min(map_.sy(ly), map_.sy(ly) + dh)),
                        static_cast<float>(std::abs(dw)), static_cast<float>(std::abs(dh))};
    if (dst.w > 2 * max_texture_side || dst.h > 2 * max_texture_side) continue;
    const SDL_FPoint centre{static_cast<float>(map_.sx(c.x) - dst.x),
                            static_cast<float>(map_.sy(c.y) - dst.y)};
    const int flip = (c.xs < 0 ? SDL_FLIP_HORIZONTAL : 0) | (c.ys < 0 ? SDL_FLIP_VERTICAL : 0);
    SDL_RenderCopyExF(renderer_, texture_of(t), nullptr, &dst, -c.angle, &centre,
                      static_cast<SDL_RendererFlip>(flip));
  }
}

}  // namespace heartfill::sdl
