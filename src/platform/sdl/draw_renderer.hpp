// Renders the runtime's draw lists with an SDL_Renderer onto the rendering surface. Internal to
// the SDL host.
//
// What is kept from frame to frame, so that a steady frame costs little more than copying:
// - one texture per sprite frame, rasterised from its SVG at the size it has on the surface
//   (s_alphabet's frames get their letter composed in at the same time);
// - a texture at the drawn size for a sprite drawn unrotated at another scale in two frames
//   running (the backdrop, stretched over the visible bounds), so that it is scaled once and
//   not in every frame; transient scales (a pop-in) draw from the plain texture meanwhile;
// - one texture per rendered line of text, keyed by text, font and colour.
// Fully opaque art is copied without blending, a sprite that is one solid colour is drawn as a
// filled rectangle, and textures unused for a while are released.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/folder_storage.hpp"
#include "platform/sdl/sdl_fonts.hpp"
#include "platform/sprites.hpp"

namespace heartfill::sdl {

struct RenderCounters {
  std::uint64_t text_renders = 0;    // lines rendered by the font engine
  std::uint64_t art_rasterised = 0;  // sprite textures made from their SVG
  std::uint64_t clears = 0;          // frames that began by clearing the surface
  std::uint64_t opaque_copies = 0;   // sprite copies without blending
};

class DrawRenderer {
 public:
  DrawRenderer(SDL_Renderer* renderer, SdlFonts& fonts, std::string art_dir, LogSink log);
  ~DrawRenderer();
  DrawRenderer(const DrawRenderer&) = delete;
  DrawRenderer& operator=(const DrawRenderer&) = delete;

  void set_sprites(const SpriteTable* sprites) { sprites_ = sprites; }
  // The surface the renderer draws on, when it is a software renderer on an ARGB8888 surface
  // of ours: blended fills are then done on its pixels directly.
  void set_direct_target(SDL_Surface* surface) { direct_ = surface; }
  // Draws a whole frame onto the renderer's current target: clears it (unless the first
  // command covers it with opaque art), clips to the port and draws every command.
  void render(const DrawList& list);
  // Draws more commands over the frame just rendered, through the same transform.
  void render_over(const ViewTransform& transform, const std::vector<DrawCmd>& commands);

  // Run-time pictures: takes the surface's pixels (the caller keeps the surface).
  bool set_picture(SpriteId id, SDL_Surface* surface);
  void free_picture(SpriteId id);

  const RenderCounters& counters() const { return counters_; }

 private:
  struct Tex {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
    bool opaque = false;
    bool solid = false;  // every pixel the same opaque colour
    SDL_Color solid_colour{255, 255, 255, 255};
    std::uint64_t last_used = 0;
    bool pinned = false;  // the plain size of a sprite frame: kept
  };
  struct Mapping {
    double kx = 1, ky = 1;  // layout unit -> surface pixel
    double ox = 0, oy = 0;  // surface pixel of layout (0, 0)
    double sx(double lx) const { return ox + lx * kx; }
    double sy(double ly) const { return oy + ly * ky; }
  };

  void begin(const ViewTransform& t);
  void draw(const DrawCmd& c);
  void draw_sprite(const DrawCmd& c);
  void draw_part(const DrawCmd& c);
  void draw_rect(const DrawCmd& c);
  void draw_text(const DrawCmd& c);
  void fill(const SDL_FRect& dst, SDL_Color colour);
  bool covers_surface(const DrawCmd& c, const ViewTransform& t);

  Tex* frame_texture(SpriteId spr, int frame, int w, int h, bool pinned);
  SDL_Surface* make_frame_surface(const SpriteInfo& info, int frame, int w, int h);
  void compose_letter(SDL_Surface* face, int frame);
  const std::string* svg_bytes(const std::string& file);
  Tex make_tex(SDL_Surface* s);
  void evict();

  SDL_Renderer* renderer_;
  SdlFonts& fonts_;
  std::string art_dir_;
  LogSink log_;
  const SpriteTable* sprites_ = nullptr;
  Mapping map_;
  SDL_Rect clip_{0, 0, 0, 0};
  SDL_Surface* direct_ = nullptr;
  std::uint64_t frame_ = 0;
  RenderCounters counters_;

  // Sprite textures by (sprite, frame, width, height); an entry without a texture records
  // the last frame in which that size was asked for.
  std::unordered_map<std::uint64_t, Tex> art_;
  std::unordered_map<std::uint64_t, std::uint64_t> asked_;
  std::unordered_map<SpriteId, Tex> pictures_;
  std::map<std::tuple<FontId, Colour, std::string>, Tex> text_;
  std::unordered_map<std::string, std::string> svg_files_;
  std::vector<std::string> missing_logged_;
};

}  // namespace heartfill::sdl
