#include "platform/sdl/picture_decoder.hpp"

#include <SDL.h>
#include <png.h>

#include <algorithm>

#include "platform/sdl/host_threads.hpp"

namespace heartfill::sdl {

PictureDecoder::Done decode_png(SpriteId into, const std::string& png) {
  PictureDecoder::Done d;
  d.into = into;
  // libpng's reader alone: outside data never reaches a format-guessing loader. Its simplified
  // interface keeps its warnings and errors in `image.message` and writes none to standard
  // error; the host logs them.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    d.error = std::string("the PNG cannot be decoded: ") + image.message;
    return d;
  }
  // ARGB8888 as its bytes lie in memory: blue, green, red, alpha on a little-endian machine.
  image.format = SDL_BYTEORDER == SDL_LIL_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
  SDL_Surface* argb =
      SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width),
                                     static_cast<int>(image.height), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!argb) {
    png_image_free(&image);
    d.error = "no memory for the picture";
    return d;
  }
  if (!png_image_finish_read(&image, nullptr, argb->pixels, argb->pitch, nullptr)) {
    SDL_FreeSurface(argb);
    d.error = std::string("the PNG cannot be decoded: ") + image.message;
    return d;
  }
  if (image.warning_or_error & PNG_IMAGE_WARNING) d.warning = image.message;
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
    jobs_.push_back({ticket, into, std::move(png)});
    return;
  }
  if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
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
