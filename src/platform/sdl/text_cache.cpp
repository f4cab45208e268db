#include "platform/sdl/text_cache.hpp"

#include <string_view>
#include <tuple>
#include <vector>

#include "core/utf8.hpp"
#include "platform/sdl/sdl_host.hpp"

namespace heartfill::sdl {

namespace {

// At most this many lines are kept.
constexpr std::size_t max_text_lines = 512;
// A line in use over this many frames (half a second of drawing) is settled, not passing.
constexpr std::uint64_t settle_frames = 30;
// A line wider than the surface by more than this many pixels is rendered only for the part on
// the surface, with this margin of pixels on either side.
constexpr double piece_margin = 64;

}  // namespace

TextCache::TextCache(SdlFonts& fonts, TexMaker& maker, const std::uint64_t& frame,
                     std::uint64_t& renders, std::uint64_t& bytes)
    : fonts_(fonts),
      maker_(maker),
      frame_(frame),
      renders_(renders),
      bytes_(bytes),
      lines_(
          {text_cache_bytes, max_text_lines, text_passing_bytes, settle_frames},
          [](const Tex& t) { return t.held_bytes(); }, [](Tex& t) { release(t); }) {}

Tex* TextCache::line(FontId font, Colour colour, const std::string& text) {
  auto key = std::make_tuple(font, colour, text);
  Tex* t = lines_.use(key, frame_);
  if (!t) {
    Tex rendered;
    const SDL_Color sdl_colour{static_cast<Uint8>(colour_red(colour)),
                               static_cast<Uint8>(colour_green(colour)),
                               static_cast<Uint8>(colour_blue(colour)), 255};
    if (SDL_Surface* s = fonts_.render_line(font, text, sdl_colour)) {
      ++renders_;
      rendered = maker_.adopt(s);
    }
    t = &lines_.add(std::move(key), rendered, frame_);
  }
  bytes_ = lines_.bytes();
  return t->ok() ? t : nullptr;
}

void TextCache::keep(FontId font, Colour colour, const std::string& text) {
  lines_.use(std::make_tuple(font, colour, text), frame_);
  bytes_ = lines_.bytes();
}

void TextCache::sweep(std::uint64_t unused) {
  lines_.sweep(unused, frame_);
  bytes_ = lines_.bytes();
  pieces_.clear();
}

TextCache::Piece TextCache::visible_piece(FontId font, const std::string& line, double lx,
                                          double width, double scale, const SDL_Rect& clip) {
  Piece whole_line;
  const double kx = scale > 0 ? scale : 1;
  if (width * kx <= clip.w + 2 * piece_margin) return whole_line;
  auto key = std::make_pair(font, line);
  if (auto it = pieces_.find(key); it != pieces_.end() && it->second.first == lx)
    return it->second.second;
  const double from_units = (clip.x - piece_margin - lx) / kx;
  const double to_units = (clip.x + clip.w + piece_margin - lx) / kx;
  std::vector<std::size_t> cuts = {0};  // code point boundaries
  for (std::size_t i = 0; i < line.size();) cuts.push_back(i = core::next_boundary(line, i));
  auto prefix = [&](std::size_t k) {
    return fonts_.text_width(font, std::string_view(line).substr(0, cuts[k]));
  };
  // The last cut at or before from_units, and the first at or after to_units.
  std::size_t lo = 0, hi = cuts.size() - 1;
  while (lo < hi) {
    const std::size_t mid = (lo + hi + 1) / 2;
    if (prefix(mid) <= from_units)
      lo = mid;
    else
      hi = mid - 1;
  }
  const std::size_t first = lo;
  lo = first;
  hi = cuts.size() - 1;
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    if (prefix(mid) >= to_units)
      hi = mid;
    else
      lo = mid + 1;
  }
  Piece p;
  p.from = cuts[first];
  p.count = cuts[lo] - cuts[first];
  p.offset = first == 0 ? 0 : prefix(first);
  pieces_[key] = {lx, p};
  return p;
}

}  // namespace heartfill::sdl
