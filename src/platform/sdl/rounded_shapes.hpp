// Rounded rectangles (cards, buttons, their shadows) on the rendering surface: a solid fan of
// triangles inside an edge that fades over `soft` pixels, copied from a texture made once per
// shape, colour and place within a pixel when first drawn. Internal to the SDL host's renderer.
#pragma once

#include <SDL.h>

#include <compare>
#include <cstdint>
#include <map>

#include "platform/sdl/painter.hpp"
#include "platform/sdl/tex.hpp"

namespace heartfill::sdl {

class RoundedShapes {
 public:
  // `frame` is the renderer's frame count; `made` counts the textures made.
  RoundedShapes(TexMaker& maker, Painter& painter, const std::uint64_t& frame, std::uint64_t& made)
      : maker_(maker), painter_(painter), frame_(frame), made_(made) {}
  ~RoundedShapes();
  RoundedShapes(const RoundedShapes&) = delete;
  RoundedShapes& operator=(const RoundedShapes&) = delete;

  // Tests: drawn as blended triangles every time (false), not copied from a texture made once
  // for each shape (true, the default), to compare the two.
  void use_textures(bool on) { textures_ = on; }
  // A filled rectangle with rounded corners and an edge that fades over `soft` pixels, in
  // surface pixels, within the painter's clip.
  void fill(double x1, double y1, double x2, double y2, double radius, double soft,
            SDL_Color colour);
  // Releases the textures unused for more than `unused` frames.
  void sweep(std::uint64_t unused);

 private:
  // The texture of a shape, made when first drawn; nullptr when it cannot be made. `at` gets
  // the surface pixel of its top-left corner.
  Tex* texture(double x1, double y1, double x2, double y2, double radius, double soft,
               SDL_Color colour, SDL_Point& at);

  TexMaker& maker_;
  Painter& painter_;
  const std::uint64_t& frame_;
  std::uint64_t& made_;
  bool textures_ = true;
  // A shape's texture by its outline relative to the texture, radius, soft band and colour
  // (0xRRGGBBAA).
  struct Key {
    double x1, y1, x2, y2, radius, soft;
    std::uint32_t colour;
    auto operator<=>(const Key&) const = default;
  };
  std::map<Key, Tex> rounds_;
};

}  // namespace heartfill::sdl
