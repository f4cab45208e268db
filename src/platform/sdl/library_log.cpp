/*
 * Hooks SDL's log output for as long as the object lives and puts every message through output().
 * There the calling thread decides the path: the thread that built the object writes to the log
 * directly, others add to waiting_ under the mutex, and report() empties that list into the log.
 */
#include "platform/sdl/library_log.hpp"

#include <SDL.h>

namespace heartfill::sdl {

namespace {

extern "C" void SDLCALL sdl_output(void* self, int category, SDL_LogPriority priority,
                                   const char* message) {
  LibraryLog::output(self, category, static_cast<int>(priority), message);
}

}  // namespace

LibraryLog::LibraryLog(std::function<void(const std::string&)> log) : log_(std::move(log)) {
  SDL_LogOutputFunction previous = nullptr;
  SDL_LogGetOutputFunction(&previous, &previous_data_);
  // With another host's already in place (tests run several at once), that one stays: it
  // would otherwise be put back after its host is gone.
  if (previous == sdl_output) return;
  previous_ = reinterpret_cast<void*>(previous);
  installed_ = true;
  SDL_LogSetOutputFunction(sdl_output, this);
}

LibraryLog::~LibraryLog() {
  SDL_LogOutputFunction current = nullptr;
  void* data = nullptr;
  SDL_LogGetOutputFunction(&current, &data);
  // Another hook set since then is left in place; only this object's own is undone.
  if (installed_ && current == sdl_output && data == this) {
    SDL_LogSetOutputFunction(reinterpret_cast<SDL_LogOutputFunction>(previous_), previous_data_);
  }
  // Runs after the hook is undone, so lines still queued reach the log before the object goes.
  report();
}

void LibraryLog::output(void* self, int /*category*/, int /*priority*/, const char* message) {
  auto& me = *static_cast<LibraryLog*>(self);
  std::string line = std::string("SDL: ") + (message ? message : "");
  if (std::this_thread::get_id() == me.owner_) {
    // Earlier lines from other threads go out ahead of this one.
    me.report();
    me.log_(line);
    return;
  }
  std::lock_guard<std::mutex> lock(me.mutex_);
  me.waiting_.push_back(std::move(line));
}

void LibraryLog::report() {
  std::vector<std::string> lines;
  {
    // The lock covers the swap alone: if log_ itself caused an SDL message on this thread,
    // output() would come back here and lock the same mutex again.
    std::lock_guard<std::mutex> lock(mutex_);
    lines.swap(waiting_);
  }
  for (const std::string& line : lines) log_(line);
}

}  // namespace heartfill::sdl
