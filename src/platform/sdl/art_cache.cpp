#include "platform/sdl/art_cache.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/sdl/smooth_stretch.hpp"

namespace heartfill::sdl {

namespace {

// At most this many scaled variants are kept.
constexpr std::size_t max_variants = 64;
// A size asked for in this many frames running is steady and gets its own texture.
constexpr int steady_frames = 3;
// Frames a renderer has shown (drawn or unchanged) before it makes pictures ahead of need (half a
// second).
constexpr std::uint64_t settled_frames = 30;

std::uint32_t look_key(SpriteId spr, int frame) {
  return (static_cast<std::uint32_t>(static_cast<std::uint16_t>(spr)) << 16) |
         static_cast<std::uint32_t>(static_cast<std::uint16_t>(frame));
}

}  // namespace

std::uint64_t ArtCache::key(SpriteId spr, int frame, int w, int h) {
  return (static_cast<std::uint64_t>(static_cast<std::uint16_t>(spr)) << 48) |
         (static_cast<std::uint64_t>(static_cast<std::uint16_t>(frame)) << 32) |
         (static_cast<std::uint64_t>(static_cast<std::uint16_t>(w)) << 16) |
         static_cast<std::uint64_t>(static_cast<std::uint16_t>(h));
}

ArtCache::~ArtCache() {
  for (auto& [k, t] : art_) release(t);
  for (auto& [k, t] : mirrored_) release(t);
}

const ArtCache::Look* ArtCache::look(SpriteId spr, int frame) const {
  auto it = looks_.find(look_key(spr, frame));
  return it == looks_.end() ? nullptr : &it->second;
}

const Tex* ArtCache::find(SpriteId spr, int frame, int w, int h) const {
  auto it = art_.find(key(spr, frame, w, h));
  return it == art_.end() ? nullptr : &it->second;
}

ArtCache::PlainSize ArtCache::plain_size(const SpriteInfo& info) const {
  return PlainSize{std::max(1, static_cast<int>(std::lround(info.width * map_.kx))),
                   std::max(1, static_cast<int>(std::lround(info.height * map_.ky)))};
}

Raster ArtCache::frame_raster(const SpriteInfo& info, int frame, int w, int h,
                              std::optional<PixelLook>* look) {
  Raster r = rasters_.take(info, frame, w, h);
  if (!r.ok()) return r;
  // A composed label changes what the raster showed (a labelled frame comes whole).
  if (info.labels && r.surface) {
    compose_label(r.surface, info, frame);
  } else if (look) {
    *look = r.look;
  }
  ++rasterised_;
  return r;
}

void ArtCache::compose_label(SDL_Surface* face, const SpriteInfo& info, int frame) {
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
    if (g32 && scaled && stretch_smooth(g32, nullptr, scaled, nullptr)) src = scaled;
    SDL_FreeSurface(g32);
  }
  SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
  SDL_Rect at{static_cast<int>(std::lround(face->w * labels.at_x - src->w / 2.0)),
              static_cast<int>(std::lround(face->h * labels.at_y - src->h / 2.0)), src->w, src->h};
  SDL_BlitSurface(src, nullptr, face, &at);
  SDL_FreeSurface(scaled);
  SDL_FreeSurface(glyph);
}

Tex* ArtCache::frame_texture(SpriteId spr, int frame, int w, int h, bool pinned) {
  const std::uint64_t id = key(spr, frame, w, h);
  if (auto it = art_.find(id); it != art_.end()) {
    it->second.last_used = frame_;
    return it->second.ok() ? &it->second : nullptr;
  }
  const SpriteInfo* info = sprites_ ? sprites_->get(spr) : nullptr;
  Tex t;
  if (info && w > 0 && h > 0 && maker_.fits(w, h)) {
    std::optional<PixelLook> look;
    t = maker_.adopt(frame_raster(*info, frame, w, h, &look), look);
    if (t.ok())
      looks_.try_emplace(look_key(spr, frame), Look{t.opaque, t.solid, t.solid_colour, frame_});
  }
  // A frame that cannot be made is remembered too, so it is not tried again every frame.
  t.pinned = pinned;
  t.last_used = frame_;
  Tex& stored = art_[id] = t;
  return stored.ok() ? &stored : nullptr;
}

Tex* ArtCache::mirrored(SpriteId spr, int frame, const Tex& upright, int flip) {
  const auto id = std::make_pair(key(spr, frame, upright.w, upright.h), flip);
  if (auto it = mirrored_.find(id); it != mirrored_.end()) {
    it->second.last_used = frame_;
    return it->second.ok() ? &it->second : nullptr;
  }
  // One that cannot be made is remembered too, so it is not tried again every frame.
  Tex t;
  if (maker_.direct_target())
    t = sdl::mirrored(upright, flip & SDL_FLIP_HORIZONTAL, flip & SDL_FLIP_VERTICAL);
  t.last_used = frame_;
  Tex& stored = mirrored_[id] = t;
  return stored.ok() ? &stored : nullptr;
}

void ArtCache::prepare_ahead(double seconds) {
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
      if (art_.count(key(spr, ahead_frame_, bw, bh)) ||
          !rasters_.ready(*info, ahead_frame_, bw, bh))
        continue;
      frame_texture(spr, ahead_frame_, bw, bh, true);
    }
  }
}

Tex* ArtCache::sprite_texture(SpriteId spr, int frame, const SpriteInfo& info, int vw, int vh) {
  const int bw = std::max(1, static_cast<int>(std::lround(info.width * map_.kx)));
  const int bh = std::max(1, static_cast<int>(std::lround(info.height * map_.ky)));
  if ((vw == bw && vh == bh) || vw <= 0 || vh <= 0 || !maker_.fits(vw, vh))
    return frame_texture(spr, frame, bw, bh, true);
  // Art never seen is first taken at its plain size, rastered ahead of need: it tells whether
  // the frame is one solid colour, which is then a fill at any size.
  const std::uint32_t look = look_key(spr, frame);
  const bool unseen = !looks_.count(look);
  if (unseen && info.raster_share >= 1) {
    Tex* base = frame_texture(spr, frame, bw, bh, true);
    if (!base || base->solid) return base;
  }
  const std::uint64_t id = key(spr, frame, vw, vh);
  if (auto it = art_.find(id); it != art_.end()) {
    it->second.last_used = frame_;
    if (it->second.ok()) return &it->second;
    return frame_texture(spr, frame, bw, bh, true);
  }
  Asked& a = asked_[id];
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

void ArtCache::sweep(std::uint64_t unused) {
  auto stale = [this, unused](const Tex& t) { return !t.pinned && frame_ - t.last_used > unused; };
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
  for (auto it = mirrored_.begin(); it != mirrored_.end();) {
    if (frame_ - it->second.last_used > unused) {
      release(it->second);
      it = mirrored_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = asked_.begin(); it != asked_.end();)
    it = frame_ - it->second.last > 2 ? asked_.erase(it) : std::next(it);
}

}  // namespace heartfill::sdl
