// Writes screenshots off the frame loop. Internal to the SDL host: the frame loop reads the
// rendering surface's pixels (a copy, a millisecond or two) and hands them over; a thread of the
// writer's own encodes them as PNG (tens of milliseconds for a phone's surface) and replaces the
// file whole through a FileReplacer. A process killed at any moment leaves each picture's file
// as it was before or whole, never in part.
//
// Contract: write(), lines() and finish() are called from one thread (the frame loop's).
// Pictures are written in the order handed over, so of two pictures for one file the later one
// is what stays. write() waits only while `max_waiting` pictures already wait, which bounds
// the memory that held pictures take (a phone's surface is some 4 MB). The writer's log lines
// are passed on on the caller's thread, by lines() or finish(); a picture that could not be
// written is also given once by finish(), so that a run that ends reports it. Where the host
// has no threads (host_threads.hpp) the frame loop encodes the pictures handed over a band of
// rows at a time (make_within), and finish() completes what is left.
//
// A picture is read into a surface that blank() gives. Where the writer keeps the surfaces
// of written pictures (Surfaces::kept), blank() gives one of those back, so that taking a
// picture copies into memory already in use instead of fresh memory (in a browser page a
// phone's surface took 3-9 ms that way, against about 1 ms into one already used).
#pragma once

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_replacer.hpp"
#include "platform/host.hpp"

struct SDL_Surface;

namespace heartfill::sdl {

class PngEncoder;

class PictureWriter {
 public:
  static constexpr std::size_t max_waiting = 8;

  // What becomes of a written picture's surface: freed (where freed memory goes back to the
  // system), or kept for a later picture (a browser page, whose memory never shrinks), as many
  // as reserve() asked for and at least one.
  enum class Surfaces { freed, kept };

  // The thread starts with the first picture, so that a run that takes none has no thread for
  // it (an idle thread started with the host made the sample sheet's pixels vary from run to
  // run, in one run of ten, by a level or two at the edges of text).
  explicit PictureWriter(std::shared_ptr<FileOps> ops = std::make_shared<FileOps>(),
                         Surfaces surfaces = Surfaces::freed);
  // Writes what is still to be written, then ends the thread.
  ~PictureWriter();
  PictureWriter(const PictureWriter&) = delete;
  PictureWriter& operator=(const PictureWriter&) = delete;

  // A w x h ARGB8888 surface to read a picture into, the caller's until it is handed to
  // write(): a kept one of that size when there is one (its pixels are a picture's before),
  // otherwise a new one; nullptr when there is no memory for it. Kept ones of another size
  // are freed.
  SDL_Surface* blank(int w, int h);
  // With Surfaces::kept: makes surfaces of w x h ahead, until `count` are kept, so that the
  // first `count` pictures taken at once find one.
  void reserve(int w, int h, std::size_t count);
  // Surfaces kept for later pictures.
  std::size_t kept();
  // Takes `surface` (the writer frees or keeps it) to be written as PNG to `path`, a file path.
  void write(SDL_Surface* surface, std::string path);
  // Without threads: encodes and writes the pictures handed over for as long as `seconds`
  // lasts (a band of rows at a time; a picture encoded is written at the start of a call);
  // with threads, nothing.
  void make_within(double seconds);
  // Pictures handed over and not yet written (or failed).
  std::size_t waiting();
  // The log lines of pictures written or failed since the last call, without waiting.
  std::vector<std::string> lines();
  // Waits until every picture handed over is written or has failed. The pictures that failed
  // since the last call.
  std::vector<PictureFailure> finish();

 private:
  struct Job {
    SDL_Surface* surface = nullptr;
    std::string path;
    std::unique_ptr<PngEncoder> encoder;  // once begun
  };
  void run();
  // Writes one picture and notes how it went, on the writer's thread (or, without threads, on
  // the caller's).
  void finish_job(Job job);
  // A written picture's surface, kept or freed.
  void done_with(SDL_Surface* surface);
  // One picture, encoded (or failed), written; the reason when it failed. `note`: what went
  // wrong after the picture was in place (the folder's sync), for the log.
  std::optional<std::string> write_now(const PngEncoder& png, const std::string& path,
                                       std::string& note);

  FileReplacer replacer_;
  const Surfaces surfaces_;
  std::mutex mutex_;
  std::vector<SDL_Surface*> kept_;  // guarded by mutex_
  std::size_t keep_at_most_ = 1;    // guarded by mutex_
  std::condition_variable wake_;    // a job, or the end
  std::condition_variable done_;    // a job finished
  std::deque<Job> jobs_;
  bool busy_ = false;
  bool stopping_ = false;
  std::vector<std::string> lines_;
  std::vector<PictureFailure> failures_;
  std::thread thread_;
};

}  // namespace heartfill::sdl
