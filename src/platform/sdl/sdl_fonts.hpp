// The app's fonts on SDL_ttf: found from the font table, opened lazily on first use (one
// TTF_Font per family, face, size and script), measured and rendered by the same TTF_Font so
// that a measured width is the rendered width to the pixel. Internal to the SDL host.
//
// A font's file is the one the build recorded for its family and style (FontPlaces) while that
// file is there; otherwise fontconfig's (FontFiles), which then loads its configuration, so a
// start whose families are all recorded never loads it (some 6 ms of CPU and 1 ms a lookup).
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/folder_storage.hpp"
#include "platform/sdl/font_files.hpp"
#include "platform/sdl/font_table.hpp"
#include "platform/sdl/mapped_file.hpp"

namespace heartfill::sdl {

// What warm_up shows each font: Latin letters, digits and signs, and the characters of the
// texts of every language that uses it (its label and text fonts).
std::array<std::string, font_count> warm_up_samples();
// The fonts the most languages' texts are set in (the Latin and Cyrillic label and text
// fonts): those the main screen most likely first measures in.
std::vector<FontId> most_used_fonts();

class SdlFonts : public TextMetrics {
 public:
  // shaping false leaves every font's script unset (the shaper then applies no script rules);
  // only tests that compare shaped and unshaped text use it.
  // places_file: the places recorded at build time (empty: none); one that cannot be read or
  // is bad is logged and fontconfig finds every font.
  SdlFonts(FontTable table, bool shaping, LogSink log, const std::string& places_file = {});
  ~SdlFonts() override;
  SdlFonts(const SdlFonts&) = delete;
  SdlFonts& operator=(const SdlFonts&) = delete;

  // The font, opened on first use; nullptr (logged once) when it cannot be opened.
  TTF_Font* font(FontId id);
  const FontEntry& entry(FontId id) const;

  double text_width(FontId font, std::string_view text) override;
  double line_height(FontId font) override;

  // Opens every font and measures and renders its sample in it (warm_up_samples), so that a
  // frame loop without threads meets none of that first use (tens of milliseconds in a
  // browser, a verdict's first measuring in Devanagari among them) once the main screen is up.
  // Changes no measured width.
  void warm_up(const std::array<std::string, font_count>& samples);
  // Opens the font and sets its size up (one letter measured and rendered: the first glyph
  // runs the size's hinting program), which its first measuring otherwise pays, a millisecond
  // or so; no glyph beyond that letter is made, so that a frame loop with threads spends
  // ahead of need only what the first frame drawing in it spends anyway. False when it cannot
  // be opened. Changes no measured width.
  bool open_ahead(FontId id);

  // One line of text as a surface (caller frees it); nullptr for an empty line or a failure.
  SDL_Surface* render_line(FontId font, const std::string& text, SDL_Color colour);

 private:
  struct Located {
    std::string file;
    int index = 0;
  };

  FontTable table_;
  bool shaping_;
  LogSink log_;
  bool ttf_ready_ = false;
  // The recorded place of each id whose file is there; fontconfig for the others, made only
  // when there are any.
  std::array<std::optional<Located>, font_count> placed_;
  std::unique_ptr<FontFiles> files_;
  std::array<TTF_Font*, font_count> by_id_{};
  std::array<bool, font_count> tried_{};
  // Each font file's bytes, mapped once for every size and face opened from it and kept until
  // the fonts are closed.
  std::map<std::string, std::unique_ptr<MappedFile>> mapped_;
  // Opened fonts shared by ids with the same file, face, size and script.
  std::map<std::tuple<std::string, int, int, std::string>, TTF_Font*> open_;
  // Measured widths per font. Line breaking measures the same candidate lines every frame, and
  // each measurement shapes the text; the cache is dropped whole when it grows past its limit.
  std::array<std::unordered_map<std::string, double>, font_count> widths_;
  static constexpr std::size_t width_cache_limit = 4096;
};

}  // namespace heartfill::sdl
