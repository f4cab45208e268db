// Decodes downloaded PNG pictures on a worker thread of its own, so that no frame waits while a
// large picture inflates (without threads, on the frame loop a band of rows at a time:
// png_decoder.hpp). Internal to the SDL host, which checks the bytes (signature and size
// from the header) before it hands them over and takes the finished surfaces on its frame loop.
//
// Contract: submit() and take() are called from the frame loop only and never wait for a
// decode (without threads, host_threads.hpp, take() reads the queued pictures' rows itself for
// a few milliseconds a call, a picture's rows over as many calls as they take); the worker
// touches nothing but its job's bytes and the surface it makes. Surfaces that take() returns belong
// to the caller; those never taken are freed with the decoder.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/element.hpp"
#include "platform/sdl/png_decoder.hpp"

struct SDL_Surface;

namespace heartfill::sdl {

class PictureDecoder {
 public:
  struct Done {
    int ticket = 0;  // the caller's, given with the job
    SpriteId into = no_sprite;
    SDL_Surface* surface = nullptr;  // ARGB8888; nullptr when the bytes did not decode
    int width = 0, height = 0;       // the picture's own size, which the surface may be below
    std::string error;               // why not, for the log
    std::string warning;             // what the PNG reader warned of, for the log
  };

  // A picture larger than this on a side is scaled down (proportions kept) on the worker: a
  // phone shows the advert at most some 1100 x 1950 pixels, and the frame loop, which copies
  // the surface into its texture, then copies a seventh of a 4096 x 4096 picture's pixels. Its
  // size stays the picture's own.
  static constexpr int max_surface_side = 1536;

  PictureDecoder() = default;
  ~PictureDecoder();
  PictureDecoder(const PictureDecoder&) = delete;
  PictureDecoder& operator=(const PictureDecoder&) = delete;

  // Queues the PNG bytes of the picture `into`; its Done carries `ticket`. The worker starts
  // with the first job.
  void submit(int ticket, SpriteId into, std::string png);
  // The jobs finished since the last call, in the order they finished.
  std::vector<Done> take();
  // Jobs queued or being decoded, and finished ones not taken yet.
  std::size_t pending() const;

 private:
  struct Job {
    int ticket = 0;
    SpriteId into = no_sprite;
    std::string png;
    std::unique_ptr<PngDecoder> reader;  // without threads, once begun (reads `png` in place)
  };
  void run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> jobs_;
  std::vector<Done> done_;
  std::size_t busy_ = 0;  // jobs taken by the worker and not finished
  bool stopping_ = false;
  std::thread worker_;
};

// One job as the worker does it, at once: libpng's reader alone (never a format-guessing
// loader, png_decoder.hpp), into an ARGB8888 surface; the reader's messages come back in
// `error` and `warning` (none goes to standard error). The caller owns the surface.
PictureDecoder::Done decode_png(SpriteId into, const std::string& png);

}  // namespace heartfill::sdl
