// Rendered lines of text: one picture per line, by text, font and colour, rendered by the font
// engine on first use and kept within a byte cap (text_cache_bytes) and a count, the least
// recently used going first; a line far wider than the surface is rendered only for its part
// on the surface. Internal to the SDL host's renderer.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>

#include "platform/canvas.hpp"
#include "platform/sdl/sdl_fonts.hpp"
#include "platform/sdl/tex.hpp"

namespace heartfill::sdl {

class TextCache {
 public:
  // `frame` is the renderer's frame count; `renders` counts the lines the font engine rendered
  // and `bytes` holds the pixels kept, in bytes.
  TextCache(SdlFonts& fonts, TexMaker& maker, const std::uint64_t& frame, std::uint64_t& renders,
            std::uint64_t& bytes)
      : fonts_(fonts), maker_(maker), frame_(frame), renders_(renders), bytes_(bytes) {}
  ~TextCache();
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
  // Least recently used lines go first, until one of `room` bytes fits under the cap and the
  // count.
  void trim(std::uint64_t room);

  SdlFonts& fonts_;
  TexMaker& maker_;
  const std::uint64_t& frame_;
  std::uint64_t& renders_;
  std::uint64_t& bytes_;
  std::map<std::tuple<FontId, Colour, std::string>, Tex> lines_;
  // The piece of the last over-wide line drawn, by (font, line), with the x it was drawn at.
  std::map<std::pair<FontId, std::string>, std::pair<double, Piece>> pieces_;
};

}  // namespace heartfill::sdl
