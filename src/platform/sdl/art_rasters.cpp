#include "platform/sdl/art_rasters.hpp"

#include <SDL_image.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace heartfill::sdl {

namespace {

constexpr int max_texture_side = 4096;
// Two workers raster the art of a screen within the start-up room's few steps; more would
// only hold more memory.
constexpr unsigned max_workers = 2;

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

void trim_memory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace

SDL_Surface* raster_frame(const std::string& bytes, const SpriteInfo& info, int w, int h,
                          std::string& error) {
  // Smooth art is rastered smaller and stretched up.
  const double share = std::clamp(info.raster_share, 0.01, 1.0);
  const int tw = std::max(1, static_cast<int>(std::ceil(w * share)));
  const int th = std::max(1, static_cast<int>(std::ceil(h * share)));
  // The rasteriser keeps the picture's proportions (the manifest's): a frame stretched unevenly
  // is rastered once at the smallest size that covers it and stretched down on one axis.
  int rw = tw, rh = th;
  if (info.width > 0 && info.height > 0) {
    const double k = std::max(tw / info.width, th / info.height);
    rw = std::max(tw, static_cast<int>(std::ceil(info.width * k - 1e-6)));
    rh = std::max(th, static_cast<int>(std::ceil(info.height * k - 1e-6)));
    if (rw > 2 * max_texture_side || rh > 2 * max_texture_side) rw = tw, rh = th;
  }
  SDL_Surface* raw = rasterise(bytes, rw, rh);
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
  if (!s) {
    error = "cannot stretch the raster";
    return nullptr;
  }
  close_opaque_edges(s);
  return s;
}

ArtRasters::ArtRasters(std::string art_dir, LogSink log)
    : art_dir_(std::move(art_dir)), log_(std::move(log)) {}

ArtRasters::~ArtRasters() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  for (std::thread& t : workers_) t.join();
  for (auto& [key, job] : jobs_) SDL_FreeSurface(job->result);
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

void ArtRasters::prepare(const SpriteTable& sprites) {
  if (!workers_.empty()) return;
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    const SpriteInfo* info = sprites.get(static_cast<SpriteId>(i));
    // Smooth art (raster=) is cheap to raster when asked, and is mostly drawn stretched.
    if (!info || info->picture || info->raster_share < 1) continue;
    const int w = std::max(1, static_cast<int>(std::lround(info->width)));
    const int h = std::max(1, static_cast<int>(std::lround(info->height)));
    if (w > max_texture_side || h > max_texture_side) continue;
    for (std::size_t f = 0; f < info->frames.size(); ++f) {
      const std::string& file = info->frames[f];
      const std::string* bytes = bytes_of(file);
      if (!bytes) continue;
      std::unique_ptr<Job>& job = jobs_[Key{file, w, h}];
      if (!job) {
        job = std::make_unique<Job>();
        job->bytes = bytes;
        job->info = *info;
        job->w = w;
        job->h = h;
        order_.push_back(job.get());
      }
      ++job->uses;
    }
  }
  std::stable_sort(order_.begin(), order_.end(),
                   [](const Job* a, const Job* b) { return a->w * a->h > b->w * b->h; });
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const unsigned n = std::clamp(cores - 1, 1u, max_workers);
  running_ = order_.empty() ? 0 : n;
  for (unsigned i = 0; i < running_; ++i) workers_.emplace_back([this] { work(); });
}

void ArtRasters::work() {
  for (;;) {
    Job* job = nullptr;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      while (next_ < order_.size() && order_[next_]->state != Job::State::queued) ++next_;
      if (stopping_ || next_ >= order_.size()) {
        // The last worker out gives the rasteriser's freed working memory back to the system
        // (the allocator keeps a worker's freed memory in an arena of its own otherwise).
        if (--running_ == 0 && !stopping_) trim_memory();
        return;
      }
      job = order_[next_++];
      job->state = Job::State::running;
    }
    std::string error;
    SDL_Surface* s = raster_frame(*job->bytes, job->info, job->w, job->h, error);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job->result = s;
      job->error = std::move(error);
      job->state = Job::State::done;
    }
    done_.notify_all();
  }
}

void ArtRasters::wait_all() {
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [&] {
    return std::all_of(order_.begin(), order_.end(),
                       [](const Job* j) { return j->state == Job::State::done; });
  });
}

SDL_Surface* ArtRasters::take(const SpriteInfo& info, int frame, int w, int h) {
  const std::string* file = frame_file(info, frame);
  if (!file) return nullptr;
  auto it = jobs_.find(Key{*file, w, h});
  if (it == jobs_.end() || it->second->uses <= 0) {
    const std::string* bytes = bytes_of(*file);
    if (!bytes) return nullptr;
    std::string error;
    SDL_Surface* s = raster_frame(*bytes, info, w, h, error);
    if (!s) fail(*file, "cannot rasterise " + *file + ": " + error);
    return s;
  }
  Job& job = *it->second;
  std::unique_lock<std::mutex> lock(mutex_);
  if (job.state == Job::State::queued) {
    // Not begun: made here rather than waited for.
    job.state = Job::State::running;
    lock.unlock();
    std::string error;
    SDL_Surface* s = raster_frame(*job.bytes, job.info, w, h, error);
    lock.lock();
    job.result = s;
    job.error = std::move(error);
    job.state = Job::State::done;
  } else {
    done_.wait(lock, [&] { return job.state == Job::State::done; });
    ++taken_ahead_;
  }
  if (!job.result) {
    const std::string why = job.error;
    lock.unlock();
    fail(*file, "cannot rasterise " + *file + ": " + why);
    return nullptr;
  }
  // The last frame to use it takes the raster itself; earlier ones a copy.
  SDL_Surface* s = --job.uses > 0 ? SDL_DuplicateSurface(job.result) : job.result;
  if (job.uses <= 0) job.result = nullptr;
  return s;
}

}  // namespace heartfill::sdl
