// Where the files of the font table's families are. On a desktop fontconfig finds them (its
// configuration loads on a thread of its own from the start, some 10 ms, and the first lookup
// waits for it) for the families that the places recorded at build time leave out
// (SdlFonts); the browser host has its own FontFiles over the fonts bundled with the site.
// Internal to the SDL host.
#pragma once

#include <memory>
#include <string>

#include "platform/folder_storage.hpp"
#include "platform/sdl/font_table.hpp"

namespace heartfill::sdl {

class FontFiles {
 public:
  explicit FontFiles(LogSink log);
  ~FontFiles();
  FontFiles(const FontFiles&) = delete;
  FontFiles& operator=(const FontFiles&) = delete;

  // The file and collection face of the entry's family and style; false when none is found. A
  // different family found in its place, or another face than the table's, is logged.
  bool locate(const FontEntry& entry, std::string& file, int& index);
  // As locate, and whether the file is of the entry's family itself rather than one found in
  // its place (desktop only: what tools/font_places records).
  bool locate(const FontEntry& entry, std::string& file, int& index, bool& own_family);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace heartfill::sdl
