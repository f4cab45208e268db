// Turned sprites on the software renderer: a texture per degree for each sprite frame and size,
// turned once from the upright frame's pixels (bilinearly, on alpha-weighted colours) and cut to
// what shows, so that a turned sprite costs one blended copy and not a rotation a frame.
// A sprite that turns on (the share button's wobble reaches a new degree every step or two)
// has its next degree, the way it turns, made ahead on a worker while the frame goes on, so
// that the step that reaches it takes it made; one that is not ready then is waited for, and a
// degree the turn does not reach is let go. Internal to the SDL host's renderer.
//
// Contract: called from the frame loop only. The worker reads only this object's own copy of
// the upright pixels, which is kept while it works, and makes only pixels of its own; the
// frame loop makes the texture of them. Without threads (host_threads.hpp) nothing is made
// ahead.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <utility>

#include "platform/sdl/tex.hpp"

namespace heartfill::sdl {

class TurnedArt {
 public:
  // The upright frame's raster, for an upright texture that keeps no pixels of its own.
  using RasterOf = std::function<Raster()>;

  // `frame` is the renderer's frame count; `made` counts the turned textures made, `ahead`
  // those of them made ahead.
  TurnedArt(TexMaker& maker, const std::uint64_t& frame, std::uint64_t& made, std::uint64_t& ahead);
  ~TurnedArt();
  TurnedArt(const TurnedArt&) = delete;
  TurnedArt& operator=(const TurnedArt&) = delete;

  // The upright texture (of the frame and size `key` names) turned by `angle`
  // (counter-clockwise on the screen) about the point `centre` (texture pixels); `centre` is set
  // to where that point lies in the turned texture. Nothing when it cannot be made.
  Tex* turned(std::uint64_t key, const Tex& upright, double angle, SDL_FPoint& centre,
              const RasterOf& raster);
  // Keeps the least recently used within the cap, and the upright pixels only of those still
  // turned from.
  void trim();
  // The texture of `key` turned by `angle` where it is made already; nothing is made here.
  const Tex* made(std::uint64_t key, double angle) const {
    auto it = turned_.find({key, step_of(angle)});
    return it != turned_.end() && it->second.ok() ? &it->second : nullptr;
  }
  // Whether turns by `a` and by `b` are drawn from the same texture.
  static bool same_texture(double a, double b) { return step_of(a) == step_of(b); }

 private:
  // Turned pixels cut to what shows (nullptr when there was no memory for them), and where the
  // turning centre lies in them.
  struct Made {
    SDL_Surface* pixels = nullptr;
    float cx = 0, cy = 0;
  };
  // `source` (an upright frame w x h) turned by `step` degrees about `centre`: a pure function
  // of these, run on the frame loop or the worker.
  static Made make(const SDL_Surface* source, int w, int h, int step, SDL_FPoint centre);
  static int step_of(double angle);
  // The pixels to turn `key` from: the upright texture's own, or (when they must outlive the
  // frame, `own`, or it keeps none) a copy or raster of them this object keeps.
  const SDL_Surface* source(std::uint64_t key, const Tex& upright, const RasterOf& raster,
                            bool own);
  // After `key` is drawn at `step`: when it turned since it was last drawn, starts making its
  // next step the same way round on the worker.
  void make_next_ahead(std::uint64_t key, const Tex& upright, const RasterOf& raster, int step,
                       SDL_FPoint centre);
  // Waits for the step given to the worker, if any, and lets go of it.
  void drop_ahead();
  // Waits for the step given to the worker and takes it.
  Made take_ahead();
  // The worker's loop: makes each step it is given, until it is told to stop.
  void work();

  // What the worker is given: make()'s inputs.
  struct Job {
    const SDL_Surface* source = nullptr;
    int w = 0, h = 0, step = 0;
    SDL_FPoint centre{0, 0};
  };

  TexMaker& maker_;
  const std::uint64_t& frame_;
  std::uint64_t& made_;
  std::uint64_t& ahead_made_;
  std::map<std::pair<std::uint64_t, int>, Tex> turned_;      // by (upright key, degrees)
  std::unordered_map<std::uint64_t, SDL_Surface*> upright_;  // the pixels turned from
  std::unordered_map<std::uint64_t, int> last_step_;         // the step each was last drawn at
  // The step given to the worker and not taken yet, of ahead_key_ (frame loop only).
  bool ahead_given_ = false;
  std::uint64_t ahead_key_ = 0;
  int ahead_step_ = 0;
  // Shared with the worker, under mutex_: the job given and not begun, what it made and is not
  // taken yet, and whether to stop.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Job> job_;
  std::optional<Made> done_;
  bool stopping_ = false;
  // Started with the renderer, before any library is loaded on another thread (a thread
  // started while one loads waits for it).
  std::thread worker_;
};

}  // namespace heartfill::sdl
