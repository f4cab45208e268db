#include "platform/sdl/draw_renderer.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

namespace heartfill::sdl {

namespace {

// s_alphabet: the letter is centred on the key's face, which takes the top 74 of the art's 80
// rows (a shadow lies below it), in a deep rose.
constexpr const char* alphabet_sprite = "s_alphabet";
constexpr double letter_centre_x = 0.5;        // of the art's width
constexpr double letter_centre_y = 37.0 / 80;  // of the art's height
constexpr SDL_Color letter_colour{90, 24, 48, 255};

// Cache housekeeping: textures unused for this many frames are released, looked at every
// sweep_every frames; at most this many scaled variants and text lines are kept.
constexpr std::uint64_t unused_frames = 120;
constexpr std::uint64_t sweep_every = 60;
constexpr std::size_t max_variants = 64;
constexpr std::size_t max_text_lines = 512;
constexpr int max_texture_side = 4096;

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
  const double l = std::round(std::min(x0, x1));
  const double t = std::round(std::min(y0, y1));
  const double r = std::round(std::max(x0, x1));
  const double b = std::round(std::max(y0, y1));
  return SDL_FRect{static_cast<float>(l), static_cast<float>(t), static_cast<float>(r - l),
                   static_cast<float>(b - t)};
}

// The SVG rasterised to fit in w x h (keeping its proportions), as ARGB8888.
SDL_Surface* rasterise(const std::string& bytes, int w, int h) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  SDL_Surface* raw = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  if (!raw) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(raw);
  return argb;
}

// Art whose every pixel inside its outermost ring is opaque is opaque art: the rasteriser
// leaves the ring partly covered where the picture's edge falls between pixels, which would
// otherwise make a full-screen backdrop blend instead of copy. The ring is made opaque too
// (its colour is already the edge's colour).
void close_opaque_edges(SDL_Surface* s) {
  if (s->w < 3 || s->h < 3 || s->format->format != SDL_PIXELFORMAT_ARGB8888) return;
  SDL_LockSurface(s);
  auto row = [s](int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                     static_cast<std::ptrdiff_t>(y) * s->pitch);
  };
  bool inner_opaque = true;
  for (int y = 1; y < s->h - 1 && inner_opaque; ++y) {
    const Uint32* r = row(y);
    for (int x = 1; x < s->w - 1; ++x)
      if ((r[x] >> 24) != 255) {
        inner_opaque = false;
        break;
      }
  }
  if (inner_opaque) {
    for (int y = 0; y < s->h; ++y) {
      Uint32* r = row(y);
      if (y == 0 || y == s->h - 1) {
        for (int x = 0; x < s->w; ++x) r[x] |= 0xFF000000u;
      } else {
        r[0] |= 0xFF000000u;
        r[s->w - 1] |= 0xFF000000u;
      }
    }
  }
  SDL_UnlockSurface(s);
}

}  // namespace

DrawRenderer::DrawRenderer(SDL_Renderer* renderer, SdlFonts& fonts, std::string art_dir,
                           LogSink log)
    : renderer_(renderer), fonts_(fonts), art_dir_(std::move(art_dir)), log_(std::move(log)) {}

DrawRenderer::~DrawRenderer() {
  for (auto& [k, t] : art_) SDL_DestroyTexture(t.texture);
  for (auto& [k, t] : pictures_) SDL_DestroyTexture(t.texture);
  for (auto& [k, t] : text_) SDL_DestroyTexture(t.texture);
}

// --- textures ----------------------------------------------------------------------------

const std::string* DrawRenderer::svg_bytes(const std::string& file) {
  if (auto it = svg_files_.find(file); it != svg_files_.end()) return &it->second;
  std::ifstream f(art_dir_ + "/" + file, std::ios::binary);
  if (!f) {
    if (std::find(missing_logged_.begin(), missing_logged_.end(), file) == missing_logged_.end()) {
      missing_logged_.push_back(file);
      if (log_) log_("art: cannot read " + art_dir_ + "/" + file);
    }
    return nullptr;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  return &(svg_files_[file] = ss.str());
}

SDL_Surface* DrawRenderer::make_frame_surface(const SpriteInfo& info, int frame, int w, int h) {
  if (info.frames.empty()) return nullptr;
  const std::string& file = info.frames[static_cast<std::size_t>(
      std::clamp(frame, 0, static_cast<int>(info.frames.size()) - 1))];
  const std::string* bytes = svg_bytes(file);
  if (!bytes) return nullptr;
  SDL_Surface* raw = rasterise(*bytes, w, h);
  if (raw && (raw->w < w || raw->h < h)) {
    // The rasteriser keeps the picture's proportions: for a frame stretched unevenly, raster
    // it large enough to cover w x h and stretch it down on the other axis.
    const double f = std::max(static_cast<double>(w) / raw->w, static_cast<double>(h) / raw->h);
    const int cw = static_cast<int>(std::ceil(raw->w * f));
    const int ch = static_cast<int>(std::ceil(raw->h * f));
    if (cw <= 2 * max_texture_side && ch <= 2 * max_texture_side) {
      SDL_FreeSurface(raw);
      raw = rasterise(*bytes, cw, ch);
    }
  }
  if (!raw) {
    if (log_) log_("art: cannot rasterise " + file + ": " + IMG_GetError());
    return nullptr;
  }
  SDL_Surface* s = nullptr;
  if (raw->w == w && raw->h == h) {
    s = raw;
  } else {
    s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (s && SDL_SoftStretchLinear(raw, nullptr, s, nullptr) != 0) {
      SDL_FreeSurface(s);
      s = nullptr;
    }
    SDL_FreeSurface(raw);
  }
  if (!s) return nullptr;
  close_opaque_edges(s);
  if (info.name == alphabet_sprite) compose_letter(s, frame);
  ++counters_.art_rasterised;
  return s;
}

void DrawRenderer::compose_letter(SDL_Surface* face, int frame) {
  if (frame < 0 || frame > 25) return;
  const std::string letter(1, static_cast<char>('A' + frame));
  SDL_Surface* glyph = fonts_.render_line(font_button, letter, letter_colour);
  if (!glyph) return;
  const SpriteInfo* info = sprites_ ? sprites_->get(sprites_->find(alphabet_sprite)) : nullptr;
  const double f = info ? face->w / info->width : 1.0;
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
  SDL_Rect at{static_cast<int>(std::lround(face->w * letter_centre_x - src->w / 2.0)),
              static_cast<int>(std::lround(face->h * letter_centre_y - src->h / 2.0)), src->w,
              src->h};
  SDL_BlitSurface(src, nullptr, face, &at);
  SDL_FreeSurface(scaled);
  SDL_FreeSurface(glyph);
}

DrawRenderer::Tex DrawRenderer::make_tex(SDL_Surface* s) {
  Tex t;
  SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                          ? s
                          : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!argb) return t;
  t.w = argb->w;
  t.h = argb->h;
  bool opaque = true, solid = true;
  Uint32 first = 0;
  SDL_LockSurface(argb);
  for (int y = 0; y < argb->h && opaque; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * argb->pitch);
    for (int x = 0; x < argb->w; ++x) {
      const Uint32 p = row[x];
      if ((p >> 24) != 255) {
        opaque = false;
        break;
      }
      if (x == 0 && y == 0) first = p;
      if (p != first) solid = false;
    }
  }
  SDL_UnlockSurface(argb);
  t.opaque = opaque;
  t.solid = opaque && solid;
  t.solid_colour =
      SDL_Color{static_cast<Uint8>((first >> 16) & 255), static_cast<Uint8>((first >> 8) & 255),
                static_cast<Uint8>(first & 255), 255};
  t.texture = SDL_CreateTextureFromSurface(renderer_, argb);
  if (t.texture) {
    SDL_SetTextureBlendMode(t.texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t.texture, SDL_ScaleModeLinear);
  } else if (log_) {
    log_(std::string("render: cannot make a texture: ") + SDL_GetError());
  }
  if (argb != s) SDL_FreeSurface(argb);
  return t;
}

DrawRenderer::Tex* DrawRenderer::frame_texture(SpriteId spr, int frame, int w, int h, bool pinned) {
  const std::uint64_t key = art_key(spr, frame, w, h);
  if (auto it = art_.find(key); it != art_.end()) {
    it->second.last_used = frame_;
    return it->second.texture ? &it->second : nullptr;
  }
  const SpriteInfo* info = sprites_ ? sprites_->get(spr) : nullptr;
  Tex t;
  if (info && w > 0 && h > 0 && w <= max_texture_side && h <= max_texture_side) {
    if (SDL_Surface* s = make_frame_surface(*info, frame, w, h)) {
      t = make_tex(s);
      SDL_FreeSurface(s);
    }
  }
  // A frame that cannot be made is remembered too, so it is not tried again every frame.
  t.pinned = pinned;
  t.last_used = frame_;
  Tex& stored = art_[key] = t;
  return stored.texture ? &stored : nullptr;
}

bool DrawRenderer::set_picture(SpriteId id, SDL_Surface* surface) {
  free_picture(id);
  Tex t = make_tex(surface);
  if (!t.texture) return false;
  t.pinned = true;
  pictures_[id] = t;
  return true;
}

void DrawRenderer::free_picture(SpriteId id) {
  if (auto it = pictures_.find(id); it != pictures_.end()) {
    SDL_DestroyTexture(it->second.texture);
    pictures_.erase(it);
  }
}

void DrawRenderer::evict() {
  if (frame_ % sweep_every != 0) return;
  auto stale = [this](const Tex& t) { return !t.pinned && frame_ - t.last_used > unused_frames; };
  std::size_t variants = 0;
  for (auto it = art_.begin(); it != art_.end();) {
    if (stale(it->second)) {
      SDL_DestroyTexture(it->second.texture);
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
    SDL_DestroyTexture(oldest->second.texture);
    art_.erase(oldest);
    --variants;
  }
  for (auto it = asked_.begin(); it != asked_.end();)
    it = frame_ - it->second > 2 ? asked_.erase(it) : std::next(it);
  for (auto it = text_.begin(); it != text_.end();) {
    if (frame_ - it->second.last_used > unused_frames || text_.size() > max_text_lines) {
      SDL_DestroyTexture(it->second.texture);
      it = text_.erase(it);
    } else {
      ++it;
    }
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
      c.ys <= 0 || !sprites_)
    return false;
  const SpriteInfo* info = sprites_->get(c.sprite);
  if (!info || info->picture) return false;
  const double left = map_.sx(c.x - info->xorigin * c.xs);
  const double top = map_.sy(c.y - info->yorigin * c.ys);
  const double right = left + info->width * c.xs * map_.kx;
  const double bottom = top + info->height * c.ys * map_.ky;
  if (std::round(left) > 0 || std::round(top) > 0 || std::round(right) < t.surface.w ||
      std::round(bottom) < t.surface.h)
    return false;
  const int bw = std::max(1, static_cast<int>(std::lround(info->width * map_.kx)));
  const int bh = std::max(1, static_cast<int>(std::lround(info->height * map_.ky)));
  const Tex* base = frame_texture(c.sprite, c.frame, bw, bh, true);
  return base && base->opaque;
}

void DrawRenderer::render(const DrawList& list) {
  ++frame_;
  begin(list.transform);
  if (list.commands.empty() || !covers_surface(list.commands.front(), list.transform)) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    ++counters_.clears;
  }
  for (const DrawCmd& c : list.commands) draw(c);
  evict();
}

void DrawRenderer::render_over(const ViewTransform& transform,
                               const std::vector<DrawCmd>& commands) {
  begin(transform);
  for (const DrawCmd& c : commands) draw(c);
}

void DrawRenderer::draw(const DrawCmd& c) {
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
  Tex* t = nullptr;
  if (info->picture) {
    if (!info->loaded) return;
    auto it = pictures_.find(c.sprite);
    if (it == pictures_.end()) return;
    t = &it->second;
  } else {
    const int bw = std::max(1, static_cast<int>(std::lround(info->width * map_.kx)));
    const int bh = std::max(1, static_cast<int>(std::lround(info->height * map_.ky)));
    const int vw = static_cast<int>(std::lround(std::abs(dw)));
    const int vh = static_cast<int>(std::lround(std::abs(dh)));
    if (straight && (vw != bw || vh != bh) && vw > 0 && vh > 0 && vw <= max_texture_side &&
        vh <= max_texture_side) {
      const std::uint64_t key = art_key(c.sprite, c.frame, vw, vh);
      if (auto it = art_.find(key); it != art_.end()) {
        it->second.last_used = frame_;
        t = it->second.texture ? &it->second : nullptr;
      } else {
        // A size asked for in the frame before too is steady: it gets its own texture.
        std::uint64_t& last = asked_[key];
        if (last + 1 == frame_) t = frame_texture(c.sprite, c.frame, vw, vh, false);
        last = frame_;
      }
    }
    if (!t) t = frame_texture(c.sprite, c.frame, bw, bh, true);
  }
  if (!t) return;

  const double ox = map_.sx(c.x);
  const double oy = map_.sy(c.y);
  const double left = ox - info->xorigin * c.xs * map_.kx;
  const double top = oy - info->yorigin * c.ys * map_.ky;
  const Uint8 r = static_cast<Uint8>(colour_red(c.colour));
  const Uint8 g = static_cast<Uint8>(colour_green(c.colour));
  const Uint8 b = static_cast<Uint8>(colour_blue(c.colour));
  const Uint8 a = alpha_byte(c.alpha);

  if (straight && t->solid) {
    // One solid colour: a filled rectangle of the tinted colour.
    fill(pixel_rect(left, top, left + dw, top + dh),
         SDL_Color{static_cast<Uint8>(t->solid_colour.r * r / 255),
                   static_cast<Uint8>(t->solid_colour.g * g / 255),
                   static_cast<Uint8>(t->solid_colour.b * b / 255), a});
    return;
  }
  SDL_SetTextureColorMod(t->texture, r, g, b);
  SDL_SetTextureAlphaMod(t->texture, a);
  const bool opaque_copy = t->opaque && a == 255 && straight;
  if (opaque_copy) ++counters_.opaque_copies;
  SDL_SetTextureBlendMode(t->texture, opaque_copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  const int flip = (c.xs < 0 ? SDL_FLIP_HORIZONTAL : 0) | (c.ys < 0 ? SDL_FLIP_VERTICAL : 0);
  if (straight && flip == 0) {
    const SDL_FRect dst = pixel_rect(left, top, left + dw, top + dh);
    SDL_RenderCopyF(renderer_, t->texture, nullptr, &dst);
    return;
  }
  const SDL_FRect dst{static_cast<float>(std::min(left, left + dw)),
                      static_cast<float>(std::min(top, top + dh)), static_cast<float>(std::abs(dw)),
                      static_cast<float>(std::abs(dh))};
  const SDL_FPoint centre{static_cast<float>(ox - dst.x), static_cast<float>(oy - dst.y)};
  // The element's angle turns counter-clockwise on the screen; SDL's turns clockwise.
  SDL_RenderCopyExF(renderer_, t->texture, nullptr, &dst, -c.angle, &centre,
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
  const SDL_FRect dst =
      pixel_rect(left, top, left + c.w * c.xs * map_.kx, top + c.h * c.ys * map_.ky);
  if (dst.w <= 0 || dst.h <= 0) return;
  SDL_SetTextureColorMod(t->texture, static_cast<Uint8>(colour_red(c.colour)),
                         static_cast<Uint8>(colour_green(c.colour)),
                         static_cast<Uint8>(colour_blue(c.colour)));
  const Uint8 a = alpha_byte(c.alpha);
  SDL_SetTextureAlphaMod(t->texture, a);
  const bool opaque_copy = t->opaque && a == 255;
  if (opaque_copy) ++counters_.opaque_copies;
  SDL_SetTextureBlendMode(t->texture, opaque_copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  const int flip = (c.xs < 0 ? SDL_FLIP_HORIZONTAL : 0) | (c.ys < 0 ? SDL_FLIP_VERTICAL : 0);
  if (flip == 0) {
    SDL_RenderCopyF(renderer_, t->texture, &src, &dst);
  } else {
    SDL_RenderCopyExF(renderer_, t->texture, &src, &dst, 0, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
  }
}

void DrawRenderer::draw_rect(const DrawCmd& c) {
  const Uint8 a = alpha_byte(c.alpha);
  if (a == 0) return;
  fill(pixel_rect(map_.sx(c.x), map_.sy(c.y), map_.sx(c.x2), map_.sy(c.y2)),
       SDL_Color{static_cast<Uint8>(colour_red(c.colour)),
                 static_cast<Uint8>(colour_green(c.colour)),
                 static_cast<Uint8>(colour_blue(c.colour)), a});
}

void DrawRenderer::draw_text(const DrawCmd& c) {
  const Uint8 a = alpha_byte(c.alpha);
  if (a == 0) return;
  const double line_h = fonts_.line_height(c.font);
  const bool plain = unrotated(c.angle) && c.xs == 1 && c.ys == 1;
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    const std::string& line = c.lines[i];
    if (line.empty()) continue;
    auto key = std::make_tuple(c.font, c.colour, line);
    auto it = text_.find(key);
    if (it == text_.end()) {
      Tex t;
      const SDL_Color colour{static_cast<Uint8>(colour_red(c.colour)),
                             static_cast<Uint8>(colour_green(c.colour)),
                             static_cast<Uint8>(colour_blue(c.colour)), 255};
      if (SDL_Surface* s = fonts_.render_line(c.font, line, colour)) {
        ++counters_.text_renders;
        t = make_tex(s);
        SDL_FreeSurface(s);
      }
      it = text_.emplace(std::move(key), t).first;
    }
    Tex& t = it->second;
    t.last_used = frame_;
    if (!t.texture) continue;
    const Rect box = text_line_box(c, i, line_h);
    const double lx = c.x + box.x * c.xs;
    const double ly = c.y + box.y * c.ys;
    SDL_SetTextureAlphaMod(t.texture, a);
    const double dw = t.w * c.xs * map_.kx;
    const double dh = t.h * c.ys * map_.ky;
    if (plain) {
      const SDL_FRect dst =
          pixel_rect(map_.sx(lx), map_.sy(ly), map_.sx(lx) + dw, map_.sy(ly) + dh);
      SDL_RenderCopyF(renderer_, t.texture, nullptr, &dst);
      continue;
    }
    const SDL_FRect dst{static_cast<float>(std::min(map_.sx(lx), map_.sx(lx) + dw)),
                        static_cast<float>(std::min(map_.sy(ly), map_.sy(ly) + dh)),
                        static_cast<float>(std::abs(dw)), static_cast<float>(std::abs(dh))};
    const SDL_FPoint centre{static_cast<float>(map_.sx(c.x) - dst.x),
                            static_cast<float>(map_.sy(c.y) - dst.y)};
    const int flip = (c.xs < 0 ? SDL_FLIP_HORIZONTAL : 0) | (c.ys < 0 ? SDL_FLIP_VERTICAL : 0);
    SDL_RenderCopyExF(renderer_, t.texture, nullptr, &dst, -c.angle, &centre,
                      static_cast<SDL_RendererFlip>(flip));
  }
}

}  // namespace heartfill::sdl
