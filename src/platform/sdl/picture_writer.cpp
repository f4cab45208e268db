#include "platform/sdl/picture_writer.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <system_error>

#include "platform/sdl/host_threads.hpp"

namespace heartfill::sdl {

namespace {

// An SDL stream that appends what is written to a string: the PNG is made in memory and then
// written whole, so that the file's steps (temporary file, sync, rename) are the replacer's.
size_t append_to_string(SDL_RWops* rw, const void* data, size_t size, size_t count) {
  auto* out = static_cast<std::string*>(rw->hidden.unknown.data1);
  out->append(static_cast<const char*>(data), size * count);
  return count;
}
Sint64 size_unknown(SDL_RWops*) {
  return -1;
}
Sint64 no_seek(SDL_RWops*, Sint64, int) {
  return SDL_SetError("a picture in memory cannot seek");
}
size_t no_read(SDL_RWops*, void*, size_t, size_t) {
  return 0;
}
int free_stream(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
}

// The PNG of a surface, or nothing (with SDL's reason in `why`).
std::optional<std::string> encode_png(SDL_Surface* surface, std::string& why) {
  std::string png;
  SDL_RWops* rw = SDL_AllocRW();
  if (!rw) {
    why = SDL_GetError();
    return std::nullopt;
  }
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->size = size_unknown;
  rw->seek = no_seek;
  rw->read = no_read;
  rw->write = append_to_string;
  rw->close = free_stream;
  rw->hidden.unknown.data1 = &png;
  const bool encoded = IMG_SavePNG_RW(surface, rw, 1) == 0;
  if (!encoded) {
    why = std::string("cannot encode the PNG: ") + IMG_GetError();
    return std::nullopt;
  }
  return png;
}

}  // namespace

PictureWriter::PictureWriter(std::shared_ptr<FileOps> ops) : replacer_(std::move(ops)) {
  // The PNG encoder is set up here, on the caller's thread, before the writer's uses it.
  IMG_Init(IMG_INIT_PNG);
}

PictureWriter::~PictureWriter() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void PictureWriter::write(SDL_Surface* surface, std::string path) {
  if constexpr (!host_threads) {
    finish_job({surface, std::move(path)});
    return;
  }
  if (!thread_.joinable()) thread_ = std::thread([this] { run(); });  // the first picture
  std::unique_lock<std::mutex> lock(mutex_);
  done_.wait(lock, [this] { return jobs_.size() < max_waiting; });
  jobs_.push_back({surface, std::move(path)});
  lock.unlock();
  wake_.notify_one();
}

std::vector<std::string> PictureWriter::lines() {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> out;
  out.swap(lines_);
  return out;
}

std::vector<PictureFailure> PictureWriter::finish() {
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
  const std::optional<std::string> failure = write_now(job.surface, job.path, note);
  SDL_FreeSurface(job.surface);
  std::lock_guard<std::mutex> lock(mutex_);
  if (failure) {
    lines_.push_back("screenshot: cannot write " + job.path + ": " + *failure);
    failures_.push_back({job.path, *failure});
  } else if (!note.empty()) {
    lines_.push_back("screenshot: " + job.path + ": " + note);
  }
}

std::optional<std::string> PictureWriter::write_now(SDL_Surface* surface, const std::string& path,
                                                    std::string& note) {
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  if (name.empty() || name == "." || name == "..") return "not a file name";
  std::string why;
  const std::optional<std::string> png = encode_png(surface, why);
  if (!png) return why;
  const std::optional<ReplaceFailure> failure = replacer_.replace(folder, name, *png);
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
