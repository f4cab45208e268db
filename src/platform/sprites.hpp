// The sprite table: every sprite of the art manifest (assets/art/manifest.txt), shared by all
// hosts so hit tests agree, plus pictures made at run time from loaded images.
//
// Manifest lines: `name width height xorigin yorigin frames`, where frames is a comma-separated
// list of files in assets/art/, or `file*N` for N frames drawn from one file (the host may
// decorate each frame; s_alphabet's frames get the letters A to Z). Blank lines and lines
// starting with '#' are skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/element.hpp"

namespace heartfill {

struct SpriteInfo {
  std::string name;
  double width = 0;
  double height = 0;
  double xorigin = 0;
  double yorigin = 0;
  std::vector<std::string> frames;  // file names; empty for run-time pictures
  bool picture = false;             // made at run time from a loaded image
  bool loaded = true;               // false while a picture's image is still loading or failed
};

class SpriteTable {
 public:
  // Parses manifest text; returns an error message with its line number on a bad line.
  std::optional<std::string> parse_manifest(std::string_view text);
  std::optional<std::string> load_manifest(const std::string& path);

  SpriteId add(SpriteInfo info);
  SpriteId find(std::string_view name) const;  // no_sprite when unknown
  // Like find, but a missing name is a programming error of the app: it throws.
  SpriteId id(std::string_view name) const;
  const SpriteInfo* get(SpriteId id) const;
  SpriteInfo* get_mut(SpriteId id);
  std::size_t size() const { return sprites_.size(); }
  int frame_count(SpriteId id) const;

  // Pictures made at run time.
  SpriteId add_picture(std::string name);
  void set_picture_loaded(SpriteId id, double w, double h);
  bool picture_exists(SpriteId id) const;
  void free_picture(SpriteId id);

 private:
  std::vector<SpriteInfo> sprites_;
  std::vector<bool> freed_;
  // Name -> the live sprite of that name; elements look their art up by name every frame.
  std::unordered_map<std::string, SpriteId> by_name_;
};

}  // namespace heartfill
