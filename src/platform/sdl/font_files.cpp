/*
 * Finds a font's file by asking fontconfig for its nearest match to a family and style. The
 * constructor starts loading the configuration on a thread, the first lookup joins that thread,
 * and later lookups share the result until the destructor releases it. As the nearest match may
 * belong to another family, a lookup also compares family names and passes the outcome to the
 * caller and the log.
 */
#include "platform/sdl/font_files.hpp"

#include <fontconfig/fontconfig.h>

#include <cctype>
#include <string_view>
#include <thread>

namespace heartfill::sdl {

namespace {

// Ignores case byte by byte. The casts matter: tolower is undefined for negative values, which
// bytes of UTF-8 names may be as plain char.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

}  // namespace

struct FontFiles::Impl {
  LogSink log;
  // fontconfig's configuration, loaded on a thread of its own from the start and joined by the
  // first lookup; nothing else touches fontconfig meanwhile.
  FcConfig* config = nullptr;
  std::thread loading;
};

FontFiles::FontFiles(LogSink log) : impl_(std::make_unique<Impl>()) {
  impl_->log = std::move(log);
  impl_->loading = std::thread([this] { impl_->config = FcInitLoadConfigAndFonts(); });
}

FontFiles::~FontFiles() {
  // Without a lookup the thread is still joinable, and destroying it so would end the program.
  if (impl_->loading.joinable()) impl_->loading.join();
  if (impl_->config) FcConfigDestroy(impl_->config);
}

bool FontFiles::locate(const FontEntry& entry, std::string& out_file, int& out_index) {
  bool own_family = false;
  return locate(entry, out_file, out_index, own_family);
}

bool FontFiles::locate(const FontEntry& entry, std::string& out_file, int& out_index,
                       bool& own_family) {
  own_family = false;
  // One fontconfig configuration serves every lookup; loading it is the costly part.
  if (impl_->loading.joinable()) impl_->loading.join();
  // Tries again here if the load on the thread gave nothing.
  if (!impl_->config) impl_->config = FcInitLoadConfigAndFonts();
  FcConfig* config = impl_->config;
  if (!config) return false;
  const LogSink& log = impl_->log;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(entry.family.c_str()));
  FcPatternAddString(pattern, FC_STYLE, reinterpret_cast<const FcChar8*>(entry.style.c_str()));
  // FcFontMatch expects both substitutions, the configuration's rules and then the defaults, to
  // have been made on the pattern.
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
    // A font can carry several family names, such as translated ones; a match with one of them is
    // enough.
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &family) == FcResultMatch; ++i)
      if (same_name(reinterpret_cast<const char*>(family), entry.family)) family_found = true;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
        index = entry.collection_index;
      // Copied now, since the string belongs to the match destroyed below.
      out_file = reinterpret_cast<const char*>(file);
      out_index = index;
      own_family = family_found;
      ok = true;
      if (!family_found && log)
        log("fonts: family '" + entry.family + "' is not installed; using " + out_file);
      else if (index != entry.collection_index && log)
        log("fonts: '" + entry.family + "' is face " + std::to_string(index) + " of " + out_file +
            ", not face " + std::to_string(entry.collection_index) + " as the table says");
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return ok;
}

}  // namespace heartfill::sdl
