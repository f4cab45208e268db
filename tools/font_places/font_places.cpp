// heartfill-font-places FONT_TABLE OUT: records where fontconfig finds each family and style of
// the font table (the file and collection face of the family itself), for the program to open
// its fonts from without loading fontconfig's configuration at every start. A family that is
// not installed, or that fontconfig answers with another family, is left out and said on
// standard error: the program then asks fontconfig, which logs what it found in its place.
// Exit status: 0 when OUT was written, 1 when the table is bad or OUT cannot be written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

#include "platform/sdl/font_files.hpp"
#include "platform/sdl/font_table.hpp"

int main(int argc, char** argv) {
  using namespace heartfill::sdl;
  if (argc != 3) {
    std::cerr << "usage: heartfill-font-places FONT_TABLE OUT\n";
    return 1;
  }
  FontTable table;
  if (auto err = load_font_table(argv[1], table)) {
    std::cerr << "heartfill-font-places: " << *err << "\n";
    return 1;
  }
  FontFiles files(
      [](const std::string& line) { std::cerr << "heartfill-font-places: " << line << "\n"; });
  FontPlaces places;
  for (const FontEntry& entry : table) {
    if (find_font_place(places, entry)) continue;
    FontPlace place{entry.family, entry.style, {}, 0};
    bool own_family = false;
    if (files.locate(entry, place.file, place.index, own_family) && own_family) {
      places.push_back(std::move(place));
    } else {
      std::cerr << "heartfill-font-places: '" << entry.family << "' " << entry.style
                << " is not installed; the program will ask fontconfig for it\n";
    }
  }
  std::string text;
  if (auto err = format_font_places(places, text)) {
    std::cerr << "heartfill-font-places: " << *err << "\n";
    return 1;
  }
  // Written beside OUT and renamed over it, so that a build stopped half-way leaves no torn file.
  const std::string out = argv[2];
  const std::string part = out + ".part";
  {
    std::ofstream f(part, std::ios::binary | std::ios::trunc);
    f << text;
    if (!f.flush()) {
      std::cerr << "heartfill-font-places: cannot write " << part << "\n";
      return 1;
    }
  }
  std::error_code error;
  std::filesystem::rename(part, out, error);
  if (error) {
    std::cerr << "heartfill-font-places: cannot rename " << part << " to " << out << ": "
              << error.message() << "\n";
    std::remove(part.c_str());
    return 1;
  }
  return 0;
}
