// The two ways a picture reaches the rendering surface, a fill and a copy, both kept to the
// clip rectangle before they reach SDL, and the pixel geometry the renderer's parts share.
// Internal to the SDL host's renderer.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <vector>

#include "platform/sdl/tex.hpp"

namespace heartfill::sdl {

// Halves go up, on both sides of 0, so that a width stays a width wherever it starts.
double whole(double v);
bool unrotated(double angle);
Uint8 alpha_byte(double a);
// A rectangle with its edges on whole pixels, so that every renderer covers the same pixels
// (some truncate fractional rectangles).
SDL_FRect pixel_rect(double x0, double y0, double x1, double y1);
// A texture's destination at (left, top), dw x dh pixels: whole-pixel edges, and where that is
// the texture's own size within rounding, exactly its size (a copy without scaling).
SDL_FRect copy_rect(double left, double top, double dw, double dh, int tw, int th);

// Layout units to surface pixels, for the frame being drawn.
struct Mapping {
  double kx = 1, ky = 1;  // layout unit -> surface pixel
  double ox = 0, oy = 0;  // surface pixel of layout (0, 0)
  double sx(double lx) const { return ox + lx * kx; }
  double sy(double ly) const { return oy + ly * ky; }
};

class Painter {
 public:
  // `scaled_copies` counts the copies whose destination size is not their source's.
  Painter(TexMaker& maker, std::uint64_t& scaled_copies)
      : maker_(maker), scaled_copies_(scaled_copies) {}

  // What draws may touch, in surface pixels; the renderer sets it with SDL's own.
  SDL_Rect clip{0, 0, 0, 0};

  // A filled rectangle; a blended one on our surface is blended on its pixels directly, or
  // over those of `beneath` (a surface of its size) where they are given, as if they were
  // copied onto it first.
  void fill(const SDL_FRect& dst, SDL_Color colour, const SDL_Surface* beneath = nullptr);
  // A blended fill on our surface's own pixels, each first written unblended to `keep` (a
  // surface of its size), so that what lay beneath the fill is kept in the same pass that
  // reads it. Where there is no such surface, or the fill is opaque, only fill(dst, colour).
  void fill_keeping(const SDL_FRect& dst, SDL_Color colour, SDL_Surface* keep);
  // Copies src of the texture (all of it when null) to dst, clipped to the clip rectangle first.
  void copy(Tex& t, const SDL_Rect* src, const SDL_FRect& dst);

 private:
  // `part` of t's pixels copied onto `to` (surface pixels) straight from them, where the
  // renderer draws on our surface, as the software renderer copies a texture of them: `to`'s
  // edges cut to whole pixels, then a copy at their own size, or a bilinear stretch of the
  // part into the clip rectangle (the part cut to match, each edge rounded), blended through a
  // picture of the stretched pixels unless it is a plain copy, so that no texture of t is
  // made for it and no fresh memory is taken a copy. False, drawing nothing, where that copy
  // would not lie on the surface whole (SDL then stretches through a picture of its own).
  bool stretch_from_pixels(const Tex& t, const SDL_Rect& part, const SDL_FRect& to);
  // The blended fill's pixels: read from `from` (or the surface's own), blended into the
  // surface's, and the pixels read written to `keep` where it is given.
  void blend_fill(const SDL_FRect& dst, SDL_Color colour, const SDL_Surface* from,
                  SDL_Surface* keep);

  TexMaker& maker_;
  std::uint64_t& scaled_copies_;
  // The stretched pixels of a blended copy, kept for the next (the largest one so far).
  std::vector<Uint32> stretched_;
};

}  // namespace heartfill::sdl
