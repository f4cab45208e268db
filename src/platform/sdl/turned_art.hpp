// Turned sprites on the software renderer: a texture per degree for each sprite frame and size,
// turned once from the upright frame's pixels (bilinearly, on alpha-weighted colours) and cut to
// what shows, so that a turned sprite costs one blended copy and not a rotation a frame.
// Internal to the SDL host's renderer.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <map>
#include <unordered_map>
#include <utility>

#include "platform/sdl/tex.hpp"

namespace heartfill::sdl {

class TurnedArt {
 public:
  // The upright frame's raster, for an upright texture that keeps no pixels of its own.
  using RasterOf = std::function<Raster()>;

  // `frame` is the renderer's frame count; `made` counts the turned textures made.
  TurnedArt(TexMaker& maker, const std::uint64_t& frame, std::uint64_t& made)
      : maker_(maker), frame_(frame), made_(made) {}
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

 private:
  TexMaker& maker_;
  const std::uint64_t& frame_;
  std::uint64_t& made_;
  std::map<std::pair<std::uint64_t, int>, Tex> turned_;      // by (upright key, degrees)
  std::unordered_map<std::uint64_t, SDL_Surface*> upright_;  // the pixels turned from
};

}  // namespace heartfill::sdl
