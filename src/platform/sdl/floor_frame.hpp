// The benchmark's floor frame: one opaque copy of a surface-sized texture onto a surface of
// the same size, by a software renderer of its own, timed. `--frame-times` sets each step's
// cost beside it, so that ratios compare across machines and between a window and an
// off-screen run. Nothing of the host's is touched. This header includes no SDL header, so the
// program's main can use it.
#pragma once

struct SDL_Surface;
struct SDL_Renderer;
struct SDL_Texture;

namespace heartfill::sdl {

class FloorFrame {
 public:
  FloorFrame() = default;
  ~FloorFrame();
  FloorFrame(const FloorFrame&) = delete;
  FloorFrame& operator=(const FloorFrame&) = delete;

  // The seconds one copy at w x h took; 0 when w or h is 0 or it cannot be drawn.
  double run(int w, int h);

 private:
  void drop();

  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};

}  // namespace heartfill::sdl
