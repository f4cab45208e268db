#include "platform/sdl/sdl_fonts.hpp"

#include <fontconfig/fontconfig.h>

#include <cctype>
#include <string>

#include "core/utf8.hpp"

namespace heartfill::sdl {

namespace {

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

SdlFonts::SdlFonts(FontTable table, bool shaping, LogSink log)
    : table_(std::move(table)), shaping_(shaping), log_(std::move(log)) {
  fc_loading_ = std::thread([this] { fc_config_ = FcInitLoadConfigAndFonts(); });
  ttf_ready_ = TTF_Init() == 0;
  if (!ttf_ready_ && log_) log_(std::string("fonts: TTF_Init failed: ") + TTF_GetError());
}

SdlFonts::~SdlFonts() {
  for (auto& [key, f] : open_) TTF_CloseFont(f);
  if (fc_loading_.joinable()) fc_loading_.join();
  if (fc_config_) FcConfigDestroy(fc_config_);
  if (ttf_ready_) TTF_Quit();
}

const FontEntry& SdlFonts::entry(FontId id) const {
  return table_.at(static_cast<std::size_t>(id));
}

bool SdlFonts::locate(const FontEntry& entry, Located& out) {
  // One fontconfig configuration serves every lookup; loading it is the costly part.
  if (fc_loading_.joinable()) fc_loading_.join();
  if (!fc_config_) fc_config_ = FcInitLoadConfigAndFonts();
  FcConfig* config = fc_config_;
  if (!config) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(entry.family.c_str()));
  FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(entry.style.c_str()));
  FcConfigSubstitute(config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(config, pattern, &result);
  bool ok = false;
  if (match) {
    FcChar8* file = nullptr;
    int index = 0;
    bool family_found = false;
    FcChar8* family = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i)
      if (same_name(reinterpret_cast<const char*>(family), entry.family)) family_found = true;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
        index = entry.collection_index;
      out.file = reinterpret_cast<const char*>(file);
      out.index = index;
      ok = true;
      if (!family_found && log_)
        log_("fonts: family '" + entry.family + "' is not installed; using " + out.file);
      else if (index != entry.collection_index && log_)
        log_("fonts: '" + entry.family + "' is face " + std::to_string(index) + " of " + out.file +
             ", not face " + std::to_string(entry.collection_index) + " as the table says");
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return ok;
}

TTF_Font* SdlFonts::font(FontId id) {
  if (id < 0 || id >= font_count || !ttf_ready_) return nullptr;
  const auto slot = static_cast<std::size_t>(id);
  if (by_id_[slot] || tried_[slot]) return by_id_[slot];
  tried_[slot] = true;
  const FontEntry& s = table_[slot];
  Located where;
  if (!locate(s, where)) {
    if (log_) log_("fonts: no font file found for '" + s.family + "' " + s.style);
    return nullptr;
  }
  const std::string script = shaping_ ? s.script : std::string();
  const auto key = std::make_tuple(where.file, where.index, s.pixel_size, script);
  if (auto it = open_.find(key); it != open_.end()) return by_id_[slot] = it->second;
  TTF_Font* f = TTF_OpenFontIndex(where.file.c_str(), s.pixel_size, where.index);
  if (!f) {
    if (log_) log_("fonts: cannot open " + where.file + ": " + TTF_GetError());
    return nullptr;
  }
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
    return 0.5 * size * static_cast<double>(core::count_code_points(text));
  }
  auto& cache = widths_[static_cast<std::size_t>(id)];
  const std::string line(text);
  if (auto it = cache.find(line); it != cache.end()) return it->second;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(f, line.c_str(), &w, &h) != 0) return 0;
  if (cache.size() >= width_cache_limit) cache.clear();
  cache.emplace(line, w);
  return w;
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
