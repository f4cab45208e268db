// The sprite table: every sprite of the art manifest (assets/art/manifest.txt), shared by all
// hosts so hit tests agree, plus pictures made at run time from loaded images.
//
// Manifest lines: `name width height xorigin yorigin frames [labels...]`, where frames is a
// comma-separated list of files in assets/art/, or `file*N` for N frames drawn from one file.
// Labels compose a text into each frame's art when the host rasters it (one face, many keys):
//   labels=TEXT          one code point of TEXT a frame, as many as there are frames
//   label_font=N         the font number (0 to 13) it is drawn in; default font_button (12)
//   label_colour=#RRGGBB its colour; default black
//   label_at=X,Y         the label's middle, as fractions of the art's width and height;
//                        default 0.5,0.5
// and, for any sprite:
//   raster=F             smooth art (gradients only) is rastered at F (0 < F <= 1) of the size
//                        it is drawn at and stretched up
//   raster=sparse        mostly clear art (scattered broad shapes) is rastered only where it
//                        shows
// Blank lines and lines starting with '#' are skipped.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/element.hpp"

namespace heartfill {

// Texts composed into a sprite's frames (the manifest's labels=...).
struct FrameLabels {
  std::vector<std::string> texts;  // one a frame
  FontId font = font_button;
  Colour colour = c_black;
  double at_x = 0.5;  // the label's middle, a fraction of the art's width
  double at_y = 0.5;  // and of its height
};

struct SpriteInfo {
  std::string name;
  double width = 0;
  double height = 0;
  double xorigin = 0;
  double yorigin = 0;
  std::vector<std::string> frames;  // file names; empty for run-time pictures
  bool picture = false;             // made at run time from a loaded image
  bool loaded = true;               // false while a picture's image is still loading or failed
  std::optional<FrameLabels> labels = std::nullopt;
  // raster=F: smooth art (gradients only) is rastered at this share of its drawn size and
  // stretched up, which looks the same and costs a fraction.
  double raster_share = 1;
  // raster=sparse: mostly clear art over a large canvas, which a host rasters only where it
  // shows (the rasteriser's time goes with the canvas, not with what is drawn on it).
  bool sparse = false;
  // ahead=surface: drawn over the whole rendering surface (a backdrop), so a host that rasters
  // ahead of need rasters it at the surface's size as soon as a surface is made.
  bool ahead_surface = false;
  // ahead=idle: first drawn after the first screens (the keyboard, the result's faces, the
  // house advert's cross), so a host that rasters ahead of need leaves it until the main
  // screen's first frame is up, rather than spending start-up on it.
  bool ahead_idle = false;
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
