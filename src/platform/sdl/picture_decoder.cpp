#include "platform/sdl/picture_decoder.hpp"

#include <SDL.h>

#include <algorithm>
#include <limits>

#include "platform/sdl/host_threads.hpp"

namespace heartfill::sdl {

namespace {

// Without threads, take() reads bands of this many rows until this much of its call has passed
// (a band at least): a large picture's decoding goes over frames, a small part of each. A
// scripted browser run calls it twice a frame (the step's readiness, then the delivery).
constexpr int rows_a_look = 16;
constexpr double decode_within_seconds = 0.0015;

// A finished reader's picture as the host takes it, scaled down where it is over the largest
// side.
PictureDecoder::Done picture_of(SpriteId into, PngDecoder& reader) {
  PictureDecoder::Done d;
  d.into = into;
  d.warning = reader.warning();
  if (reader.failure()) {
    d.error = *reader.failure();
    return d;
  }
  SDL_Surface* argb = reader.take_surface();
  if (!argb) {
    d.error = "the PNG cannot be decoded";
    return d;
  }
  d.width = argb->w;
  d.height = argb->h;
  const int side = std::max(argb->w, argb->h);
  if (side <= PictureDecoder::max_surface_side) {
    d.surface = argb;
    return d;
  }
  const double k = static_cast<double>(PictureDecoder::max_surface_side) / side;
  const int w = std::max(1, static_cast<int>(argb->w * k));
  const int h = std::max(1, static_cast<int>(argb->h * k));
  d.surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!d.surface || SDL_SoftStretchLinear(argb, nullptr, d.surface, nullptr) != 0) {
    if (d.surface) SDL_FreeSurface(d.surface);
    d.surface = nullptr;
    d.error = "the picture cannot be scaled";
  }
  SDL_FreeSurface(argb);
  return d;
}

}  // namespace

PictureDecoder::Done decode_png(SpriteId into, const std::string& png) {
  PngDecoder reader(png);
  reader.decode(std::numeric_limits<int>::max());
  return picture_of(into, reader);
}

PictureDecoder::~PictureDecoder() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    jobs_.clear();
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  for (Done& d : done_)
    if (d.surface) SDL_FreeSurface(d.surface);
}

void PictureDecoder::submit(int ticket, SpriteId into, std::string png) {
  if constexpr (!host_threads) {
    jobs_.push_back({ticket, into, std::move(png), nullptr});
    return;
  }
  if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back({ticket, into, std::move(png), nullptr});
  }
  wake_.notify_one();
}

std::vector<PictureDecoder::Done> PictureDecoder::take() {
  std::vector<Done> out;
  std::lock_guard<std::mutex> lock(mutex_);
  if constexpr (!host_threads) {
    // No worker: bands of rows on the frame loop, within the call's share.
    const Uint64 start = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    for (bool first = true;
         !jobs_.empty() &&
         (first || static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency <
                       decode_within_seconds);
         first = false) {
      Job& job = jobs_.front();
      if (!job.reader) job.reader = std::make_unique<PngDecoder>(job.png);
      if (!job.reader->decode(rows_a_look)) continue;
      Done d = picture_of(job.into, *job.reader);
      d.ticket = job.ticket;
      done_.push_back(std::move(d));
      jobs_.pop_front();
    }
  }
  out.swap(done_);
  return out;
}

std::size_t PictureDecoder::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_.size() + busy_ + done_.size();
}

void PictureDecoder::run() {
  // SDL keeps per-thread data (its error text) for threads it did not start; it goes when the
  // worker ends.
  struct ThreadData {
    ~ThreadData() { SDL_TLSCleanup(); }
  } thread_data;
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (stopping_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    ++busy_;
    lock.unlock();
    Done d = decode_png(job.into, job.png);
    d.ticket = job.ticket;
    lock.lock();
    --busy_;
    if (stopping_) {
      if (d.surface) SDL_FreeSurface(d.surface);
      return;
    }
    done_.push_back(std::move(d));
  }
}

}  // namespace heartfill::sdl
