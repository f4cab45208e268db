#include "platform/sdl/draw_renderer.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <span>
#include <utility>

#include "platform/sdl/damage.hpp"
#include "platform/sdl/host_threads.hpp"

namespace heartfill::sdl {

namespace {

// Cache housekeeping: what is unused for this many frames is released, looked at every
// sweep_every frames.
constexpr std::uint64_t unused_frames = 120;
constexpr std::uint64_t sweep_every = 60;

// `area` less `hole` (which lies within it, or is empty) as up to four rectangles: the bands
// above and below the hole across the area, and those beside it.
std::vector<SDL_Rect> around(const SDL_Rect& area, const SDL_Rect& hole) {
  if (hole.w <= 0 || hole.h <= 0) return {area};
  std::vector<SDL_Rect> parts;
  auto add = [&](int x, int y, int w, int h) {
    if (w > 0 && h > 0) parts.push_back(SDL_Rect{x, y, w, h});
  };
  add(area.x, area.y, area.w, hole.y - area.y);
  add(area.x, hole.y + hole.h, area.w, area.y + area.h - hole.y - hole.h);
  add(area.x, hole.y, hole.x - area.x, hole.h);
  add(hole.x + hole.w, hole.y, area.x + area.w - hole.x - hole.w, hole.h);
  return parts;
}

// Copies `area` of `from` to the same place on `to`, both ARGB8888 surfaces, as far as it lies
// on both: a view's port may reach past the surface (its size and the surface's are rounded
// apart), where SDL's own drawing is clipped and nothing is there to copy.
void copy_pixels(SDL_Surface* from, SDL_Surface* to, const SDL_Rect& wanted) {
  const SDL_Rect on_both{0, 0, std::min(from->w, to->w), std::min(from->h, to->h)};
  SDL_Rect area;
  if (!SDL_IntersectRect(&wanted, &on_both, &area)) return;
  SDL_LockSurface(from);
  SDL_LockSurface(to);
  for (int y = area.y; y < area.y + area.h; ++y)
    std::memcpy(static_cast<std::uint8_t*>(to->pixels) +
                    static_cast<std::ptrdiff_t>(y) * to->pitch + 4 * area.x,
                static_cast<const std::uint8_t*>(from->pixels) +
                    static_cast<std::ptrdiff_t>(y) * from->pitch + 4 * area.x,
                4 * static_cast<std::size_t>(area.w));
  SDL_UnlockSurface(to);
  SDL_UnlockSurface(from);
}

}  // namespace

DrawRenderer::DrawRenderer(SDL_Renderer* renderer, SdlFonts& fonts, ArtRasters& rasters,
                           LogSink log)
    : renderer_(renderer),
      fonts_(fonts),
      maker_(renderer, std::move(log)),
      painter_(maker_, counters_.scaled_copies),
      art_(maker_, rasters, fonts, map_, frame_, counters_.art_rasterised),
      turned_(maker_, frame_, counters_.turned_made, counters_.turned_ahead),
      rounds_(maker_, painter_, frame_, counters_.rounds_made, counters_.rounds_ahead),
      text_(fonts, maker_, frame_, counters_.text_renders, counters_.text_bytes),
      pictures_(maker_, frame_) {
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

DrawRenderer::~DrawRenderer() = default;

bool DrawRenderer::set_picture(SpriteId id, SDL_Surface* surface) {
  return pictures_.set(id, surface);
}

void DrawRenderer::free_picture(SpriteId id) {
  pictures_.free(id);
}

void DrawRenderer::evict() {
  if (frame_ % sweep_every != 0) return;
  art_.sweep(unused_frames);
  turned_.trim();
  text_.sweep(unused_frames);
  rounds_.sweep(unused_frames);
}

// --- frames ------------------------------------------------------------------------------

Mapping DrawRenderer::mapping_of(const ViewTransform& t) {
  Mapping m;
  m.kx = t.view.w > 0 ? t.port.w / t.view.w : 1;
  m.ky = t.view.h > 0 ? t.port.h / t.view.h : 1;
  m.ox = t.port.x - t.view.x * m.kx;
  m.oy = t.port.y - t.view.y * m.ky;
  return m;
}

SDL_Rect DrawRenderer::port_of(const ViewTransform& t) {
  return SDL_Rect{static_cast<int>(std::lround(t.port.x)), static_cast<int>(std::lround(t.port.y)),
                  static_cast<int>(std::lround(t.port.w)), static_cast<int>(std::lround(t.port.h))};
}

void DrawRenderer::begin(const ViewTransform& t) {
  map_ = mapping_of(t);
  const SDL_Rect clip = port_of(t);
  SDL_RenderSetClipRect(renderer_, &clip);
  painter_.clip = clip;
}

bool DrawRenderer::covers_surface(const DrawCmd& c, const ViewTransform& t) {
  if (c.kind != DrawCmd::Kind::sprite || c.alpha < 1 || !unrotated(c.angle) || c.xs <= 0 ||
      c.ys <= 0 || c.clip.w > 0 || !art_.sprites())
    return false;
  const SpriteInfo* info = art_.sprites()->get(c.sprite);
  if (!info || info->picture) return false;
  const double left = map_.sx(c.x - info->xorigin * c.xs);
  const double top = map_.sy(c.y - info->yorigin * c.ys);
  const double right = left + info->width * c.xs * map_.kx;
  const double bottom = top + info->height * c.ys * map_.ky;
  if (whole(left) > 0 || whole(top) > 0 || whole(right) < t.surface.w ||
      whole(bottom) < t.surface.h)
    return false;
  if (const ArtCache::Look* look = art_.look(c.sprite, c.frame)) return look->opaque;
  // Not rastered yet: at the size it is drawn at, which the frame needs anyway.
  const int vw = static_cast<int>(std::lround(right - left));
  const int vh = static_cast<int>(std::lround(bottom - top));
  const Tex* tex = art_.sprite_texture(c.sprite, c.frame, *info, vw, vh);
  return tex && tex->opaque;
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
  const SpriteInfo* info = sprite_of(c.sprite);
  switch (c.kind) {
    case DrawCmd::Kind::sprite:
      if (!info) return SDL_Rect{0, 0, 0, 0};
      if (const Tex* t = made_turned(c)) {
        // Its turned texture is made: exactly where draw_sprite copies it, which is the
        // frame's turned box cut to what shows (a round button's own size, not its box's).
        x0 = whole(ax - t->cx) - ax;
        y0 = whole(ay - t->cy) - ay;
        x1 = x0 + t->w;
        y1 = y0 + t->h;
        margin = 0;
        break;
      }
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
      if (c.line_widths.size() < c.lines.size()) return painter_.clip;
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
  SDL_Rect out{static_cast<int>(std::floor(std::max(l, double(painter_.clip.x)))),
               static_cast<int>(std::floor(std::max(t, double(painter_.clip.y)))), 0, 0};
  out.w =
      static_cast<int>(std::ceil(std::min(r, double(painter_.clip.x + painter_.clip.w)))) - out.x;
  out.h =
      static_cast<int>(std::ceil(std::min(b, double(painter_.clip.y + painter_.clip.h)))) - out.y;
  if (out.w <= 0 || out.h <= 0) return SDL_Rect{0, 0, 0, 0};
  return out;
}

DamageRules DrawRenderer::damage_rules() {
  DamageRules rules;
  rules.bounds = [this](const DrawCmd& c) {
    const SDL_Rect r = bounds(c);
    return PixelRect{r.x, r.y, r.w, r.h};
  };
  rules.exact = [this](const DrawCmd& c) { return exact(c); };
  rules.redrawn = [this](const DrawCmd& c) { return awaits_texture(c); };
  rules.alike = [this](const DrawCmd& a, const DrawCmd& b) { return alike(a, b); };
  return rules;
}

bool DrawRenderer::turned_per_degree(const DrawCmd& c) {
  if (c.kind != DrawCmd::Kind::sprite || unrotated(c.angle) || !software_ || c.xs <= 0 || c.ys <= 0)
    return false;
  const SpriteInfo* info = sprite_of(c.sprite);
  if (!info || info->picture) return false;
  const auto [bw, bh] = art_.plain_size(*info);
  return std::abs(info->width * c.xs * map_.kx - bw) <= 0.5 &&
         std::abs(info->height * c.ys * map_.ky - bh) <= 0.5;
}

const Tex* DrawRenderer::made_turned(const DrawCmd& c) {
  if (!turned_per_degree(c)) return nullptr;
  const SpriteInfo* info = sprite_of(c.sprite);
  const auto [bw, bh] = art_.plain_size(*info);
  return turned_.made(ArtCache::key(c.sprite, c.frame, bw, bh), c.angle);
}

bool DrawRenderer::alike(const DrawCmd& a, const DrawCmd& b) {
  // The share button's wobble turns it by half a degree a step for most of its swing: every
  // other step shows what the one before it showed.
  if (a.kind != DrawCmd::Kind::sprite || b.kind != DrawCmd::Kind::sprite ||
      !TurnedArt::same_texture(a.angle, b.angle))
    return false;
  DrawCmd turned = b;
  turned.angle = a.angle;
  return turned == a && turned_per_degree(a) && turned_per_degree(b);
}

bool DrawRenderer::awaits_texture(const DrawCmd& c) {
  if (c.kind != DrawCmd::Kind::sprite || !unrotated(c.angle) || c.xs <= 0 || c.ys <= 0)
    return false;
  const SpriteInfo* info = sprite_of(c.sprite);
  if (!info || info->picture) return false;
  if (const ArtCache::Look* look = art_.look(c.sprite, c.frame); look && look->solid) return false;
  const auto [bw, bh] = art_.plain_size(*info);
  const int vw = static_cast<int>(std::lround(info->width * c.xs * map_.kx));
  const int vh = static_cast<int>(std::lround(info->height * c.ys * map_.ky));
  if ((vw == bw && vh == bh) || vw <= 0 || vh <= 0 || !maker_.fits(vw, vh)) return false;
  return !art_.find(c.sprite, c.frame, vw, vh);
}

bool DrawRenderer::exact(const DrawCmd& c) {
  const SpriteInfo* info = sprite_of(c.sprite);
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
        const Tex* t = pictures_.own(c.sprite);
        if (!t || !unrotated(c.angle)) return false;
        if (own_size(dw, t->w) && own_size(dh, t->h)) return true;
        const SDL_FRect r = straight_rect(c, *info);
        return c.xs > 0 && c.ys > 0 &&
               pictures_.sized(c.sprite, static_cast<int>(r.w), static_cast<int>(r.h));
      }
      if (!unrotated(c.angle)) return turned_per_degree(c);
      const auto [bw, bh] = art_.plain_size(*info);
      // Mirrored at its own size on the software renderer, a copy moves whole pixels.
      if (c.xs < 0 || c.ys < 0)
        return software_ && own_size(std::abs(dw), bw) && own_size(std::abs(dh), bh);
      if (const ArtCache::Look* look = art_.look(c.sprite, c.frame); look && look->solid)
        return true;
      const int vw = static_cast<int>(std::lround(dw)), vh = static_cast<int>(std::lround(dh));
      if (vw == bw && vh == bh) return true;
      const Tex* t = art_.find(c.sprite, c.frame, vw, vh);
      return t && t->ok();
    }
  }
  return false;
}

void DrawRenderer::draw_area(const SDL_Rect& area, bool whole, Ground ground, std::size_t from,
                             std::size_t to) {
  painter_.clip = area;
  SDL_RenderSetClipRect(renderer_, &area);
  if (ground == Ground::veiled) {
    // The same pixels as the layer drawn again with the veil blended on it, but where an
    // opaque picture over the veil (the advert) is copied over them anyway.
    const DrawCmd& v = drawn_[from - 1];
    const SDL_FRect veil = pixel_rect(map_.sx(v.x), map_.sy(v.y), map_.sx(v.x2), map_.sy(v.y2));
    const SDL_Color colour{static_cast<Uint8>(colour_red(v.colour)),
                           static_cast<Uint8>(colour_green(v.colour)),
                           static_cast<Uint8>(colour_blue(v.colour)), alpha_byte(v.alpha)};
    const SDL_Rect hole = covered_within(area, from, to);
    if (keep_in_veil_ && hole.w > 0 && hole.h > 0) {
      // Nothing is blended beneath the picture, but the layer there is kept all the same.
      SDL_RenderFlush(renderer_);
      copy_pixels(maker_.direct_target(), beneath_, hole);
    }
    for (const SDL_Rect& part : around(area, hole)) {
      painter_.clip = part;
      if (keep_in_veil_) {
        painter_.fill_keeping(veil, colour, beneath_);
      } else {
        painter_.fill(veil, colour, beneath_);
      }
    }
    painter_.clip = area;
  } else if (ground == Ground::black) {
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
  for (std::size_t i = from; i < to; ++i) {
    const DrawCmd& c = drawn_[i];
    if (!whole) {
      const SDL_Rect b = bounds(c);
      if (!SDL_HasIntersection(&b, &area)) {
        // Off the area it stays as drawn; its text lines are still in use.
        if (c.kind == DrawCmd::Kind::text)
          for (const std::string& line : c.lines) text_.keep(c.font, c.colour, line);
        continue;
      }
    }
    draw(c);
  }
}

SDL_Rect DrawRenderer::covered_within(const SDL_Rect& area, std::size_t from, std::size_t to) {
  SDL_Rect best{0, 0, 0, 0};
  for (std::size_t i = from; i < to; ++i) {
    const DrawCmd& c = drawn_[i];
    if (c.kind != DrawCmd::Kind::sprite || c.clip.w > 0 || alpha_byte(c.alpha) != 255 ||
        !unrotated(c.angle) || c.xs <= 0 || c.ys <= 0)
      continue;
    // A run-time picture, as draw_sprite draws it: its own pixels opaque, so is the copy at
    // its drawn size, and either is copied without blending.
    const SpriteInfo* info = sprite_of(c.sprite);
    if (!info || !info->picture || !info->loaded) continue;
    const Tex* own = pictures_.own(c.sprite);
    if (!own || !own->opaque) continue;
    // Two pixels in from its edges and the area's: a stretched copy cut to the area keeps to
    // whole source pixels and SDL rounds its edges down, which may leave an edge's pixel or
    // two to what lies beneath.
    constexpr int inset = 2;
    const SDL_FRect r = straight_rect(c, *info);
    const SDL_Rect inner{static_cast<int>(r.x) + inset, static_cast<int>(r.y) + inset,
                         static_cast<int>(r.w) - 2 * inset, static_cast<int>(r.h) - 2 * inset};
    const SDL_Rect within{area.x + inset, area.y + inset, area.w - 2 * inset, area.h - 2 * inset};
    SDL_Rect hole;
    if (SDL_IntersectRect(&inner, &within, &hole) && hole.w * hole.h > best.w * best.h) best = hole;
  }
  return best;
}

std::size_t DrawRenderer::veil_of(const std::vector<DrawCmd>& now, const Mapping& m,
                                  const SDL_Rect& port) const {
  if (!software_ || !maker_.direct_target()) return now.size();
  for (std::size_t i = 0; i < now.size(); ++i) {
    const DrawCmd& c = now[i];
    if (c.kind != DrawCmd::Kind::rect || c.radius > 0 || c.soft > 0 || c.clip.w > 0) continue;
    const Uint8 a = alpha_byte(c.alpha);
    if (a == 0 || a == 255) continue;
    const SDL_FRect r = pixel_rect(m.sx(c.x), m.sy(c.y), m.sx(c.x2), m.sy(c.y2));
    if (r.x <= port.x && r.y <= port.y && r.x + r.w >= port.x + port.w &&
        r.y + r.h >= port.y + port.h)
      return i;
  }
  return now.size();
}

bool DrawRenderer::update_beneath(std::size_t veil, bool whole, Ground ground,
                                  const std::vector<DrawCmd>& shown, AreaSet& areas) {
  SDL_Surface* target = maker_.direct_target();
  const SDL_Rect port = painter_.clip;
  // The second frame under a veil waits for the pixels the first began to make ready, the first
  // for those begun ahead of it (make_ahead, or while a picture is held); without threads each
  // frame makes a band of them, none waits.
  SDL_Surface* pixels = beneath_pixels_.surface(target->w, target->h,
                                                (target_veiled_ || beneath_ahead_) && host_threads);
  beneath_ahead_ = false;
  if (pixels != beneath_) beneath_kept_ = false;
  beneath_ = pixels;
  if (!beneath_) return false;
  if (!beneath_kept_ && !whole && target_plain_) {
    // The first frame under the veil finds its pixels ready: the target still shows the last
    // frame, drawn without a veil, which is brought up to date below only where the layer
    // differs from it and then kept as the veil is blended over it (draw_area), one reading of
    // each pixel for both. The veil is new, so the whole port is drawn over it.
    beneath_drawn_ = shown;
    beneath_kept_ = true;
    keep_in_veil_ = true;
    areas.add(PixelRect{port.x, port.y, port.w, port.h});
  }
  std::vector<DrawCmd> layer(drawn_.begin(), drawn_.begin() + static_cast<std::ptrdiff_t>(veil));
  const std::vector<PixelRect> changed =
      whole || !beneath_kept_ ? std::vector<PixelRect>{{port.x, port.y, port.w, port.h}}
                              : frame_damage(beneath_drawn_, layer, damage_rules());
  beneath_drawn_ = std::move(layer);
  beneath_kept_ = true;
  for (const PixelRect& a : changed) {
    const SDL_Rect r{a.x, a.y, a.w, a.h};
    SDL_Rect area;
    if (!SDL_IntersectRect(&r, &port, &area)) continue;
    draw_area(area, whole, ground, 0, veil);
    if (!keep_in_veil_) {
      // What is queued reaches the target before its pixels are kept.
      SDL_RenderFlush(renderer_);
      copy_pixels(target, beneath_, area);
    }
    areas.add(PixelRect{area.x, area.y, area.w, area.h});
  }
  return true;
}

void DrawRenderer::render(const DrawList& list, const std::vector<DrawCmd>& over) {
  begin(list.transform);
  const SDL_Rect port = painter_.clip;
  std::vector<DrawCmd> now;
  now.reserve(list.commands.size() + over.size());
  now.insert(now.end(), list.commands.begin(), list.commands.end());
  now.insert(now.end(), over.begin(), over.end());
  const bool whole = whole_ || !(list.transform == drawn_transform_);
  std::vector<PixelRect> areas = whole ? std::vector<PixelRect>{{port.x, port.y, port.w, port.h}}
                                       : frame_damage(drawn_, now, damage_rules());
  last_areas_.clear();
  if (!whole && areas.empty()) {
    // Every difference draws alike: the target shows the frame already. Nor is it a frame to
    // the caches, so that what they count in frames running (a size held steady) runs on
    // across it.
    drawn_ = std::move(now);
    return;
  }
  ++frame_;
  std::size_t veil = veil_of(now, map_, port);
  const std::vector<DrawCmd> shown = std::exchange(drawn_, std::move(now));
  drawn_transform_ = list.transform;
  whole_ = false;
  const Ground ground =
      !list.commands.empty() && covers_surface(list.commands.front(), list.transform)
          ? Ground::covered
          : Ground::black;
  if (veil < drawn_.size()) {
    // What lies beneath the veil is brought up to date first; the veil and what lies over it
    // are then drawn again wherever that changed too, and over every command the areas cut.
    AreaSet all;
    for (const PixelRect& a : areas) all.add(a);
    if (update_beneath(veil, whole, ground, shown, all)) {
      take_in_cut(all, std::span(drawn_).subspan(veil + 1), damage_rules());
      areas = all.areas();
      target_veiled_ = false;
    } else {
      // Drawn the plain way until the pixels are there: the target then shows the veil.
      veil = drawn_.size();
      target_veiled_ = true;
    }
  } else {
    // A downloaded picture is shown over a dimmed screen (the house advert): while one is held
    // the pixels beneath a veil are made ready, so that the first frame under it finds them.
    if (SDL_Surface* target = maker_.direct_target(); software_ && target && pictures_.held()) {
      beneath_pixels_.surface(target->w, target->h, false);
      beneath_ahead_ = true;
    } else {
      beneath_pixels_.release();
      beneath_ahead_ = false;
    }
    beneath_ = nullptr;
    beneath_kept_ = false;
    beneath_drawn_.clear();
    target_veiled_ = false;
  }
  const bool veiled = veil < drawn_.size();
  target_plain_ = !veiled && !target_veiled_;
  if (!whole && !areas.empty()) ++counters_.partial_frames;
  if (whole) {
    // A whole frame clears the whole target, the port or not.
    SDL_Rect all{0, 0, 0, 0};
    SDL_GetRendererOutputSize(renderer_, &all.w, &all.h);
    last_areas_.push_back(all);
  }
  for (const PixelRect& a : areas) {
    const SDL_Rect r{a.x, a.y, a.w, a.h};
    SDL_Rect area;
    if (!SDL_IntersectRect(&r, &port, &area)) continue;
    if (veiled) {
      draw_area(area, whole, Ground::veiled, veil + 1, drawn_.size());
    } else {
      draw_area(area, whole, ground, 0, drawn_.size());
    }
    if (!whole) last_areas_.push_back(area);
  }
  keep_in_veil_ = false;
  painter_.clip = port;
  SDL_RenderSetClipRect(renderer_, &port);
  // Under a veil what lies beneath it is drawn only where it changes, so its pictures are not
  // seen in use: nothing is released until the veil goes (the frame without it draws them all).
  if (!veiled) evict();
}

void DrawRenderer::draw(const DrawCmd& c) {
  if (c.clip.w > 0 && c.clip.h > 0) {
    // The command's own clip within the port's, for this command only.
    const SDL_Rect port = painter_.clip;
    const SDL_FRect own = pixel_rect(map_.sx(c.clip.x), map_.sy(c.clip.y),
                                     map_.sx(c.clip.x + c.clip.w), map_.sy(c.clip.y + c.clip.h));
    const SDL_Rect own_px{static_cast<int>(own.x), static_cast<int>(own.y), static_cast<int>(own.w),
                          static_cast<int>(own.h)};
    if (!SDL_IntersectRect(&own_px, &port, &painter_.clip)) {
      painter_.clip = port;
      return;
    }
    SDL_RenderSetClipRect(renderer_, &painter_.clip);
    DrawCmd unclipped = c;
    unclipped.clip = Rect{};
    draw(unclipped);
    painter_.clip = port;
    SDL_RenderSetClipRect(renderer_, &painter_.clip);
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

SDL_FRect DrawRenderer::straight_rect(const DrawCmd& c, const SpriteInfo& info) const {
  const double left = map_.sx(c.x) - info.xorigin * c.xs * map_.kx;
  const double top = map_.sy(c.y) - info.yorigin * c.ys * map_.ky;
  return pixel_rect(left, top, left + info.width * c.xs * map_.kx,
                    top + info.height * c.ys * map_.ky);
}

void DrawRenderer::draw_sprite(const DrawCmd& c) {
  const SpriteInfo* info = sprite_of(c.sprite);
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
    painter_.fill(
        pixel_rect(left, top, left + dw, top + dh),
        SDL_Color{static_cast<Uint8>(solid.r * r / 255), static_cast<Uint8>(solid.g * g / 255),
                  static_cast<Uint8>(solid.b * b / 255), a});
  };

  Tex* t = nullptr;
  if (info->picture) {
    if (!info->loaded) return;
    if (straight && c.xs > 0 && c.ys > 0) {
      // Drawn straight at one size for a few frames, it is copied from a picture of that size.
      const SDL_FRect r = straight_rect(c, *info);
      t = pictures_.at(c.sprite, static_cast<int>(r.w), static_cast<int>(r.h));
    } else {
      t = pictures_.own(c.sprite);
    }
  } else {
    if (straight) {
      if (const ArtCache::Look* look = art_.look(c.sprite, c.frame); look && look->solid)
        return solid_fill(look->colour);
      t = art_.sprite_texture(c.sprite, c.frame, *info, static_cast<int>(std::lround(std::abs(dw))),
                              static_cast<int>(std::lround(std::abs(dh))));
    } else {
      const auto [bw, bh] = art_.plain_size(*info);
      t = art_.frame_texture(c.sprite, c.frame, bw, bh, true);
    }
  }
  if (!t) return;
  if (straight && t->solid) return solid_fill(t->solid_colour);

  const bool opaque_copy = t->opaque && a == 255 && straight;
  if (opaque_copy) ++counters_.opaque_copies;
  set_mods(*t, r, g, b, a, opaque_copy ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  const int flip = (c.xs < 0 ? SDL_FLIP_HORIZONTAL : 0) | (c.ys < 0 ? SDL_FLIP_VERTICAL : 0);
  if (straight && flip == 0)
    return painter_.copy(*t, nullptr, copy_rect(left, top, dw, dh, t->w, t->h));
  if (straight && software_ && !info->picture && std::abs(std::abs(dw) - t->w) <= 0.5 &&
      std::abs(std::abs(dh) - t->h) <= 0.5) {
    // Mirrored at its own size on the software renderer: a mirrored copy made once, copied
    // (SDL's mirrored copy makes a picture of the whole destination every time).
    if (Tex* m = art_.mirrored(c.sprite, c.frame, *t, flip)) {
      set_mods(*m, t->mod_r, t->mod_g, t->mod_b, t->mod_a, t->blend);
      return painter_.copy(*m, nullptr,
                           copy_rect(std::min(left, left + dw), std::min(top, top + dh),
                                     std::abs(dw), std::abs(dh), m->w, m->h));
    }
  }
  const bool own_size = std::abs(dw - t->w) <= 0.5 && std::abs(dh - t->h) <= 0.5;
  if (software_ && !info->picture && flip == 0 && own_size) {
    // Turned at its own size on the software renderer: a texture per degree, copied.
    SDL_FPoint centre{static_cast<float>(info->xorigin * t->w / info->width),
                      static_cast<float>(info->yorigin * t->h / info->height)};
    const int tw = t->w, th = t->h;
    const auto upright = [&] { return art_.frame_raster(*info, c.frame, tw, th); };
    if (Tex* turned = turned_.turned(ArtCache::key(c.sprite, c.frame, tw, th), *t, c.angle, centre,
                                     upright)) {
      set_mods(*turned, r, g, b, a, SDL_BLENDMODE_BLEND);
      painter_.copy(*turned, nullptr,
                    SDL_FRect{static_cast<float>(whole(ox - centre.x)),
                              static_cast<float>(whole(oy - centre.y)),
                              static_cast<float>(turned->w), static_cast<float>(turned->h)});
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
  SDL_RenderCopyExF(renderer_, maker_.texture_of(*t), nullptr, &dst, -c.angle, &centre,
                    static_cast<SDL_RendererFlip>(flip));
}

void DrawRenderer::draw_part(const DrawCmd& c) {
  const SpriteInfo* info = sprite_of(c.sprite);
  if (!info || c.alpha <= 0 || c.w <= 0 || c.h <= 0) return;
  Tex* t = nullptr;
  if (info->picture) {
    if (!info->loaded || !(t = pictures_.own(c.sprite))) return;
  } else {
    const auto [bw, bh] = art_.plain_size(*info);
    t = art_.frame_texture(c.sprite, c.frame, bw, bh, true);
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
  if (flip == 0) return painter_.copy(*t, &src, dst);
  if (dst.w > 2 * max_texture_side || dst.h > 2 * max_texture_side) return;
  SDL_RenderCopyExF(renderer_, maker_.texture_of(*t), &src, &dst, 0, nullptr,
                    static_cast<SDL_RendererFlip>(flip));
}

std::optional<RoundRect> DrawRenderer::round_of(const DrawCmd& c, const Mapping& m) {
  if (c.kind != DrawCmd::Kind::rect || !(c.radius > 0 || c.soft > 0)) return std::nullopt;
  const double k = std::min(m.kx, m.ky);
  return RoundRect{m.sx(c.x),
                   m.sy(c.y),
                   m.sx(c.x2),
                   m.sy(c.y2),
                   c.radius * k,
                   c.soft * k,
                   SDL_Color{static_cast<Uint8>(colour_red(c.colour)),
                             static_cast<Uint8>(colour_green(c.colour)),
                             static_cast<Uint8>(colour_blue(c.colour)), alpha_byte(c.alpha)}};
}

void DrawRenderer::make_ahead(const std::vector<DrawCmd>& commands, const ViewTransform& t) {
  const Mapping m = mapping_of(t);
  // A veil among them: the pixels to keep what lies beneath it begin to be made, so that the
  // first frame under it can keep them (update_beneath) and the next need not draw it all again.
  if (SDL_Surface* target = maker_.direct_target();
      target && !beneath_ && veil_of(commands, m, port_of(t)) < commands.size()) {
    beneath_pixels_.surface(target->w, target->h, false);
    beneath_ahead_ = true;
  }
  for (const DrawCmd& c : commands) {
    if (alpha_byte(c.alpha) == 0) continue;
    if (const std::optional<RoundRect> r = round_of(c, m)) rounds_.make_ahead(*r);
    if (c.kind == DrawCmd::Kind::text)
      for (const std::string& line : c.lines)
        if (!line.empty()) text_.line(c.font, c.colour, line);
  }
}

void DrawRenderer::draw_rect(const DrawCmd& c) {
  const Uint8 a = alpha_byte(c.alpha);
  if (a == 0) return;
  if (const std::optional<RoundRect> r = round_of(c, map_)) return rounds_.fill(*r);
  const SDL_Color colour{static_cast<Uint8>(colour_red(c.colour)),
                         static_cast<Uint8>(colour_green(c.colour)),
                         static_cast<Uint8>(colour_blue(c.colour)), a};
  painter_.fill(pixel_rect(map_.sx(c.x), map_.sy(c.y), map_.sx(c.x2), map_.sy(c.y2)), colour);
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
      const TextCache::Piece p = text_.visible_piece(c.font, whole_line, map_.sx(lx),
                                                     c.line_widths[i], map_.kx, painter_.clip);
      if (p.from != 0 || p.count < whole_line.size()) {
        piece_text = whole_line.substr(p.from, p.count);
        line = &piece_text;
        lx += p.offset;
        if (piece_text.empty()) continue;
      }
    }
    Tex* picture = text_.line(c.font, c.colour, *line);
    if (!picture) continue;
    Tex& t = *picture;
    set_mods(t, 255, 255, 255, a, SDL_BLENDMODE_BLEND);
    const double dw = t.w * c.xs * map_.kx;
    const double dh = t.h * c.ys * map_.ky;
    if (plain) {
      painter_.copy(t, nullptr, copy_rect(map_.sx(lx), map_.sy(ly), dw, dh, t.w, t.h));
      continue;
    }
    const SDL_FRect dst{static_cast<float>(std::min(map_.sx(lx), map_.sx(lx) + dw)),
                        static_cast<float>(std::min(map_.sy(ly), map_.sy(ly) + dh)),
                        static_cast<float>(std::abs(dw)), static_cast<float>(std::abs(dh))};
    if (dst.w > 2 * max_texture_side || dst.h > 2 * max_texture_side) continue;
    const SDL_FPoint centre{static_cast<float>(map_.sx(c.x) - dst.x),
                            static_cast<float>(map_.sy(c.y) - dst.y)};
    const int flip = (c.xs < 0 ? SDL_FLIP_HORIZONTAL : 0) | (c.ys < 0 ? SDL_FLIP_VERTICAL : 0);
    SDL_RenderCopyExF(renderer_, maker_.texture_of(t), nullptr, &dst, -c.angle, &centre,
                      static_cast<SDL_RendererFlip>(flip));
  }
}

}  // namespace heartfill::sdl
