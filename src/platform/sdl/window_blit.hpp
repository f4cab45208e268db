// Shows the rendering surface in a window that SDL's software renderer would draw: instead of
// scaling the whole surface into the window and sending the whole window to the display every
// frame, the areas of the surface that a frame drew again are scaled into the window's surface
// (bilinear, at the fit's scale and place) and only those rectangles are sent. Internal to the
// SDL host.
//
// Every window pixel is computed from the surface by one mapping, whatever area it is written
// in, so a window built up from areas equals the whole surface scaled at once.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/surface_fit.hpp"

namespace heartfill::sdl {

class WindowBlit {
 public:
  // Whether `s` is in a format show() writes: 32-bit pixels with red, green and blue where
  // ARGB8888 has them (the alpha byte, if any, is set opaque).
  static bool writes(const SDL_Surface* s);

  // Scales `areas` (surface pixels) of `from` into `to` where `fit` places the surface, each
  // widened by what its filter reaches, and returns the window rectangles written. The whole
  // window is written (its bars black) when `whole`, or when the sizes or the fit differ from the
  // last call's. Both surfaces must be writes() formats.
  std::vector<SDL_Rect> show(SDL_Surface* from, SDL_Surface* to, const SurfaceFit& fit,
                             const std::vector<SDL_Rect>& areas, bool whole);

 private:
  // A window column or row: the two surface pixels it mixes, and the second one's weight out
  // of 256.
  struct Tap {
    int first = 0, second = 0, weight = 0;
  };
  // Two pixels' channels as 16-bit numbers.
  using Lanes = std::uint16_t __attribute__((vector_size(16)));
  void scale(SDL_Surface* from, SDL_Surface* to, const SDL_Rect& dst);
  // The w window pixels from column x0 on, mixed across a surface row (its pixels `row`), into
  // `band`: two pixels a lane set, the weights of a mix out of 256.
  void mix_across(const std::uint32_t* row, int x0, int w, std::vector<Lanes>& band) const;
  // The one colour of every surface pixel the window rectangle dst mixes, if they are one.
  std::optional<std::uint32_t> one_colour(SDL_Surface* from, const SDL_Rect& dst) const;

  std::vector<Tap> columns_, rows_;
  std::vector<Lanes> bands_[2];  // scale(): two surface rows, mixed across
  int from_w_ = 0, from_h_ = 0, to_w_ = 0, to_h_ = 0;
  SurfaceFit fit_{0, -1, -1};
  SDL_Rect fitted_{0, 0, 0, 0};  // the window pixels the surface covers
};

}  // namespace heartfill::sdl
