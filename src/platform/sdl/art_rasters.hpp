// Rasters of the art's SVG frames, made ahead of need on worker threads, so that no frame waits
// for the rasteriser: when the sprite table is known every frame is queued at its plain size
// (one surface pixel a layout unit), largest first, and the renderer takes each raster when it
// first draws that frame; art first drawn after the first screens (ahead=idle) waits until the
// host says they are up (release_idle), so that start-up spends nothing on it. Art drawn over the
// whole surface (ahead=surface) is queued at the surface's size whenever a surface is made, before
// what is queued already. Frames of one file (a key face with many labels) share one raster. A
// raster comes with its look (opaque, one colour), learned on the worker. Internal to the SDL host;
// it outlives the renderers (a new surface size makes a new one).
//
// Threads: the public functions are called from the render thread only. Workers raster bytes
// read beforehand and touch nothing else of the host's; the SVG rasteriser keeps no state
// between calls. Workers wait for work until the pool goes.
#pragma once

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/folder_storage.hpp"
#include "platform/sprites.hpp"

namespace heartfill::sdl {

// What a raster's pixels show: every pixel opaque, and then whether all are one colour.
struct PixelLook {
  bool opaque = false;
  bool solid = false;
  Uint32 first = 0;  // the first pixel, ARGB8888
};
PixelLook look_of(SDL_Surface* s);

// The SVG rastered to cover w x h (the manifest's proportions kept) and stretched to w x h, as
// ARGB8888 with an opaque picture's partly covered rim closed; rastered at `share` of that size
// and stretched up when the art asks for it (raster= in the manifest), and only where it shows
// when it is mostly clear (raster=sparse; the parts put together). nullptr (with the reason
// in `error`) when it cannot be made; `look`, when given, receives what it shows. Safe on any
// thread.
SDL_Surface* raster_frame(const std::string& bytes, const SpriteInfo& info, int w, int h,
                          std::string& error, PixelLook* look = nullptr);

// A block of a picture that shows anything: where it lies in the picture and its pixels
// (ARGB8888, owned by whoever holds the block).
struct ShownBlock {
  int x = 0, y = 0;
  SDL_Surface* pixels = nullptr;
};

// Mostly clear art (raster=sparse) at w x h, rastered only where it shows, as the parts that
// show anything: runs of block_side squares along each row of them, with the pixels the whole
// picture's raster has there (see raster_frame); clear everywhere else. Nothing when the picture
// is small, mostly shown, entirely clear, not drawn at its own proportions, or its SVG's root
// cannot be read, or when memory runs out: the whole picture is rastered then. Safe on any
// thread.
std::optional<std::vector<ShownBlock>> raster_shown(const std::string& bytes, int w, int h);
// The blocks (block_side square, the last ones of a row or column smaller) of a large picture
// that show anything, when at least a quarter show nothing: a mostly clear picture (scattered
// decoration) is then held and drawn as these alone. Nothing for a small or mostly shown
// picture, or when memory runs out. Safe on any thread; `s` is unchanged.
inline constexpr int block_side = 64;
std::optional<std::vector<ShownBlock>> shown_blocks(SDL_Surface* s);
// The w x h picture the blocks were cut from, clear where none lies (nullptr without memory).
SDL_Surface* join_blocks(const std::vector<ShownBlock>& blocks, int w, int h);
void free_blocks(std::vector<ShownBlock>& blocks);

// A frame's raster as taken from the pool: its pixels whole, or only the blocks that show
// anything (then `surface` is null), and what they show.
struct Raster {
  SDL_Surface* surface = nullptr;
  std::vector<ShownBlock> blocks;
  int w = 0, h = 0;
  PixelLook look;
  bool ok() const { return surface || !blocks.empty(); }
};

class ArtRasters {
 public:
  ArtRasters(std::string art_dir, LogSink log);
  ~ArtRasters();
  ArtRasters(const ArtRasters&) = delete;
  ArtRasters& operator=(const ArtRasters&) = delete;

  // Queues every frame of the table's art at its plain size and starts the workers (once). The
  // table outlives the pool.
  void prepare(const SpriteTable& sprites);
  // A rendering surface of w x h was made: the art drawn over it is queued at that size, first.
  void prepare_surface(int w, int h);
  // Whether a mostly clear raster of one frame's use may be handed over as its shown blocks
  // (cut on the worker), for a renderer that draws from pixels; off by default.
  void hand_over_blocks(bool yes) { blocks_ = yes; }
  // Art over the whole surface is rastered ahead for surfaces up to this many pixels a side:
  // a texture's (max_texture_side) until told that the renderer keeps larger pictures.
  void largest_side(int side) { largest_side_ = side; }
  // The frame at w x h, which the caller owns: the raster made ahead when there is one (waited
  // for if a worker is on it), otherwise made now; a labelled frame's always whole, and the
  // raster its frames share is kept for frames taken again. Empty, logged once, on failure.
  Raster take(const SpriteInfo& info, int frame, int w, int h);
  // Whether the frame's raster at w x h was made ahead and waits to be taken (never waits).
  bool ready(const SpriteInfo& info, int frame, int w, int h);
  // Queues the art held back for after the first screens (ahead=idle), after what is queued
  // already; once only. A frame that draws such art before rasters it when drawn.
  void release_idle();
  // Waits until the workers have rastered every frame queued, the held art released first
  // (tests, the benchmark); without workers, rasters them all here.
  void wait_all();
  // The same for what is queued now, the held art left held.
  void wait_queued();
  // Without worker threads (host_threads.hpp) the frame loop rasters what is queued: one frame
  // (false when none is queued), or frames for as long as `seconds` lasts, the last one begun
  // within it.
  bool make_one();
  void make_within(double seconds);
  // Rasters taken that were made ahead by a worker.
  std::uint64_t taken_ahead() const { return taken_ahead_; }

 private:
  struct Job {
    const std::string* bytes = nullptr;
    SpriteInfo info;  // sizes and raster share
    int w = 0, h = 0;
    int uses = 0;  // frames still to take it
    enum class State { queued, running, done } state = State::queued;
    SDL_Surface* result = nullptr;
    std::vector<ShownBlock> blocks;  // instead of result: its shown blocks
    PixelLook look;
    std::string error;
  };
  using Key = std::tuple<std::string, int, int>;  // file, width, height

  const std::string* bytes_of(const std::string& file);
  const std::string* frame_file(const SpriteInfo& info, int frame) const;
  // Adds one frame's use of the raster of `file` at w x h, queueing it when new; under mutex_.
  Job* want(const std::string& file, const SpriteInfo& info, int w, int h);
  void start_workers();
  void work();
  // Rasters the job's frame and records the outcome (on any thread).
  void run(Job& job);
  void fail(const std::string& file, const std::string& why);

  std::string art_dir_;
  LogSink log_;
  std::map<std::string, std::string> files_;  // SVG bytes by file; read on the render thread
  std::vector<std::string> failed_;           // files whose failure was logged
  std::map<Key, std::unique_ptr<Job>> jobs_;
  const SpriteTable* sprites_ = nullptr;
  std::vector<Job*> order_;  // the order workers take jobs in: largest first, a surface's art first
  std::size_t next_ = 0;     // the next job of order_ a worker takes
  std::vector<Job*> held_;   // ahead=idle art, queued by release_idle()
  bool released_ = false;
  bool stopping_ = false;
  unsigned busy_ = 0;     // workers rastering now
  bool trimmed_ = false;  // the workers' freed memory was given back since the last job
  std::mutex mutex_;
  std::condition_variable done_;
  std::condition_variable work_;
  std::vector<std::thread> workers_;
  std::uint64_t taken_ahead_ = 0;
  std::atomic<bool> blocks_{false};
  int largest_side_;  // render thread only
};

}  // namespace heartfill::sdl
