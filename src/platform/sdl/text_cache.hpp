// Rendered lines of text: one picture per line, by text, font and colour, rendered by the font
// engine on first use and kept as KeptLines keeps them (kept_lines.hpp): within a byte cap
// (text_cache_bytes) and a count, with the lines shown only in passing (a long name typed)
// bound on their own (text_passing_bytes); a line far wider than the surface is rendered only
// for its part on the surface. A line drawn turned (or scaled, where the renderer does not
// draw on our surface) holds a texture beside its pixels, and both count. Internal to the SDL
// host's renderer.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "platform/canvas.hpp"
#include "platform/sdl/kept_lines.hpp"
#include "platform/sdl/sdl_fonts.hpp"
#include "platform/sdl/tex.hpp"

namespace heartfill::sdl {

class TextCache {
 public:
  // `frame` is the renderer's frame count; `renders` counts the lines the font engine rendered
  // and `bytes` holds what the lines keep (pixels and textures), in bytes, as last counted (a
  // line's texture counts from its next use on).
  TextCache(SdlFonts& fonts, TexMaker& maker, const std::uint64_t& frame, std::uint64_t& renders,
            std::uint64_t& bytes);
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  // The line's picture, rendered when first asked for; nothing when it cannot be rendered.
  Tex* line(FontId font, Colour colour, const std::string& text);
  // A line left as drawn on the surface is still in use.
  void keep(FontId font, Colour colour, const std::string& text);

  // A line's rendered piece: the bytes from `from` (a code point boundary), placed `offset`
  // layout units right of the line's start.
  struct Piece {
    std::size_t from = 0, count = std::string::npos;
    double offset = 0;
  };
  // The part of a line starting at surface x `lx` and `width` layout units wide (`scale`
  // surface pixels a unit) that the clip rectangle shows, with a margin: the whole line unless
  // it is far wider than the surface. The cut falls between code points, measured by the font,
  // so the piece lands where the whole line's letters would.
  Piece visible_piece(FontId font, const std::string& line, double lx, double width, double scale,
                      const SDL_Rect& clip);

  // Releases the lines unused for more than `unused` frames; pieces are worked out again.
  void sweep(std::uint64_t unused);

 private:
  SdlFonts& fonts_;
  TexMaker& maker_;
  const std::uint64_t& frame_;
  std::uint64_t& renders_;
  std::uint64_t& bytes_;
  // A line that could not be rendered is kept too (holding nothing), so that it is not tried
  // again every frame.
  KeptLines<std::tuple<FontId, Colour, std::string>, Tex> lines_;
  // The piece of the last over-wide line drawn, by (font, line), with the x it was drawn at.
  std::map<std::pair<FontId, std::string>, std::pair<double, Piece>> pieces_;
};

}  // namespace heartfill::sdl
