// A file's bytes mapped read-only into memory for as long as the object lives, for readers that
// take bytes rather than a file (fonts: SDL_ttf reading through a file RWops seeks and reads the
// file anew for every table and glyph it touches, over a thousand system calls for the first
// screen's two sizes of one font). The pages come from the page cache as they are read, so a
// large collection costs only what is used of it. A file replaced while mapped (a package
// upgrade writes a new file and renames it over the old) leaves the mapping on the old one.
// Internal to the SDL host.
#pragma once

#include <cstddef>
#include <string>

namespace heartfill::sdl {

class MappedFile {
 public:
  // The whole of `path`; empty (data() nullptr) when it cannot be opened or mapped, or is empty.
  explicit MappedFile(const std::string& path);
  ~MappedFile();
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;

  const void* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  void* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace heartfill::sdl
