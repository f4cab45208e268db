// Renders the runtime's draw lists with an SDL_Renderer onto the rendering surface. Internal to
// the SDL host.
//
// What is kept from frame to frame, so that a steady frame costs little more than copying:
// - one picture per sprite frame, rasterised from its SVG at the size it has on the surface
//   (a sprite's labels, from the manifest, are composed into its frames at the same time), in one
//   raster. Off-screen (a software renderer on our surface) the raster's pixels themselves are
//   kept and blitted where drawn at their own size, so that no texture copy is made of them; a
//   texture is made only for scaled, turned or mirrored copies, and in a window always;
// - what the first raster of a sprite frame showed (opaque, one solid colour): a solid frame is
//   a filled rectangle at any size from then on and is never rastered again;
// - a texture at the drawn size for a sprite drawn unrotated at another scale for a few frames
//   running (the backdrop, stretched over the visible bounds), at most one new one a frame, so
//   that it is scaled once and not in every frame; transient scales (a pop-in) draw from the
//   plain texture meanwhile. Art first drawn stretched up is rastered at that size at once;
// - on the software renderer, a texture per degree for turned sprites, so that a turned
//   sprite costs one blended copy and not a rotation a frame;
// - one texture per rendered line of text, keyed by text, font and colour, within a byte cap;
//   a line far wider than the surface is rendered only for its part on the surface.
// Destination rectangles have whole-pixel edges and, where a texture is drawn at its own size,
// exactly that size. Draws are clipped to the surface before they reach SDL, so no draw
// allocates for what lies off it. Fully opaque art is copied without blending, and textures
// unused for a while are released.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/folder_storage.hpp"
#include "platform/sdl/art_rasters.hpp"
#include "platform/sdl/sdl_fonts.hpp"
#include "platform/sprites.hpp"

namespace heartfill::sdl {

struct RenderCounters {
  std::uint64_t text_renders = 0;    // lines rendered by the font engine
  std::uint64_t art_rasterised = 0;  // sprite textures made from their SVG
  std::uint64_t clears = 0;          // frames that began by clearing the surface
  std::uint64_t opaque_copies = 0;   // sprite copies without blending
  std::uint64_t text_bytes = 0;      // pixels the text cache holds now, in bytes
  std::uint64_t scaled_copies = 0;   // copies whose destination size is not their source's
  std::uint64_t turned_made = 0;     // turned textures made (one per sprite, size, degree)
  std::uint64_t partial_frames = 0;  // frames drawn again only where they changed
  std::uint64_t drawn_pixels = 0;    // pixels of the areas drawn again, whole frames included
  std::uint64_t rounds_made = 0;     // textures of rounded rectangles made
};

class DrawRenderer {
 public:
  // The art's rasters come from `rasters`, which outlives the renderer.
  DrawRenderer(SDL_Renderer* renderer, SdlFonts& fonts, ArtRasters& rasters, LogSink log);
  ~DrawRenderer();
  DrawRenderer(const DrawRenderer&) = delete;
  DrawRenderer& operator=(const DrawRenderer&) = delete;

  void set_sprites(const SpriteTable* sprites) { sprites_ = sprites; }
  // The surface the renderer draws on, when it is a software renderer on an ARGB8888 surface
  // of ours: blended fills are then done on its pixels directly.
  void set_direct_target(SDL_Surface* surface) { direct_ = surface; }
  // Draws a frame onto the renderer's current target, `over` (the host's own panels) over the
  // list through the same transform: clips to the port, clears (unless the first command
  // covers the surface with opaque art) and draws. Only the areas where the frame differs from
  // the one rendered before are drawn again, the rest of the target being kept: the target
  // must hold what this renderer drew last, or invalidate() be called first.
  void render(const DrawList& list, const std::vector<DrawCmd>& over = {});
  // The next frame is drawn whole (the target was changed by someone else, or a picture).
  void invalidate() { whole_ = true; }
  // Spends up to `seconds` making the pictures of labelled frames (a key face with its letter)
  // whose rasters the pool made ahead and no frame has drawn yet, at the size the last frame
  // would draw them: composing a label is the costly part of a frame first showing it (the
  // keyboard's opening shows 26), so it is done in frames with time to spare. Does nothing in
  // the renderer's first frames (see settled_frames) and once all are made.
  void prepare_ahead(double seconds);
  // The target pixels the last render() drew again (the whole target for a whole frame).
  const std::vector<SDL_Rect>& last_areas() const { return last_areas_; }
  // Tests: rounded rectangles drawn as blended triangles every time (false), not copied from a
  // texture made once for each shape (true, the default), to compare the two.
  void round_textures(bool on) { round_textures_ = on; }

  // Run-time pictures: takes the surface's pixels (the caller keeps the surface).
  bool set_picture(SpriteId id, SDL_Surface* surface);
  void free_picture(SpriteId id);

  const RenderCounters& counters() const { return counters_; }

 private:
  // A picture to copy from: an SDL texture, or (a software renderer drawing on our surface)
  // the pixels themselves, which are blitted straight onto the surface where a copy is at their
  // own size, so that no texture holds a second copy of them and none is made at first sight;
  // a texture of them is made when a copy first needs one (scaled, turned, mirrored). Copies
  // take the colour, alpha and blending last set with set_mods. A large picture that is mostly
  // clear (the backdrop's scattered decoration) keeps only its blocks that show anything.
  struct Tex {
    SDL_Texture* texture = nullptr;
    SDL_Surface* pixels = nullptr;  // ARGB8888, owned
    std::vector<ShownBlock> tiles;  // instead of pixels: the blocks that show anything, owned
    Uint8 mod_r = 255, mod_g = 255, mod_b = 255, mod_a = 255;
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    bool ok() const { return texture || pixels || !tiles.empty(); }
    int w = 0, h = 0;
    bool opaque = false;
    bool solid = false;  // every pixel the same opaque colour
    SDL_Color solid_colour{255, 255, 255, 255};
    std::uint64_t last_used = 0;
    bool pinned = false;   // the plain size of a sprite frame: kept
    float cx = 0, cy = 0;  // a turned texture: where the turning centre lies in it
    std::uint64_t bytes() const { return 4ull * static_cast<std::uint64_t>(w) * h; }
  };
  // What the first raster of a sprite frame showed.
  struct Look {
    bool opaque = false;
    bool solid = false;
    SDL_Color colour{255, 255, 255, 255};
    std::uint64_t since = 0;  // the frame it was learned in
  };
  // A run of frames in which a size was asked for.
  struct Asked {
    std::uint64_t last = 0;
    int run = 0;
  };
  // A line's rendered piece: the bytes from `from` (a code point boundary), placed `offset`
  // layout units right of the line's start.
  struct Piece {
    std::size_t from = 0, count = std::string::npos;
    double offset = 0;
  };
  struct Mapping {
    double kx = 1, ky = 1;  // layout unit -> surface pixel
    double ox = 0, oy = 0;  // surface pixel of layout (0, 0)
    double sx(double lx) const { return ox + lx * kx; }
    double sy(double ly) const { return oy + ly * ky; }
  };

  void begin(const ViewTransform& t);
  // The surface pixels a command may touch (widened by a margin), as x0, y0, x1, y1.
  SDL_Rect bounds(const DrawCmd& c);
  // The areas where `now` differs from what was drawn last (a few rectangles).
  std::vector<SDL_Rect> damage(const std::vector<DrawCmd>& now);
  // Whether the command is drawn as copies at the textures' own sizes or fills (which an area's
  // edge cuts exactly), not scaled or turned by SDL.
  bool exact(const DrawCmd& c);
  // Whether the command is a straight sprite drawn scaled from its plain texture while a
  // texture at its drawn size may still be made.
  bool awaits_texture(const DrawCmd& c);
  void draw_area(const SDL_Rect& area, bool whole, bool covered, const DrawList& list,
                 const std::vector<DrawCmd>& over);
  void draw(const DrawCmd& c);
  void draw_sprite(const DrawCmd& c);
  void draw_part(const DrawCmd& c);
  void draw_rect(const DrawCmd& c);
  void draw_text(const DrawCmd& c);
  void fill(const SDL_FRect& dst, SDL_Color colour);
  // A filled rectangle with rounded corners and an edge that fades over `soft` pixels, in
  // surface pixels.
  void fill_round(double x1, double y1, double x2, double y2, double radius, double soft,
                  SDL_Color colour);
  // Rounded rectangles: a texture per shape, colour and place within a pixel, made when first
  // drawn; nullptr when it cannot be made. `at` gets the surface pixel of its top-left corner.
  Tex* round_texture(double x1, double y1, double x2, double y2, double radius, double soft,
                     SDL_Color colour, SDL_Point& at);
  void evict_rounds();
  // Copies src of the texture to dst, clipped to the clip rectangle first.
  void copy(Tex& t, const SDL_Rect* src, const SDL_FRect& dst);
  bool covers_surface(const DrawCmd& c, const ViewTransform& t);
  Tex* sprite_texture(SpriteId spr, int frame, const SpriteInfo& info, int vw, int vh);
  Tex* turned_texture(SpriteId spr, int frame, const SpriteInfo& info, const Tex& upright,
                      double angle, SDL_FPoint& centre);
  Piece visible_piece(const DrawCmd& c, const std::string& line, double lx, double width);
  void trim_text(std::uint64_t room);

  Tex* frame_texture(SpriteId spr, int frame, int w, int h, bool pinned);
  // The frame's raster with its label composed in; `look` is what the raster shows unless the
  // label changed it (then unknown).
  Raster make_frame_raster(const SpriteInfo& info, int frame, int w, int h,
                           std::optional<PixelLook>* look = nullptr);
  // Draws the frame's label (the manifest's labels=) into its rastered face.
  void compose_label(SDL_Surface* face, const SpriteInfo& info, int frame);
  // A picture of a copy of the surface's pixels, with what they show (looked at unless `look`
  // is given); the caller keeps the surface.
  Tex make_tex(SDL_Surface* s, const std::optional<PixelLook>& look = std::nullopt);
  // The same from a surface it takes: kept as the pixels to copy from where the renderer draws
  // on our surface, otherwise made a texture of and freed.
  Tex adopt_tex(SDL_Surface* s, const std::optional<PixelLook>& look = std::nullopt);
  // The same from a frame's raster, whole or as its shown blocks.
  Tex adopt_tex(Raster r, const std::optional<PixelLook>& look);
  // Where the renderer cannot draw from pixels, t's texture is made and its pixels let go of.
  void keep_as_drawn(Tex& t);
  // The texture of t, made from its pixels if it has none yet, with t's mods.
  SDL_Texture* texture_of(Tex& t);
  void set_mods(Tex& t, Uint8 r, Uint8 g, Uint8 b, Uint8 a, SDL_BlendMode blend);
  static void release(Tex& t);
  // Keeps only the blocks of t's pixels that show anything, when that saves much.
  static void keep_shown_blocks(Tex& t);
  void evict();

  SDL_Renderer* renderer_;
  SdlFonts& fonts_;
  ArtRasters& rasters_;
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
  std::unordered_map<std::uint64_t, Asked> asked_;
  std::unordered_map<std::uint32_t, Look> looks_;        // by (sprite, frame)
  std::map<std::pair<std::uint64_t, int>, Tex> turned_;  // by (texture key, degrees)
  std::unordered_map<std::uint64_t, SDL_Surface*>
      upright_;  // the pixels turned textures start from
  // The piece of the last over-wide line drawn, by (font, line), with the x it was drawn at.
  std::map<std::pair<FontId, std::string>, std::pair<double, Piece>> pieces_;
  std::unordered_map<SpriteId, Tex> pictures_;
  std::map<std::tuple<FontId, Colour, std::string>, Tex> text_;
  bool software_ = false;
  // A rounded rectangle's texture by its outline relative to the texture, radius, soft band and
  // colour (0xRRGGBBAA).
  struct RoundKey {
    double x1, y1, x2, y2, radius, soft;
    std::uint32_t colour;
    auto operator<=>(const RoundKey&) const = default;
  };
  std::map<RoundKey, Tex> rounds_;
  bool round_textures_ = true;
  // What the target shows: the commands last drawn (list and over) and their transform.
  std::vector<DrawCmd> drawn_;
  ViewTransform drawn_transform_;
  bool whole_ = true;
  std::vector<SDL_Rect> last_areas_;
  std::uint64_t rastered_in_frame_ = 0;  // the frame of the last variant rastered
  // prepare_ahead's place in the sprite table: the next sprite and frame to look at.
  std::size_t ahead_sprite_ = 0;
  int ahead_frame_ = 0;
  std::uint64_t ahead_asked_ = 0;  // frames shown since the renderer was made
};

}  // namespace heartfill::sdl
