#include "platform/sdl/turned_art.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <system_error>

#include "platform/sdl/host_threads.hpp"

namespace heartfill::sdl {

namespace {

// One texture per degree (a degree moves the edge of a 110-pixel button by about one pixel),
// at most this many kept, the least recently used going first.
constexpr double turn_steps_per_degree = 1;
constexpr int turn_steps = static_cast<int>(360 * turn_steps_per_degree);
constexpr std::size_t max_turned = 160;

// Draws `src` turned into `dst` (both ARGB8888): the source point (scx, scy) lands on
// (dcx, dcy), and a destination offset (dx, dy) from there samples the source at
// (dx cs + dy sn, -dx sn + dy cs) from (scx, scy), bilinearly on alpha-weighted colours so that
// the clear pixels around the art do not darken its edge.
void turn_pixels(const SDL_Surface* src, SDL_Surface* dst, double cs, double sn, double scx,
                 double scy, double dcx, double dcy) {
  // Surfaces of ours, never run-length coded, so neither needs locking: the source may be
  // read by a worker and the frame loop at once.
  // Held apart from the surfaces, so that the stores to the turned pixels do not make the
  // compiler read them again for every pixel.
  const auto* pixels = static_cast<const Uint8*>(src->pixels);
  const int sw = src->w, sh = src->h, pitch = src->pitch;
  auto at = [&](int x, int y) -> Uint32 {
    if (x < 0 || y < 0 || x >= sw || y >= sh) return 0;
    return reinterpret_cast<const Uint32*>(pixels + static_cast<std::ptrdiff_t>(y) * pitch)[x];
  };
  auto* out = static_cast<Uint8*>(dst->pixels);
  const int dw = dst->w, dh = dst->h, out_pitch = dst->pitch;
  for (int y = 0; y < dh; ++y) {
    Uint32* row = reinterpret_cast<Uint32*>(out + static_cast<std::ptrdiff_t>(y) * out_pitch);
    // The source point of the row's first pixel; each pixel right moves it by (cs, -sn).
    const double dy = y + 0.5 - dcy, dx0 = 0.5 - dcx;
    double sx = scx + dx0 * cs + dy * sn - 0.5, sy = scy - dx0 * sn + dy * cs - 0.5;
    for (int x = 0; x < dw; ++x, sx += cs, sy -= sn) {
      const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
      if (x0 < -1 || y0 < -1 || x0 >= sw || y0 >= sh) {
        row[x] = 0;
        continue;
      }
      // Weights in 1/256ths; colours weighted by alpha.
      const int fx = static_cast<int>((sx - x0) * 256), fy = static_cast<int>((sy - y0) * 256);
      const Uint32 p[4] = {at(x0, y0), at(x0 + 1, y0), at(x0, y0 + 1), at(x0 + 1, y0 + 1)};
      const int wt[4] = {(256 - fx) * (256 - fy), fx * (256 - fy), (256 - fx) * fy, fx * fy};
      // Most of a turned sprite samples four clear pixels or four opaque ones. Four clear: no
      // alpha, so clear as below. Four opaque: the weights sum to 65536, so alpha is 255 and
      // each colour's (sum c w 255 + 255 * 32768) / (255 * 65536) below is
      // (sum c w + 32768) >> 16, the same number without a division.
      if (((p[0] | p[1] | p[2] | p[3]) >> 24) == 0) {
        row[x] = 0;
        continue;
      }
      if (((p[0] & p[1] & p[2] & p[3]) >> 24) == 255) {
        auto channel = [&](int shift) {
          std::uint32_t sum = 32768;
          for (int k = 0; k < 4; ++k)
            sum += ((p[k] >> shift) & 255) * static_cast<std::uint32_t>(wt[k]);
          return (sum >> 16) << shift;
        };
        row[x] = 0xFF000000u | channel(16) | channel(8) | channel(0);
        continue;
      }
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

// The turned picture of `source` (an upright frame w x h) by `step` degrees about `centre`, cut
// to what shows: a pure function of its inputs, made on the frame loop or on a worker.
TurnedArt::Made TurnedArt::make(const SDL_Surface* source, int w, int h, int step,
                                SDL_FPoint centre) {
  // The bounding box of the turned frame, with a pixel to spare on every side.
  const double a = -step / turn_steps_per_degree * std::numbers::pi / 180.0;  // SDL: clockwise
  const double cs = std::cos(a), sn = std::sin(a);
  double minx = 0, miny = 0, maxx = 0, maxy = 0;
  const double corners[4][2] = {{0, 0}, {1.0 * w, 0}, {0, 1.0 * h}, {1.0 * w, 1.0 * h}};
  for (int k = 0; k < 4; ++k) {
    const double dx = corners[k][0] - centre.x, dy = corners[k][1] - centre.y;
    const double rx = dx * cs - dy * sn, ry = dx * sn + dy * cs;
    minx = k == 0 ? rx : std::min(minx, rx);
    maxx = k == 0 ? rx : std::max(maxx, rx);
    miny = k == 0 ? ry : std::min(miny, ry);
    maxy = k == 0 ? ry : std::max(maxy, ry);
  }
  Made made;
  made.cx = static_cast<float>(std::ceil(-minx) + 1);
  made.cy = static_cast<float>(std::ceil(-miny) + 1);
  const int tw = static_cast<int>(std::ceil(-minx) + std::ceil(maxx)) + 2;
  const int th = static_cast<int>(std::ceil(-miny) + std::ceil(maxy)) + 2;
  SDL_Surface* out =
      source ? SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_ARGB8888) : nullptr;
  if (!out) return made;
  turn_pixels(source, out, cs, sn, centre.x, centre.y, made.cx, made.cy);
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
      made.cx -= static_cast<float>(shown.x);
      made.cy -= static_cast<float>(shown.y);
    } else {
      SDL_FreeSurface(cut);
    }
  }
  made.pixels = out;
  return made;
}

TurnedArt::TurnedArt(TexMaker& maker, const std::uint64_t& frame, std::uint64_t& made,
                     std::uint64_t& ahead)
    : maker_(maker), frame_(frame), made_(made), ahead_made_(ahead) {
  if constexpr (host_threads) {
    try {
      worker_ = std::thread([this] { work(); });
    } catch (const std::system_error&) {
      // No thread to be had: each step is made when it is drawn.
    }
  }
}

TurnedArt::~TurnedArt() {
  drop_ahead();
  if (worker_.joinable()) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    worker_.join();
  }
  for (auto& [k, t] : turned_) release(t);
  for (auto& [k, s] : upright_) SDL_FreeSurface(s);
}

void TurnedArt::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || job_.has_value(); });
    if (stopping_) return;
    const Job job = *job_;
    job_.reset();
    lock.unlock();
    const Made made = make(job.source, job.w, job.h, job.step, job.centre);
    lock.lock();
    done_ = made;
    wake_.notify_all();
  }
}

TurnedArt::Made TurnedArt::take_ahead() {
  std::unique_lock<std::mutex> lock(mutex_);
  wake_.wait(lock, [this] { return done_.has_value(); });
  const Made made = *done_;
  done_.reset();
  ahead_given_ = false;
  return made;
}

void TurnedArt::drop_ahead() {
  if (ahead_given_) SDL_FreeSurface(take_ahead().pixels);
}

int TurnedArt::step_of(double angle) {
  int step = static_cast<int>(std::lround(std::fmod(angle, 360.0) * turn_steps_per_degree));
  return (step % turn_steps + turn_steps) % turn_steps;
}

const SDL_Surface* TurnedArt::source(std::uint64_t key, const Tex& upright, const RasterOf& raster,
                                     bool own) {
  // The upright frame's own pixels where it keeps them (unless the pixels must be this
  // object's, to outlive the frame); otherwise a copy or a raster kept for the purpose.
  if (upright.pixels && !own) return upright.pixels;
  SDL_Surface*& kept = upright_[key];
  if (!kept && upright.pixels) {
    kept = SDL_DuplicateSurface(upright.pixels);
  } else if (!kept) {
    Raster r = raster();
    kept = r.surface ? r.surface : join_blocks(r.blocks, r.w, r.h);
    if (!r.surface) free_blocks(r.blocks);
  }
  return kept;
}

Tex* TurnedArt::turned(std::uint64_t key, const Tex& upright, double angle, SDL_FPoint& centre,
                       const RasterOf& raster) {
  const int step = step_of(angle);
  const SDL_FPoint upright_centre = centre;
  Tex* found = nullptr;
  if (auto it = turned_.find({key, step}); it != turned_.end()) {
    it->second.last_used = frame_;
    centre = SDL_FPoint{it->second.cx, it->second.cy};
    found = it->second.ok() ? &it->second : nullptr;
  } else {
    // Made ahead for this step, or made now: the same pixels either way.
    Made made;
    if (ahead_given_ && ahead_key_ == key && ahead_step_ == step) {
      made = take_ahead();
      ++ahead_made_;
    } else {
      made = make(source(key, upright, raster, false), upright.w, upright.h, step, centre);
    }
    Tex t;
    if (made.pixels) {
      t = maker_.adopt(made.pixels);
      ++made_;
      t.cx = made.cx;
      t.cy = made.cy;
    }
    t.last_used = frame_;
    Tex& stored = turned_[{key, step}] = t;
    centre = SDL_FPoint{stored.cx, stored.cy};
    found = stored.ok() ? &stored : nullptr;
  }
  make_next_ahead(key, upright, raster, step, upright_centre);
  return found;
}

void TurnedArt::make_next_ahead(std::uint64_t key, const Tex& upright, const RasterOf& raster,
                                int step, SDL_FPoint centre) {
  auto last = last_step_.find(key);
  // Which way it turns: one step on from the step before, either way round. A turn that went
  // further (a spin) is not followed: its next step is not the one after this.
  const int diff =
      last == last_step_.end() ? 0 : ((step - last->second) % turn_steps + turn_steps) % turn_steps;
  last_step_[key] = step;
  if ((diff != 1 && diff != turn_steps - 1) || !worker_.joinable()) return;
  const int next = diff == 1 ? (step + 1) % turn_steps : (step + turn_steps - 1) % turn_steps;
  if (turned_.count({key, next})) return;
  if (ahead_given_) {
    if (ahead_key_ == key && ahead_step_ == next) return;
    // One under way at a time, never waited for here: one the turn did not reach is let go
    // once it is done; while it is not, nothing more is begun.
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (!done_) return;
    }
    drop_ahead();
  }
  const SDL_Surface* from = source(key, upright, raster, true);
  if (!from) return;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    job_ = Job{from, upright.w, upright.h, next, centre};
  }
  wake_.notify_all();
  ahead_given_ = true;
  ahead_key_ = key;
  ahead_step_ = next;
}

void TurnedArt::trim() {
  while (turned_.size() > max_turned) {
    auto oldest = turned_.begin();
    for (auto it = turned_.begin(); it != turned_.end(); ++it)
      if (it->second.last_used < oldest->second.last_used) oldest = it;
    release(oldest->second);
    turned_.erase(oldest);
  }
  auto used = [&](std::uint64_t key) {
    return (ahead_given_ && ahead_key_ == key) ||
           std::any_of(turned_.begin(), turned_.end(),
                       [&](const auto& e) { return e.first.first == key; });
  };
  for (auto it = upright_.begin(); it != upright_.end();) {
    if (!used(it->first)) {
      SDL_FreeSurface(it->second);
      it = upright_.erase(it);
    } else {
      ++it;
    }
  }
  std::erase_if(last_step_, [&](const auto& e) { return !used(e.first); });
}

}  // namespace heartfill::sdl
