#include "platform/sdl/picture_decoder.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>

#include "platform/sdl/host_threads.hpp"

namespace heartfill::sdl {

PictureDecoder::Done decode_png(SpriteId into, const std::string& png) {
  PictureDecoder::Done d;
  d.into = into;
  SDL_RWops* rw = SDL_RWFromConstMem(png.data(), static_cast<int>(png.size()));
  if (!rw) {
    d.error = "cannot read the reply";
    return d;
  }
  // The PNG loader alone: outside data never reaches the format-guessing loader.
  SDL_Surface* s = IMG_LoadPNG_RW(rw);
  SDL_RWclose(rw);
  if (!s) {
    d.error = std::string("the PNG cannot be decoded: ") + IMG_GetError();
    return d;
  }
  d.width = s->w;
  d.height = s->h;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  if (!argb) {
    d.error = "the picture cannot be converted";
    return d;
  }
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
    if (!loader_ready_) IMG_Init(IMG_INIT_PNG);
    loader_ready_ = true;
    jobs_.push_back({ticket, into, std::move(png)});
    return;
  }
  if (!worker_.joinable()) {
    // The PNG loader is set up here, on the frame loop, before any worker uses it.
    IMG_Init(IMG_INIT_PNG);
    worker_ = std::thread([this] { run(); });
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.push_back({ticket, into, std::move(png)});
  }
  wake_.notify_one();
}

std::vector<PictureDecoder::Done> PictureDecoder::take() {
  std::vector<Done> out;
  std::lock_guard<std::mutex> lock(mutex_);
  if (!host_threads && !jobs_.empty()) {
    // No worker: one picture a call, on the frame loop.
    Done d = decode_png(jobs_.front().into, jobs_.front().png);
    d.ticket = jobs_.front().ticket;
    done_.push_back(std::move(d));
    jobs_.pop_front();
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
