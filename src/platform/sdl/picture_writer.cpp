#include "platform/sdl/picture_writer.hpp"

#include <SDL.h>

#include <algorithm>
#include <system_error>

#include "platform/sdl/host_threads.hpp"
#include "platform/sdl/png_encoder.hpp"

namespace heartfill::sdl {

namespace {

// Rows a frame encodes between looks at the clock: some 0.2 ms of a phone's surface.
constexpr int rows_a_look = 8;

}  // namespace

PictureWriter::PictureWriter(std::shared_ptr<FileOps> ops, Surfaces surfaces)
    : replacer_(std::move(ops)), surfaces_(surfaces) {}

PictureWriter::~PictureWriter() {
  if constexpr (!host_threads) finish();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  for (SDL_Surface* s : kept_) SDL_FreeSurface(s);
}

SDL_Surface* PictureWriter::blank(int w, int h) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    while (!kept_.empty()) {
      SDL_Surface* s = kept_.back();
      kept_.pop_back();
      if (s->w == w && s->h == h) return s;
      SDL_FreeSurface(s);
    }
  }
  return SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
}

void PictureWriter::reserve(int w, int h, std::size_t count) {
  if (surfaces_ != Surfaces::kept) return;
  std::lock_guard<std::mutex> lock(mutex_);
  keep_at_most_ = std::max(keep_at_most_, count);
  while (kept_.size() < count) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return;  // no memory now: the pictures then make their own
    kept_.push_back(s);
  }
}

std::size_t PictureWriter::kept() {
  std::lock_guard<std::mutex> lock(mutex_);
  return kept_.size();
}

void PictureWriter::done_with(SDL_Surface* surface) {
  if (!surface) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (surfaces_ == Surfaces::kept && kept_.size() < keep_at_most_) {
      kept_.push_back(surface);
      return;
    }
  }
  SDL_FreeSurface(surface);
}

void PictureWriter::write(SDL_Surface* surface, std::string path) {
  if constexpr (!host_threads) {
    // Encoded by make_within over the frames to come; the oldest is finished at once when
    // max_waiting already wait.
    if (jobs_.size() >= max_waiting) {
      finish_job(std::move(jobs_.front()));
      jobs_.pop_front();
    }
    jobs_.push_back({surface, std::move(path), nullptr});
    return;
  }
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });  // the first picture
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return jobs_.size() < max_waiting; });
  jobs_.push_back({surface, std::move(path), nullptr});
  lock.unlock();
  wake_.notify_one();
}

std::size_t PictureWriter::waiting() {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_.size() + (busy_ ? 1 : 0);
}

std::vector<std::string> PictureWriter::lines() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  out.swap(lines_);
  return out;
}

void PictureWriter::make_within(double seconds) {
  if constexpr (host_threads) return;
  const Uint64 start = SDL_GetPerformanceCounter();
  const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
  // A band at least, however little the frame has left, so that pictures never wait for
  // frames with time to spare.
  for (bool first = true;
       !jobs_.empty() &&
       (first || static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency < seconds);
       first = false) {
    Job& job = jobs_.front();
    if (!job.encoder) job.encoder = std::make_unique<PngEncoder>(job.surface);
    if (!job.encoder->finished()) {
      job.encoder->encode(rows_a_look);
      continue;
    }
    // An encoded picture is written as a frame's share begins, so that the file's write (1-10
    // ms in a browser page) never comes on top of a share spent encoding.
    if (!first) break;
    finish_job(std::move(job));
    jobs_.pop_front();
  }
}

std::vector<PictureFailure> PictureWriter::finish() {
  if constexpr (!host_threads) {
    for (; !jobs_.empty(); jobs_.pop_front()) finish_job(std::move(jobs_.front()));
  }
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return jobs_.empty() && !busy_; });
  std::vector<PictureFailure> out;
  out.swap(failures_);
  return out;
}

void PictureWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    if (jobs_.empty()) return;  // the end, with nothing left to write
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    busy_ = true;
    lock.unlock();
    finish_job(std::move(job));
    lock.lock();
    busy_ = false;
    done_.notify_all();
  }
}

void PictureWriter::finish_job(Job job) {
  std::string note;
  if (!job.encoder) job.encoder = std::make_unique<PngEncoder>(job.surface);
  job.encoder->encode(job.surface ? job.surface->h : 0);
  const std::optional<std::string> failure = write_now(*job.encoder, job.path, note);
  job.encoder.reset();
  done_with(job.surface);
  std::lock_guard<std::mutex> lock(mutex_);
  if (failure) {
    lines_.push_back("screenshot: cannot write " + job.path + ": " + *failure);
    failures_.push_back({job.path, *failure});
  } else if (!note.empty()) {
    lines_.push_back("screenshot: " + job.path + ": " + note);
  }
}

std::optional<std::string> PictureWriter::write_now(const PngEncoder& png, const std::string& path,
                                                    std::string& note) {
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  if (name.empty() || name == "." || name == "..") return "not a file name";
  if (png.failure()) return *png.failure();
  const std::optional<ReplaceFailure> failure = replacer_.replace(folder, name, png.png());
  if (!failure) return std::nullopt;
  const std::string reason = failure->step + ": " + std::generic_category().message(failure->error);
  // The picture is in place whole; only its survival of a power loss is in doubt, which is
  // said but does not fail the picture.
  if (failure->replaced) {
    note = reason;
    return std::nullopt;
  }
  return reason;
}

}  // namespace heartfill::sdl
