// SDL's own messages (SDL_Log and its kin, which SDL would write to standard error) passed to
// the host's log, so that they are escaped like every other line and go where the log goes
// (--log FILE). Internal to the SDL host.
//
// Contract: made and destroyed on the frame loop's thread, which owns the log. A message SDL
// gives on that thread goes to the log at once; one from another thread waits, under a lock,
// until report() (once a step) passes it on, so the log is only ever written from the loop.
// While it lives SDL's output function is its own (unless another host's was there first,
// which then keeps SDL's messages); its end puts back the one before.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace heartfill::sdl {

class LibraryLog {
 public:
  explicit LibraryLog(std::function<void(const std::string&)> log);
  ~LibraryLog();
  LibraryLog(const LibraryLog&) = delete;
  LibraryLog& operator=(const LibraryLog&) = delete;

  // Passes on the messages given on other threads; on the loop's thread only.
  void report();

  // SDL's output function (SDL_LogOutputFunction); `self` is the LibraryLog.
  static void output(void* self, int category, int priority, const char* message);

 private:
  std::function<void(const std::string&)> log_;
  std::thread::id owner_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::vector<std::string> waiting_;
  void* previous_ = nullptr;       // SDL's output function before this one
  void* previous_data_ = nullptr;  // and its data
  bool installed_ = false;         // SDL's output function is this one's
};

}  // namespace heartfill::sdl
