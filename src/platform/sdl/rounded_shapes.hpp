// Rounded rectangles (cards, buttons, their shadows) on the rendering surface: a solid fan of
// triangles inside an edge that fades over `soft` pixels, copied from a texture made once per
// shape, colour and place within a pixel when first drawn, or ahead of that on a thread of its
// own when the caller knows the shape is coming (a panel just opened). Internal to the SDL
// host's renderer.
//
// Contract: called from the frame loop only. A thread making a shape ahead draws on a surface
// and a software renderer of its own and touches nothing else; the frame that first draws the
// shape takes its pixels (waiting for them if they are still being made), and the destructor
// waits for those under way.
#pragma once

#include <SDL.h>

#include <compare>
#include <cstdint>
#include <future>
#include <map>
#include <optional>

#include "platform/sdl/painter.hpp"
#include "platform/sdl/tex.hpp"

namespace heartfill::sdl {

// A rounded rectangle in surface pixels: its outline, corner radius, the width of the band its
// edge fades over, and its colour.
struct RoundRect {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0, radius = 0, soft = 0;
  SDL_Color colour{0, 0, 0, 0};
};

class RoundedShapes {
 public:
  // `frame` is the renderer's frame count; `made` counts the textures made, `made_ahead` those
  // of them made from pixels made ahead of need.
  RoundedShapes(TexMaker& maker, Painter& painter, const std::uint64_t& frame, std::uint64_t& made,
                std::uint64_t& made_ahead)
      : maker_(maker), painter_(painter), frame_(frame), made_(made), made_ahead_(made_ahead) {}
  ~RoundedShapes();
  RoundedShapes(const RoundedShapes&) = delete;
  RoundedShapes& operator=(const RoundedShapes&) = delete;

  // Tests: drawn as blended triangles every time (false), not copied from a texture made once
  // for each shape (true, the default), to compare the two.
  void use_textures(bool on) { textures_ = on; }
  // A filled rectangle with rounded corners and an edge that fades over `soft` pixels, in
  // surface pixels, within the painter's clip.
  void fill(const RoundRect& r);
  // Begins making the texture's pixels of a shape soon to be filled, on a thread, where there
  // are threads (host_threads.hpp) and it has no texture yet; otherwise nothing (its first
  // fill makes it).
  void make_ahead(const RoundRect& r);
  // Releases the textures unused for more than `unused` frames, and the pixels made ahead for
  // a shape that was not filled within as many.
  void sweep(std::uint64_t unused);

 private:
  // A shape's texture by its outline relative to the texture, radius, soft band and colour
  // (0xRRGGBBAA).
  struct Key {
    double x1, y1, x2, y2, radius, soft;
    std::uint32_t colour;
    auto operator<=>(const Key&) const = default;
  };
  // Where a shape's texture lies: its top-left surface pixel, size and key; nothing when it
  // would be empty or too large for a texture.
  struct Place {
    SDL_Point at;
    int w, h;
    Key key;
  };
  static std::optional<Place> place(const RoundRect& r);
  // The texture's pixels of a shape (ARGB8888, the caller's); nullptr when they cannot be made.
  // Safe on any thread.
  static SDL_Surface* pixels(const Place& p, const RoundRect& r);
  // The texture of a shape, made when first drawn; nullptr when it cannot be made.
  Tex* texture(const Place& p, const RoundRect& r);

  TexMaker& maker_;
  Painter& painter_;
  const std::uint64_t& frame_;
  std::uint64_t& made_;
  std::uint64_t& made_ahead_;
  bool textures_ = true;
  std::map<Key, Tex> rounds_;
  // Pixels being made ahead, with the frame they were asked in.
  struct Coming {
    std::future<SDL_Surface*> pixels;
    std::uint64_t asked = 0;
  };
  std::map<Key, Coming> coming_;
};

}  // namespace heartfill::sdl
