#include "platform/sdl/rounded_shapes.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <system_error>
#include <vector>

#include "platform/sdl/host_threads.hpp"

namespace heartfill::sdl {

namespace {

// Textures kept: a question card with its shadow, rim and two buttons in both looks takes
// eight.
constexpr std::size_t max_rounds = 32;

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

// The shape's solid middle filled straight onto the w x h surface: two rectangles crossing, each
// a pixel and more inside the inner outline's straight sides (see round_shape), where every
// triangle written would leave the colour itself. Returns the rest of the surface as the
// rectangles the triangles are still written within: the whole surface when the corners leave
// no such cross. Writing the triangles clipped leaves each pixel within the clip as written
// whole, and the solid fan's wide triangles are what makes a large shape slow to write.
std::vector<SDL_Rect> solid_cross(double x1, double y1, double x2, double y2, double radius,
                                  double soft, int w, int h, SDL_Surface* surface,
                                  SDL_Color colour) {
  const double band = std::max(soft, 1.0);
  const double corner = std::clamp(std::max(radius, band / 2), 0.0, std::min(x2 - x1, y2 - y1) / 2);
  const double side = corner - std::max(0.0, corner - band / 2);  // straight sides' inset
  const auto up = [](double v) { return static_cast<int>(std::ceil(v)); };
  const auto down = [](double v) { return static_cast<int>(std::floor(v)); };
  // Across: between the corners' centres top to bottom; down: between them left to right.
  const int ax0 = up(x1 + side + 1), ax1 = down(x2 - side - 1);
  const int ay0 = up(y1 + corner), ay1 = down(y2 - corner);
  const int dx0 = up(x1 + corner), dx1 = down(x2 - corner);
  const int dy0 = up(y1 + side + 1), dy1 = down(y2 - side - 1);
  const bool nested = 0 <= ax0 && ax0 <= dx0 && dx0 < dx1 && dx1 <= ax1 && ax1 <= w && 0 <= dy0 &&
                      dy0 <= ay0 && ay0 < ay1 && ay1 <= dy1 && dy1 <= h;
  if (!nested) return {SDL_Rect{0, 0, w, h}};
  const Uint32 solid = SDL_MapRGBA(surface->format, colour.r, colour.g, colour.b, colour.a);
  const SDL_Rect across{ax0, ay0, ax1 - ax0, ay1 - ay0};
  const SDL_Rect along{dx0, dy0, dx1 - dx0, dy1 - dy0};
  SDL_FillRect(surface, &across, solid);
  SDL_FillRect(surface, &along, solid);
  std::vector<SDL_Rect> rest{{0, 0, w, dy0}, {0, dy1, w, h - dy1}};
  // Row bands between: left and right of the cross.
  const auto sides = [&](int top, int bottom, int left, int right) {
    if (bottom <= top) return;
    rest.push_back(SDL_Rect{0, top, left, bottom - top});
    rest.push_back(SDL_Rect{right, top, w - right, bottom - top});
  };
  sides(dy0, ay0, dx0, dx1);
  sides(ay0, ay1, ax0, ax1);
  sides(ay1, dy1, dx0, dx1);
  return rest;
}

}  // namespace

RoundedShapes::~RoundedShapes() {
  for (auto& [k, t] : rounds_) release(t);
  for (auto& [k, c] : coming_) SDL_FreeSurface(c.pixels.get());
}

void RoundedShapes::fill(const RoundRect& r) {
  if (r.x2 - r.x1 <= 0 || r.y2 - r.y1 <= 0) return;
  if (textures_) {
    if (const std::optional<Place> p = place(r)) {
      if (Tex* t = texture(*p, r)) {
        painter_.copy(*t, nullptr,
                      SDL_FRect{static_cast<float>(p->at.x), static_cast<float>(p->at.y),
                                static_cast<float>(t->w), static_cast<float>(t->h)});
        return;
      }
    }
  }
  const RoundShape shape = round_shape(r.x1, r.y1, r.x2, r.y2, r.radius, r.soft, r.colour);
  SDL_SetRenderDrawBlendMode(maker_.renderer(), SDL_BLENDMODE_BLEND);
  SDL_RenderGeometry(maker_.renderer(), nullptr, shape.vertices.data(),
                     static_cast<int>(shape.vertices.size()), shape.indices.data(),
                     static_cast<int>(shape.indices.size()));
}

void RoundedShapes::make_ahead(const RoundRect& r) {
  if constexpr (!host_threads) return;
  if (!textures_ || r.x2 - r.x1 <= 0 || r.y2 - r.y1 <= 0) return;
  const std::optional<Place> p = place(r);
  if (!p || rounds_.contains(p->key) || coming_.contains(p->key)) return;
  Coming c;
  try {
    c.pixels = std::async(std::launch::async, [p = *p, r] { return pixels(p, r); });
  } catch (const std::system_error&) {
    return;  // no thread to be had: the first fill makes it
  }
  c.asked = frame_;
  coming_.emplace(p->key, std::move(c));
}

std::optional<RoundedShapes::Place> RoundedShapes::place(const RoundRect& r) {
  // The texture's top-left pixel: whole pixels left of and above the outer outline, so that the
  // shape keeps its place within a pixel and covers the pixels it covers drawn straight.
  const double reach = std::max(r.soft, 1.0) / 2 + 2;
  const int left = static_cast<int>(std::floor(r.x1 - reach));
  const int top = static_cast<int>(std::floor(r.y1 - reach));
  const int w = static_cast<int>(std::ceil(r.x2 + reach)) - left;
  const int h = static_cast<int>(std::ceil(r.y2 + reach)) - top;
  if (w <= 0 || h <= 0 || w > max_texture_side || h > max_texture_side) return std::nullopt;
  const SDL_Color& c = r.colour;
  return Place{
      SDL_Point{left, top}, w, h,
      Key{r.x1 - left, r.y1 - top, r.x2 - left, r.y2 - top, r.radius, r.soft,
          (static_cast<std::uint32_t>(c.r) << 24) | (static_cast<std::uint32_t>(c.g) << 16) |
              (static_cast<std::uint32_t>(c.b) << 8) | c.a}};
}

SDL_Surface* RoundedShapes::pixels(const Place& p, const RoundRect& r) {
  // Its triangles written unblended onto clear pixels: each pixel then holds the colour and
  // coverage the blended triangles would have put over the frame, and one blended copy puts it
  // there (the software renderer blends a triangle by the same copy from a surface of its own).
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, p.w, p.h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* painter = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!painter) {
    SDL_FreeSurface(surface);
    return nullptr;
  }
  const Key& k = p.key;
  const RoundShape shape = round_shape(k.x1, k.y1, k.x2, k.y2, r.radius, r.soft, r.colour);
  SDL_SetRenderDrawBlendMode(painter, SDL_BLENDMODE_NONE);
  const std::vector<SDL_Rect> rims =
      solid_cross(k.x1, k.y1, k.x2, k.y2, r.radius, r.soft, p.w, p.h, surface, r.colour);
  for (const SDL_Rect& rim : rims) {
    if (rim.w <= 0 || rim.h <= 0) continue;
    SDL_RenderSetClipRect(painter, &rim);
    SDL_RenderGeometry(painter, nullptr, shape.vertices.data(),
                       static_cast<int>(shape.vertices.size()), shape.indices.data(),
                       static_cast<int>(shape.indices.size()));
  }
  SDL_RenderFlush(painter);
  SDL_DestroyRenderer(painter);
  return surface;
}

Tex* RoundedShapes::texture(const Place& p, const RoundRect& r) {
  if (auto it = rounds_.find(p.key); it != rounds_.end()) {
    it->second.last_used = frame_;
    return &it->second;
  }
  SDL_Surface* surface = nullptr;
  const auto coming = coming_.find(p.key);
  const bool ahead = coming != coming_.end();
  if (ahead) {
    surface = coming->second.pixels.get();
    coming_.erase(coming);
  } else {
    surface = pixels(p, r);
  }
  if (!surface) return nullptr;
  // Its corner pixels lie outside the outer outline, clear: the look is known without a look
  // over every pixel.
  Tex made = maker_.adopt(surface, PixelLook{});
  if (!made.ok()) return nullptr;
  ++made_;
  if (ahead) ++made_ahead_;
  if (rounds_.size() >= max_rounds) {
    auto oldest = rounds_.begin();
    for (auto it = rounds_.begin(); it != rounds_.end(); ++it)
      if (it->second.last_used < oldest->second.last_used) oldest = it;
    release(oldest->second);
    rounds_.erase(oldest);
  }
  Tex& t = rounds_[p.key] = made;
  t.last_used = frame_;
  return &t;
}

void RoundedShapes::sweep(std::uint64_t unused) {
  for (auto it = rounds_.begin(); it != rounds_.end();) {
    if (frame_ - it->second.last_used > unused) {
      release(it->second);
      it = rounds_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = coming_.begin(); it != coming_.end();) {
    if (frame_ - it->second.asked > unused) {
      SDL_FreeSurface(it->second.pixels.get());
      it = coming_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace heartfill::sdl
