/*
 * Turns font ids into opened SDL_ttf fonts and measures and renders text with them. The
 * constructor settles where each table slot's file is. A font is opened when font() is first asked
 * for its id, and measuring, rendering and warming up all go through font(), so they share its
 * handles and its remembered failures. open_ owns the handles, and by_id_ only points at them,
 * since several ids may share one. The two free functions read the translation table to tell which
 * characters and fonts are worth preparing early.
 */
#include "platform/sdl/sdl_fonts.hpp"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/language_table.hpp"
#include "core/utf8.hpp"

namespace heartfill::sdl {

SdlFonts::SdlFonts(FontTable table, bool shaping, LogSink log, const std::string& places_file)
    : table_(std::move(table)), shaping_(shaping), log_(std::move(log)) {
  ttf_ready_ = TTF_Init() == 0;
  // A failed start does not stop construction: font() then gives nullptr for every id, and widths
  // and heights fall back to estimates.
  if (!ttf_ready_ && log_) log_(std::string("fonts: TTF_Init failed: ") + TTF_GetError());
  FontPlaces places;
  if (!places_file.empty()) {
    if (auto err = load_font_places(places_file, places)) {
      places.clear();
      if (log_) log_("fonts: " + *err + "; fontconfig finds every font");
    }
  }
  bool all_placed = true;
  // Slots may resolve to the same place. One whose file is missing is kept here, so that it is
  // looked for on disk and logged once, however many slots share it.
  std::vector<const FontPlace*> gone;
  for (std::size_t slot = 0; slot < table_.size(); ++slot) {
    const FontPlace* p = find_font_place(places, table_[slot]);
    const bool known_gone = std::find(gone.begin(), gone.end(), p) != gone.end();
    // With an error code a path that cannot be examined counts as missing instead of throwing.
    std::error_code error;
    if (p && !known_gone && std::filesystem::is_regular_file(p->file, error)) {
      placed_[slot] = Located{p->file, p->index};
      continue;
    }
    all_placed = false;
    if (p && !known_gone) {
      gone.push_back(p);
      if (log_)
        log_("fonts: " + p->file + ", recorded for '" + p->family + "' " + p->style +
             ", is gone; fontconfig finds it");
    }
  }
  // font() uses files_ unchecked for a slot without a place, so it must exist as soon as one slot
  // has none.
  if (!all_placed) files_ = std::make_unique<FontFiles>(log_);
}

SdlFonts::~SdlFonts() {
  // Closed through open_, which holds a shared handle once; going through by_id_ would close it
  // twice. This runs before the members go, while the mapped bytes the fonts read are still there.
  for (auto& [key, f] : open_) TTF_CloseFont(f);
  if (ttf_ready_) TTF_Quit();
}

const FontEntry& SdlFonts::entry(FontId id) const {
  return table_.at(static_cast<std::size_t>(id));
}

TTF_Font* SdlFonts::font(FontId id) {
  if (id < 0 || id >= font_count || !ttf_ready_) return nullptr;
  const auto slot = static_cast<std::size_t>(id);
  if (by_id_[slot] || tried_[slot]) return by_id_[slot];
  // Set before the work, so that a failure below is final: later calls return nullptr without
  // searching or logging again.
  tried_[slot] = true;
  const FontEntry& s = table_[slot];
  Located where;
  if (placed_[slot]) {
    where = *placed_[slot];
  } else if (!files_->locate(s, where.file, where.index)) {
    if (log_) log_("fonts: no font file found for '" + s.family + "' " + s.style);
    return nullptr;
  }
  const std::string script = shaping_ ? s.script : std::string();
  // The script is set on the handle itself, so two ids alike in file, face and size but not in
  // script need two handles. With shaping off the script is empty, and they share one.
  const auto key = std::make_tuple(where.file, where.index, s.pixel_size, script);
  if (auto it = open_.find(key); it != open_.end()) return by_id_[slot] = it->second;
  // From the file's mapped bytes; through the file itself where it cannot be mapped.
  std::unique_ptr<MappedFile>& bytes = mapped_[where.file];
  if (!bytes) bytes = std::make_unique<MappedFile>(where.file);
  // SDL reads these bytes in place, without a copy, so the mapping must outlive the font. The size
  // is passed as an int, hence the limit.
  SDL_RWops* rw = bytes->data() && bytes->size() <= static_cast<std::size_t>(INT_MAX)
                      ? SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()))
                      : nullptr;
  // The 1 hands rw to SDL_ttf, which frees it; the bytes stay with mapped_.
  TTF_Font* f = rw ? TTF_OpenFontIndexRW(rw, 1, s.pixel_size, where.index)
                   : TTF_OpenFontIndex(where.file.c_str(), s.pixel_size, where.index);
  if (!f) {
    if (log_) log_("fonts: cannot open " + where.file + ": " + TTF_GetError());
    return nullptr;
  }
  // A script that cannot be set is only logged, and the font is still used.
  if (!script.empty() && TTF_SetFontScriptName(f, script.c_str()) != 0 && log_)
    log_("fonts: cannot set script " + script + " on '" + s.family + "': " + TTF_GetError());
  open_[key] = f;
  return by_id_[slot] = f;
}

double SdlFonts::text_width(FontId id, std::string_view text) {
  if (text.empty()) return 0;
  TTF_Font* f = font(id);
  if (!f) {
    // No font: a rough estimate keeps layout going; nothing is drawn with it.
    const int size =
        id >= 0 && id < font_count ? table_[static_cast<std::size_t>(id)].pixel_size : 20;
    // Half the pixel size a code point: six code points at size 20 give 60.
    return 0.5 * size * static_cast<double>(core::count_code_points(text));
  }
  auto& cache = widths_[static_cast<std::size_t>(id)];
  // The copy is the cache key and also ends in the null that TTF_SizeUTF8 needs, which a view may
  // lack.
  const std::string line(text);
  if (auto it = cache.find(line); it != cache.end()) return it->second;
  int w = 0, h = 0;
  // A failed measurement is not cached, so the next call tries again.
  if (TTF_SizeUTF8(f, line.c_str(), &w, &h) != 0) return 0;
  if (cache.size() >= width_cache_limit) cache.clear();
  cache.emplace(line, w);
  return w;
}

std::array<std::string, font_count> warm_up_samples() {
  // Latin letters, digits and signs in every font (the names typed, the percentage), then in
  // each language's label and text fonts every character beyond ASCII its texts hold, once.
  std::array<std::string, font_count> samples;
  samples.fill("ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 0123456789 %+.,!?");
  core::LanguageTable table;
  core::scr_translation_table(table);
  std::array<std::set<std::string_view>, font_count> seen;  // views into the table's texts
  for (int row = 0; row < core::language_count; ++row) {
    for (const int id : {table.label_font(row), table.text_font(row)}) {
      if (id < 0 || id >= font_count) continue;
      std::string& sample = samples[static_cast<std::size_t>(id)];
      for (const std::string& text : table.texts[static_cast<std::size_t>(row)])
        for (std::size_t at = 0; at < text.size();) {
          const std::size_t next = core::next_boundary(text, at);
          const std::string_view character(text.data() + at, next - at);
          // Judged by the first byte: in "née" the n and e are below 0x80 and already in the
          // sample, while é begins with 0xC3 and is added the first time this font meets it.
          if (static_cast<unsigned char>(text[at]) >= 0x80 &&
              seen[static_cast<std::size_t>(id)].insert(character).second)
            sample += character;
          at = next;
        }
    }
  }
  return samples;
}

void SdlFonts::warm_up(const std::array<std::string, font_count>& samples) {
  for (FontId id = 0; id < font_count; ++id) {
    TTF_Font* f = font(id);
    const std::string& sample = samples[static_cast<std::size_t>(id)];
    if (!f || sample.empty()) continue;
    int w = 0, h = 0;
    // Called directly, not through text_width, so the long sample takes no place in the width
    // cache. The results are dropped; what stays is what SDL_ttf caches in the font.
    TTF_SizeUTF8(f, sample.c_str(), &w, &h);
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, sample.c_str(), SDL_Color{0, 0, 0, 255}))
      SDL_FreeSurface(s);
  }
}

std::vector<FontId> most_used_fonts() {
  core::LanguageTable table;
  core::scr_translation_table(table);
  std::array<int, font_count> languages{};
  for (int row = 0; row < core::language_count; ++row)
    for (const int id : {table.label_font(row), table.text_font(row)})
      if (id >= 0 && id < font_count) ++languages[static_cast<std::size_t>(id)];
  // Ties are all kept, in id order: counts of 5, 5, 2 give fonts 0 and 1. Where no id is in range
  // every count is 0 and equals the maximum, so the test for most > 0 keeps the result empty.
  const int most = *std::max_element(languages.begin(), languages.end());
  std::vector<FontId> fonts;
  for (FontId id = 0; id < font_count; ++id)
    if (most > 0 && languages[static_cast<std::size_t>(id)] == most) fonts.push_back(id);
  return fonts;
}

bool SdlFonts::open_ahead(FontId id) {
  TTF_Font* f = font(id);
  if (!f) return false;
  int w = 0, h = 0;
  TTF_SizeUTF8(f, "A", &w, &h);
  if (SDL_Surface* s = TTF_RenderUTF8_Blended(f, "A", SDL_Color{0, 0, 0, 255})) SDL_FreeSurface(s);
  return true;
}

double SdlFonts::line_height(FontId id) {
  TTF_Font* f = font(id);
  if (!f) return id >= 0 && id < font_count ? table_[static_cast<std::size_t>(id)].pixel_size : 20;
  return TTF_FontHeight(f);
}

SDL_Surface* SdlFonts::render_line(FontId id, const std::string& text, SDL_Color colour) {
  if (text.empty()) return nullptr;
  TTF_Font* f = font(id);
  if (!f) return nullptr;
  return TTF_RenderUTF8_Blended(f, text.c_str(), colour);
}

}  // namespace heartfill::sdl
