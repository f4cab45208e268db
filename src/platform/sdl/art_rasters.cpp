#include "platform/sdl/art_rasters.hpp"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/sdl/heap_policy.hpp"
#include "platform/sdl/host_threads.hpp"
#include "platform/sdl/smooth_stretch.hpp"
#include "platform/sdl/svg_view.hpp"
#include "platform/sdl/tex.hpp"

namespace heartfill::sdl {

namespace {

// Three workers raster the art of the first screen within the start-up room's few steps (the
// largest picture takes one of them most of that time); more would only hold more memory.
constexpr unsigned max_workers = 3;

// How many times the drawn size's pixels a frame drawn at other proportions than its own may be
// rastered at, at its own, to be squashed after; past it, it is rastered stretched (raster_frame).
constexpr double squash_room = 2;

// The SVG rasterised to fit in w x h (keeping its proportions), as ARGB8888.
SDL_Surface* rasterise(const std::string& bytes, int w, int h) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (!rw) return nullptr;
  SDL_Surface* raw = IMG_LoadSizedSVG_RW(rw, w, h);
  SDL_RWclose(rw);
  if (!raw) return nullptr;
  if (raw->format->format != SDL_PIXELFORMAT_ABGR8888) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(raw);
    return argb;
  }
  // The rasteriser gives ABGR8888 (bytes R, G, B, A on a little-endian machine): red and blue
  // change places where the pixels lie, and the pixels move to an ARGB8888 surface unchanged,
  // so that no second buffer of the picture's size is made (SDL's general conversion costs a
  // large picture's own size in fresh memory and several times the time).
  SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormatFrom(raw->pixels, raw->w, raw->h, 32,
                                                         raw->pitch, SDL_PIXELFORMAT_ARGB8888);
  if (!argb) {
    SDL_FreeSurface(raw);
    return nullptr;
  }
  for (int y = 0; y < raw->h; ++y) {
    Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(raw->pixels) +
                                            static_cast<std::ptrdiff_t>(y) * raw->pitch);
    for (int x = 0; x < raw->w; ++x) {
      const Uint32 p = row[x];
      row[x] = (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu);
    }
  }
  // The new surface owns the pixels from now on (freed as the rasteriser's surface would free
  // them); the old one no longer does.
  argb->flags = (argb->flags & ~SDL_PREALLOC) | (raw->flags & SDL_SIMD_ALIGNED);
  raw->flags |= SDL_PREALLOC;
  SDL_FreeSurface(raw);
  return argb;
}

// A w x h ARGB8888 surface over fresh memory for a picture about to be written whole (a raster
// stretched to a surface's size): not cleared first, its pages supplied in one call
// (heap_policy.hpp); it owns its pixels as a surface SDL makes does. nullptr without memory.
SDL_Surface* unwritten_surface(int w, int h) {
  const int pitch = 4 * w;
  const std::size_t bytes = static_cast<std::size_t>(pitch) * static_cast<std::size_t>(h);
  void* pixels = SDL_SIMDAlloc(bytes);
  if (!pixels) return nullptr;
  supply_pages(pixels, bytes);
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, pitch, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    SDL_SIMDFree(pixels);
    return nullptr;
  }
  // Freed with the surface, as SDL frees the aligned pixels it allocates itself.
  s->flags = (s->flags & ~SDL_PREALLOC) | SDL_SIMD_ALIGNED;
  return s;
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

// Whether any pixel of the w x h block at (x, y) of an ARGB8888 surface shows anything. Each
// row's pixels are or-ed together whole, which the compiler does many at a time, before its
// alpha is looked at: most blocks of a mostly clear picture show nothing, so every pixel of
// theirs is read.
bool shows_any(const SDL_Surface* s, int x, int y, int w, int h) {
  for (int row = y; row < y + h; ++row) {
    const auto* p = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                    static_cast<std::ptrdiff_t>(row) * s->pitch) +
                    x;
    Uint32 all = 0;
    for (int k = 0; k < w; ++k) all |= p[k];
    if ((all >> 24) != 0) return true;
  }
  return false;
}

// Whether any pixel of `s` (ARGB8888) in the rectangle shows anything.
bool area_shows(const SDL_Surface* s, int x0, int y0, int x1, int y1) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, s->w), y1 = std::min(y1, s->h);
  return x1 > x0 && y1 > y0 && shows_any(s, x0, y0, x1 - x0, y1 - y0);
}

// Where a mostly clear picture shows is seen on a raster this many times smaller a side, each
// block's place there widened by this many of its pixels: the faint rim of a soft shape that
// reaches into a block shows little or nothing at that size, but the shape itself shows within
// the margin.
constexpr int sparse_look_down = 8;
constexpr int sparse_margin = 2;
// Each part rastered costs about as much as this many blocks' area more: the rasteriser reads
// the whole SVG for every part.
constexpr int part_cost_blocks = 10;
// Pixels beyond a shape's box that the rasteriser may cover in part.
constexpr double shape_rim = 2;

// A rectangle of blocks: columns x0 to x1 and rows y0 to y1, the ends excluded.
struct BlockRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int area() const { return (x1 - x0) * (y1 - y0); }
  bool meets(const BlockRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  BlockRect with(const BlockRect& o) const {
    return BlockRect{std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1),
                     std::max(y1, o.y1)};
  }
};

// The parts to raster the wanted blocks (columns x rows, a row after another) in: rectangles
// that never overlap and cover every wanted block, few and small. Each group of blocks that touch
// (corners too) starts as the rectangle around it; then two rectangles become the one around
// both while that costs no more to raster (part_cost_blocks a part), and always where they
// overlap.
std::vector<BlockRect> parts_of(const std::vector<bool>& wanted, int columns, int rows) {
  std::vector<BlockRect> rects;
  std::vector<bool> seen(wanted.size());
  std::vector<int> stack;
  for (int start = 0; start < columns * rows; ++start) {
    if (!wanted[static_cast<std::size_t>(start)] || seen[static_cast<std::size_t>(start)]) continue;
    BlockRect r{start % columns, start / columns, start % columns + 1, start / columns + 1};
    seen[static_cast<std::size_t>(start)] = true;
    stack.assign(1, start);
    while (!stack.empty()) {
      const int at = stack.back();
      stack.pop_back();
      const int cx = at % columns, cy = at / columns;
      r = r.with(BlockRect{cx, cy, cx + 1, cy + 1});
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = cx + dx, ny = cy + dy;
          if (nx < 0 || ny < 0 || nx >= columns || ny >= rows) continue;
          const auto n = static_cast<std::size_t>(ny * columns + nx);
          if (!wanted[n] || seen[n]) continue;
          seen[n] = true;
          stack.push_back(static_cast<int>(n));
        }
    }
    rects.push_back(r);
  }
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < rects.size() && !merged; ++i)
      for (std::size_t j = i + 1; j < rects.size() && !merged; ++j) {
        const BlockRect both = rects[i].with(rects[j]);
        if (!rects[i].meets(rects[j]) && both.area() + part_cost_blocks > rects[i].area() +
                                                                              rects[j].area() +
                                                                              2 * part_cost_blocks)
          continue;
        rects[i] = both;
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
        merged = true;
      }
  }
  return rects;
}

}  // namespace

std::optional<std::vector<ShownBlock>> raster_shown(const std::string& bytes, int w, int h) {
  constexpr std::int64_t min_pixels = 256 * 256;
  if (static_cast<std::int64_t>(w) * h < min_pixels) return std::nullopt;
  const std::optional<SvgRoot> root = svg_root(bytes);
  if (!root) return std::nullopt;
  // Only a picture rastered at its own size, unstretched (as the rasteriser sizes its canvas:
  // the root's size at the scale that fits w x h).
  const float scale = std::min(static_cast<float>(w) / static_cast<float>(root->width),
                               static_cast<float>(h) / static_cast<float>(root->height));
  if (static_cast<int>(std::ceil(static_cast<float>(root->width) * scale)) != w ||
      static_cast<int>(std::ceil(static_cast<float>(root->height) * scale)) != h)
    return std::nullopt;
  SDL_Surface* small = rasterise(bytes, (w + sparse_look_down - 1) / sparse_look_down,
                                 (h + sparse_look_down - 1) / sparse_look_down);
  if (!small) return std::nullopt;
  const double fx = static_cast<double>(small->w) / w, fy = static_cast<double>(small->h) / h;
  const int columns = (w + block_side - 1) / block_side, rows = (h + block_side - 1) / block_side;
  std::vector<bool> wanted(static_cast<std::size_t>(columns) * rows);
  int shown = 0;
  for (int row = 0; row < rows; ++row)
    for (int col = 0; col < columns; ++col) {
      const int x0 = static_cast<int>(std::floor(col * block_side * fx)) - sparse_margin;
      const int y0 = static_cast<int>(std::floor(row * block_side * fy)) - sparse_margin;
      const int x1 =
          static_cast<int>(std::ceil(std::min(w, (col + 1) * block_side) * fx)) + sparse_margin;
      const int y1 =
          static_cast<int>(std::ceil(std::min(h, (row + 1) * block_side) * fy)) + sparse_margin;
      const bool any = area_shows(small, x0, y0, x1, y1);
      wanted[static_cast<std::size_t>(row) * columns + col] = any;
      shown += any ? 1 : 0;
    }
  SDL_FreeSurface(small);
  // Mostly shown (or not at all): the whole picture costs no more.
  if (shown == 0 || 4 * shown > 3 * columns * rows) return std::nullopt;
  // Pixels of the picture per unit of the SVG's user space.
  const double kx = w / root->view.w, ky = h / root->view.h;
  // Each part's SVG holds only the shapes that may draw on it (the rasteriser's time goes with
  // the shapes as much as with the canvas): those whose box meets the part, widened by the
  // rasteriser's partly covered pixels, and those of no known box.
  const std::optional<std::vector<SvgElement>> elements = svg_elements(bytes);
  std::vector<bool> keep;
  std::vector<ShownBlock> parts;
  for (const BlockRect& r : parts_of(wanted, columns, rows)) {
    const int x = r.x0 * block_side, y = r.y0 * block_side;
    const int pw = std::min(w, r.x1 * block_side) - x, ph = std::min(h, r.y1 * block_side) - y;
    keep.clear();
    if (elements)
      for (const SvgElement& e : *elements) {
        if (!e.box) {
          keep.push_back(true);
          continue;
        }
        const double bx = (e.box->x - root->view.x) * kx, by = (e.box->y - root->view.y) * ky;
        const double bw = e.box->w * kx, bh = e.box->h * ky;
        keep.push_back(bx - shape_rim < x + pw && x < bx + bw + shape_rim &&
                       by - shape_rim < y + ph && y < by + bh + shape_rim);
      }
    const std::optional<std::string> part =
        svg_showing(bytes, SvgView{root->view.x + x / kx, root->view.y + y / ky, pw / kx, ph / ky},
                    pw, ph, keep);
    SDL_Surface* pixels = part ? rasterise(*part, pw, ph) : nullptr;
    if (!pixels || pixels->w != pw || pixels->h != ph) {
      SDL_FreeSurface(pixels);
      free_blocks(parts);
      return std::nullopt;
    }
    if (!shows_any(pixels, 0, 0, pw, ph)) {
      SDL_FreeSurface(pixels);
      continue;
    }
    parts.push_back(ShownBlock{x, y, pixels});
  }
  if (parts.empty()) return std::nullopt;
  return parts;
}

SDL_Surface* raster_frame(const std::string& bytes, const SpriteInfo& info, int w, int h,
                          std::string& error, PixelLook* look) {
  if (info.sparse && info.raster_share >= 1) {
    if (std::optional<std::vector<ShownBlock>> parts = raster_shown(bytes, w, h)) {
      SDL_Surface* whole = join_blocks(*parts, w, h);
      free_blocks(*parts);
      if (whole) {
        // Parts show only where the picture is not clear: it is neither opaque nor one colour.
        if (look) *look = PixelLook{false, false, *static_cast<const Uint32*>(whole->pixels)};
        return whole;
      }
    }
  }
  // Smooth art is rastered smaller and stretched up.
  const double share = std::clamp(info.raster_share, 0.01, 1.0);
  const int tw = std::max(1, static_cast<int>(std::ceil(w * share)));
  const int th = std::max(1, static_cast<int>(std::ceil(h * share)));
  // The rasteriser keeps the picture's proportions (the manifest's): a frame stretched unevenly
  // is rastered once at the smallest size that covers it and stretched down on one axis. When
  // that size is over squash_room times the drawn one (a full-screen backdrop on a wide or very
  // tall display), most of it would be rastered only to be squashed away; and smooth art rastered
  // smaller would carry the raster's partly covered last row or column, its colour known only to
  // a few levels, over many pixels of the stretch. Then the frame is rastered with its root made
  // to fill tw x th instead (its edges fall on whole pixels), unless the root cannot be rewritten
  // or the rasteriser does not stretch it.
  SDL_Surface* raw = nullptr;
  int rw = tw, rh = th;
  if (info.width > 0 && info.height > 0) {
    const double k = std::max(tw / info.width, th / info.height);
    rw = std::max(tw, static_cast<int>(std::ceil(info.width * k - 1e-6)));
    rh = std::max(th, static_cast<int>(std::ceil(info.height * k - 1e-6)));
    const bool uneven = rw != tw || rh != th;
    if ((uneven && share < 1) || static_cast<double>(rw) * rh > squash_room * tw * th) {
      if (const std::optional<std::string> stretched = svg_stretched(bytes, tw, th))
        raw = rasterise(*stretched, tw, th);
      if (raw && (raw->w != tw || raw->h != th)) {
        SDL_FreeSurface(raw);
        raw = nullptr;
      }
    }
    if (rw > 2 * max_texture_side || rh > 2 * max_texture_side) rw = tw, rh = th;
  }
  if (!raw) raw = rasterise(bytes, rw, rh);
  if (raw && (raw->w < tw || raw->h < th)) {
    // The picture's own proportions differ from the manifest's: raster it again large enough.
    const double f = std::max(static_cast<double>(tw) / raw->w, static_cast<double>(th) / raw->h);
    const int cw = static_cast<int>(std::ceil(raw->w * f));
    const int ch = static_cast<int>(std::ceil(raw->h * f));
    if (cw <= 2 * max_texture_side && ch <= 2 * max_texture_side) {
      SDL_FreeSurface(raw);
      raw = rasterise(bytes, cw, ch);
    }
  }
  if (!raw) {
    error = IMG_GetError();
    return nullptr;
  }
  // The rim is closed before any stretch, which would otherwise blend its clear part in.
  close_opaque_edges(raw);
  if (raw->w == w && raw->h == h) {
    if (look) *look = look_of(raw);
    return raw;
  }
  // Stretched up, an opaque raster stays opaque and one of a colour stays that colour: what the
  // small raster shows is what the large one does, learned without a look at all its pixels.
  const bool up = w >= raw->w && h >= raw->h;
  const PixelLook small = up ? look_of(raw) : PixelLook{};
  SDL_Surface* s = unwritten_surface(w, h);
  if (s && !stretch_smooth(raw, nullptr, s, nullptr)) {
    SDL_FreeSurface(s);
    s = nullptr;
  }
  SDL_FreeSurface(raw);
  if (!s) {
    error = "cannot stretch the raster";
    return nullptr;
  }
  if (small.opaque) {
    if (look) *look = PixelLook{true, small.solid, *static_cast<const Uint32*>(s->pixels)};
    return s;
  }
  close_opaque_edges(s);
  if (look) *look = look_of(s);
  return s;
}

PixelLook look_of(SDL_Surface* s) {
  PixelLook look;
  if (!s || s->format->format != SDL_PIXELFORMAT_ARGB8888 || s->w <= 0 || s->h <= 0) return look;
  bool opaque = true, solid = true;
  SDL_LockSurface(s);
  const Uint32 first = *static_cast<const Uint32*>(s->pixels);
  // A row at a time without a branch a pixel (the compiler makes vectors of it: a downloaded
  // picture's 2 MB took a millisecond or more pixel by pixel): the row is opaque when the AND
  // of its pixels has every alpha bit, and one colour when no pixel differs from the first.
  for (int y = 0; y < s->h && opaque; ++y) {
    const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) +
                                                      static_cast<std::ptrdiff_t>(y) * s->pitch);
    Uint32 all = 0xFFFFFFFFu, differs = 0;
    for (int x = 0; x < s->w; ++x) {
      all &= row[x];
      differs |= row[x] ^ first;
    }
    opaque = (all >> 24) == 255;
    solid = solid && differs == 0;
  }
  SDL_UnlockSurface(s);
  look.opaque = opaque;
  look.solid = opaque && solid;
  look.first = first;
  return look;
}

std::optional<std::vector<ShownBlock>> shown_blocks(SDL_Surface* s) {
  constexpr std::int64_t min_pixels = 256 * 256;
  if (!s || s->format->format != SDL_PIXELFORMAT_ARGB8888 ||
      static_cast<std::int64_t>(s->w) * s->h < min_pixels)
    return std::nullopt;
  std::vector<ShownBlock> shown;
  int blocks = 0;
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
  for (int y = 0; y < s->h; y += block_side)
    for (int x = 0; x < s->w; x += block_side) {
      ++blocks;
      const int bw = std::min(block_side, s->w - x), bh = std::min(block_side, s->h - y);
      if (!shows_any(s, x, y, bw, bh)) continue;
      SDL_Surface* block = SDL_CreateRGBSurfaceWithFormat(0, bw, bh, 32, SDL_PIXELFORMAT_ARGB8888);
      SDL_Rect from{x, y, bw, bh};
      if (!block || SDL_BlitSurface(s, &from, block, nullptr) != 0) {
        SDL_FreeSurface(block);
        free_blocks(shown);
        SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
        return std::nullopt;
      }
      shown.push_back(ShownBlock{x, y, block});
    }
  SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
  if (4 * static_cast<int>(shown.size()) > 3 * blocks) {
    free_blocks(shown);
    return std::nullopt;
  }
  return shown;
}

SDL_Surface* join_blocks(const std::vector<ShownBlock>& blocks, int w, int h) {
  SDL_Surface* whole = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!whole) return nullptr;
  for (const ShownBlock& b : blocks) {
    SDL_Rect at{b.x, b.y, b.pixels->w, b.pixels->h};
    // As they are, whatever an earlier copy of them modulated.
    SDL_SetSurfaceColorMod(b.pixels, 255, 255, 255);
    SDL_SetSurfaceAlphaMod(b.pixels, 255);
    SDL_SetSurfaceBlendMode(b.pixels, SDL_BLENDMODE_NONE);
    SDL_BlitSurface(b.pixels, nullptr, whole, &at);
  }
  return whole;
}

void free_blocks(std::vector<ShownBlock>& blocks) {
  for (ShownBlock& b : blocks) SDL_FreeSurface(b.pixels);
  blocks.clear();
}

ArtRasters::ArtRasters(std::string art_dir, LogSink log)
    : art_dir_(std::move(art_dir)), log_(std::move(log)), largest_side_(max_texture_side) {}

ArtRasters::~ArtRasters() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::thread& t : workers_) t.join();
  for (auto& [key, job] : jobs_) {
    SDL_FreeSurface(job->result);
    free_blocks(job->blocks);
  }
}

void ArtRasters::fail(const std::string& file, const std::string& why) {
  if (std::find(failed_.begin(), failed_.end(), file) != failed_.end()) return;
  failed_.push_back(file);
  if (log_) log_("art: " + why);
}

const std::string* ArtRasters::bytes_of(const std::string& file) {
  if (auto it = files_.find(file); it != files_.end()) return &it->second;
  std::ifstream f(art_dir_ + "/" + file, std::ios::binary);
  if (!f) {
    fail(file, "cannot read " + art_dir_ + "/" + file);
    return nullptr;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  return &(files_[file] = ss.str());
}

const std::string* ArtRasters::frame_file(const SpriteInfo& info, int frame) const {
  if (info.frames.empty()) return nullptr;
  return &info.frames[static_cast<std::size_t>(
      std::clamp(frame, 0, static_cast<int>(info.frames.size()) - 1))];
}

ArtRasters::Job* ArtRasters::want(const std::string& file, const SpriteInfo& info, int w, int h) {
  const std::string* bytes = bytes_of(file);
  if (!bytes) return nullptr;
  std::unique_ptr<Job>& job = jobs_[Key{file, w, h}];
  if (!job) {
    job = std::make_unique<Job>();
    job->bytes = bytes;
    job->info = info;
    job->w = w;
    job->h = h;
    order_.push_back(job.get());
  } else if (job->state == Job::State::done && !job->result && job->blocks.empty() &&
             job->uses <= 0) {
    // Taken (or given up) before: rastered again.
    job->state = Job::State::queued;
    job->error.clear();
    order_.push_back(job.get());
  }
  ++job->uses;
  return job.get();
}

void ArtRasters::prepare(const SpriteTable& sprites) {
  if (sprites_) return;
  sprites_ = &sprites;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (std::size_t i = 0; i < sprites.size(); ++i) {
      const SpriteInfo* info = sprites.get(static_cast<SpriteId>(i));
      // Smooth art (raster=) is cheap to raster when asked, and is mostly drawn stretched.
      if (!info || info->picture || info->raster_share < 1) continue;
      const int w = std::max(1, static_cast<int>(std::lround(info->width)));
      const int h = std::max(1, static_cast<int>(std::lround(info->height)));
      if (w > max_texture_side || h > max_texture_side) continue;
      for (const std::string& file : info->frames) want(file, *info, w, h);
    }
    const auto from = order_.begin() + static_cast<std::ptrdiff_t>(next_);
    std::stable_sort(from, order_.end(),
                     [](const Job* a, const Job* b) { return a->w * a->h > b->w * b->h; });
    // Art first drawn after the first screens waits for release_idle(), in the same order.
    if (!released_) {
      const auto later = std::stable_partition(from, order_.end(),
                                               [](const Job* j) { return !j->info.ahead_idle; });
      held_.assign(later, order_.end());
      order_.erase(later, order_.end());
    }
  }
  start_workers();
}

void ArtRasters::release_idle() {
  if (released_) return;
  released_ = true;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A held raster a frame made meanwhile (take) is done: the workers pass over it.
    order_.insert(order_.end(), held_.begin(), held_.end());
    held_.clear();
  }
  work_.notify_all();
}

void ArtRasters::prepare_surface(int w, int h) {
  if (!sprites_ || w <= 0 || h <= 0 || w > largest_side_ || h > largest_side_) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The art of an earlier surface's size is no longer wanted: not rastered if not begun,
    // and let go of if not taken.
    for (auto& [key, job] : jobs_) {
      if (!job->info.ahead_surface || (job->w == w && job->h == h) || job->uses <= 0) continue;
      job->uses = 0;
      if (job->state == Job::State::queued) job->state = Job::State::done;
      SDL_FreeSurface(job->result);
      job->result = nullptr;
      free_blocks(job->blocks);
    }
    const std::size_t before = order_.size();
    for (std::size_t i = 0; i < sprites_->size(); ++i) {
      const SpriteInfo* info = sprites_->get(static_cast<SpriteId>(i));
      if (!info || info->picture || !info->ahead_surface) continue;
      for (const std::string& file : info->frames) {
        const auto it = jobs_.find(Key{file, w, h});
        // Queued already for this size (a second renderer on a surface of the same size).
        if (it != jobs_.end() && it->second->uses > 0) continue;
        want(file, *info, w, h);
      }
    }
    // Taken before anything queued earlier.
    std::rotate(order_.begin() + static_cast<std::ptrdiff_t>(next_),
                order_.begin() + static_cast<std::ptrdiff_t>(before), order_.end());
  }
  work_.notify_all();
}

void ArtRasters::start_workers() {
  if (!host_threads || !workers_.empty()) return;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned n = std::clamp(cores - 1, 1u, max_workers);
  for (unsigned i = 0; i < n; ++i) workers_.emplace_back([this] { work(); });
}

void ArtRasters::run(Job& job) {
  std::string error;
  PixelLook look;
  std::optional<std::vector<ShownBlock>> blocks;
  SDL_Surface* s = nullptr;
  // Mostly clear art is rastered only where it shows, as the parts that do; a mostly clear
  // picture rastered whole is cut into its shown blocks here, off the frame loop. Blocks are
  // handed over where the renderer takes them and the raster goes to one frame only (a labelled
  // frame is drawn on whole).
  const bool cut = blocks_ && !job.info.labels;
  if (cut && job.info.sparse && job.info.raster_share >= 1) {
    blocks = raster_shown(*job.bytes, job.w, job.h);
    // Parts show only where the picture is not clear: it is neither opaque nor one colour.
    if (blocks) look = PixelLook{};
  }
  if (!blocks) {
    s = raster_frame(*job.bytes, job.info, job.w, job.h, error, &look);
    if (s && cut && !look.opaque) blocks = shown_blocks(s);
  }
  std::lock_guard<std::mutex> lock(mutex_);
  job.state = Job::State::done;
  job.look = look;
  if (job.uses <= 0) {
    SDL_FreeSurface(s);  // given up while it was being made
    if (blocks) free_blocks(*blocks);
  } else if (blocks && job.uses == 1) {
    SDL_FreeSurface(s);
    job.blocks = std::move(*blocks);
  } else {
    // Several frames take copies of one whole picture.
    if (blocks && !s) {
      s = join_blocks(*blocks, job.w, job.h);
      if (!s) error = "no memory for the picture";
    }
    if (blocks) free_blocks(*blocks);
    job.result = s;
  }
  job.error = std::move(error);
}

void ArtRasters::work() {
  for (;;) {
    Job* job = nullptr;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      for (;;) {
        while (next_ < order_.size() && order_[next_]->state != Job::State::queued) ++next_;
        if (stopping_) return;
        if (next_ < order_.size()) break;
        // Out of work: the rasteriser's freed working memory goes back to the system (the
        // allocator keeps a worker's freed memory in an arena of its own otherwise).
        if (busy_ == 0 && !trimmed_) {
          trimmed_ = true;
          give_back_free_memory();
        }
        work_.wait(lock);
      }
      job = order_[next_++];
      job->state = Job::State::running;
      ++busy_;
      trimmed_ = false;
    }
    run(*job);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --busy_;
    }
    done_.notify_all();
  }
}

bool ArtRasters::ready(const SpriteInfo& info, int frame, int w, int h) {
  const std::string* file = frame_file(info, frame);
  if (!file) return false;
  const auto it = jobs_.find(Key{*file, w, h});
  if (it == jobs_.end()) return false;
  std::lock_guard<std::mutex> lock(mutex_);
  const Job& job = *it->second;
  if (job.state != Job::State::done) return false;
  // A shared raster stays ready once its frames have been taken.
  return (job.uses > 0 && !job.blocks.empty()) || (job.result && (job.uses > 0 || info.labels));
}

bool ArtRasters::make_one() {
  Job* job = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    while (next_ < order_.size() && order_[next_]->state != Job::State::queued) ++next_;
    if (next_ >= order_.size()) return false;
    job = order_[next_++];
    job->state = Job::State::running;
  }
  run(*job);
  return true;
}

void ArtRasters::make_within(double seconds) {
  const Uint64 start = SDL_GetPerformanceCounter();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  while (static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency < seconds &&
         make_one()) {
  }
}

void ArtRasters::wait_all() {
  release_idle();
  wait_queued();
}

void ArtRasters::wait_queued() {
  if (workers_.empty())
    while (make_one()) {
    }
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] {
    return std::all_of(order_.begin(), order_.end(),
                       [](const Job* j) { return j->state == Job::State::done; });
  });
}

Raster ArtRasters::take(const SpriteInfo& info, int frame, int w, int h) {
  Raster r;
  r.w = w;
  r.h = h;
  const std::string* file = frame_file(info, frame);
  if (!file) return r;
  auto it = jobs_.find(Key{*file, w, h});
  // A raster frames share keeps its pixels for frames taken again (by a renderer made anew for
  // a new surface size) when all its frames have been taken.
  const bool shared = info.labels.has_value();
  if (it == jobs_.end() || (it->second->uses <= 0 && !(shared && it->second->result))) {
    const std::string* bytes = bytes_of(*file);
    if (!bytes) return r;
    std::string error;
    r.surface = raster_frame(*bytes, info, w, h, error, &r.look);
    if (!r.surface) fail(*file, "cannot rasterise " + *file + ": " + error);
    return r;
  }
  Job& job = *it->second;
  std::unique_lock<std::mutex> lock(mutex_);
  if (job.state == Job::State::queued) {
    // Not begun: made here rather than waited for.
    job.state = Job::State::running;
    lock.unlock();
    run(job);
    lock.lock();
  } else {
    done_.wait(lock, [&] { return job.state == Job::State::done; });
    ++taken_ahead_;
  }
  if (!job.result && job.blocks.empty()) {
    const std::string why = job.error;
    lock.unlock();
    fail(*file, "cannot rasterise " + *file + ": " + why);
    return r;
  }
  r.look = job.look;
  if (!job.blocks.empty()) {
    r.blocks = std::move(job.blocks);
    job.blocks.clear();
    job.uses = 0;
    return r;
  }
  // The last frame to use it takes the raster itself (but for a shared one); earlier ones a copy.
  job.uses = std::max(job.uses - 1, 0);
  r.surface = job.uses > 0 || shared ? SDL_DuplicateSurface(job.result) : job.result;
  if (job.uses <= 0 && !shared) job.result = nullptr;
  return r;
}

}  // namespace heartfill::sdl
