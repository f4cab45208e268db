// Renders the runtime's draw lists with an SDL_Renderer onto the rendering surface, drawing
// again only where a frame differs from the one before (damage.hpp). Internal to the SDL host.
//
// What is kept from frame to frame, so that a steady frame costs little more than copying, is
// in the renderer's parts: the sprite frames' textures (art_cache.hpp), turned sprites
// (turned_art.hpp), rounded rectangles (rounded_shapes.hpp), lines of text (text_cache.hpp) and
// the run-time pictures with a copy at the size each is drawn at (picture_cache.hpp),
// all pictures made by one TexMaker and drawn by one Painter (tex.hpp, painter.hpp). Off-screen
// (a software renderer on our surface) a picture's pixels themselves are kept and blitted where
// drawn at their own size, or stretched from them where scaled, so that no texture copy is made
// of them; a texture is made only for turned or mirrored copies, and in a window always.
// Destination rectangles have whole-pixel edges and, where a texture is drawn at its own size,
// exactly that size. Draws are clipped to the surface before they reach SDL, so no draw
// allocates for what lies off it. Fully opaque art is copied without blending, and textures
// unused for a while are released.
// Under a veil (a half-transparent fill over the whole port, such as the house advert's
// dimming) on our surface, the pixels of what lies beneath it are kept apart and drawn again
// only where that changes: a frame whose veil deepens or whose advert grows blends the veil
// over the kept pixels and draws what lies over it, not the whole screen again.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/canvas.hpp"
#include "platform/folder_storage.hpp"
#include "platform/sdl/art_cache.hpp"
#include "platform/sdl/art_rasters.hpp"
#include "platform/sdl/damage.hpp"
#include "platform/sdl/painter.hpp"
#include "platform/sdl/picture_cache.hpp"
#include "platform/sdl/pixels_ahead.hpp"
#include "platform/sdl/rounded_shapes.hpp"
#include "platform/sdl/sdl_fonts.hpp"
#include "platform/sdl/tex.hpp"
#include "platform/sdl/text_cache.hpp"
#include "platform/sdl/turned_art.hpp"
#include "platform/sprites.hpp"

namespace heartfill::sdl {

struct RenderCounters {
  std::uint64_t text_renders = 0;    // lines rendered by the font engine
  std::uint64_t art_rasterised = 0;  // sprite textures made from their SVG
  std::uint64_t clears = 0;          // frames that began by clearing the surface
  std::uint64_t opaque_copies = 0;   // sprite copies without blending
  std::uint64_t text_bytes = 0;      // pixels and textures the text cache holds, in bytes
  std::uint64_t scaled_copies = 0;   // copies whose destination size is not their source's
  std::uint64_t turned_made = 0;     // turned textures made (one per sprite, size, degree)
  std::uint64_t turned_ahead = 0;    // of those, made ahead on a worker
  std::uint64_t partial_frames = 0;  // frames drawn again only where they changed
  std::uint64_t drawn_pixels = 0;    // pixels of the areas drawn again, whole frames included
  std::uint64_t rounds_made = 0;     // textures of rounded rectangles made
  std::uint64_t rounds_ahead = 0;    // of those, made from pixels a thread made ahead of need
};

class DrawRenderer {
 public:
  // The art's rasters come from `rasters`, which outlives the renderer.
  DrawRenderer(SDL_Renderer* renderer, SdlFonts& fonts, ArtRasters& rasters, LogSink log);
  ~DrawRenderer();
  DrawRenderer(const DrawRenderer&) = delete;
  DrawRenderer& operator=(const DrawRenderer&) = delete;

  void set_sprites(const SpriteTable* sprites) { art_.set_sprites(sprites); }
  // The surface the renderer draws on, when it is a software renderer on an ARGB8888 surface
  // of ours: blended fills are then done on its pixels directly.
  void set_direct_target(SDL_Surface* surface) { maker_.set_direct_target(surface); }
  // Draws a frame onto the renderer's current target, `over` (the host's own panels) over the
  // list through the same transform: clips to the port, clears (unless the first command
  // covers the surface with opaque art) and draws. Only the areas where the frame differs from
  // the one rendered before are drawn again, the rest of the target being kept: the target
  // must hold what this renderer drew last, or invalidate() be called first.
  void render(const DrawList& list, const std::vector<DrawCmd>& over = {});
  // The next frame is drawn whole (the target was changed by someone else, or a picture).
  void invalidate() { whole_ = true; }
  // Spends up to `seconds` making ahead the labelled frames' pictures (ArtCache::prepare_ahead).
  // A run-time picture needs no texture made ahead: on our surface its scaled copies (the house
  // advert growing in) are stretched from its pixels (Painter), and elsewhere it is one.
  void prepare_ahead(double seconds) { art_.prepare_ahead(seconds); }
  // Commands soon to be drawn through `t` (a panel just opened, first drawn in a frame to
  // come): their rounded rectangles begin to be made on threads (RoundedShapes::make_ahead),
  // their lines of text are rendered now and, with a veil among them, the pixels to keep what
  // lies beneath it begin to be made (update_beneath), so that the frame drawing them finds
  // them made. Draws nothing.
  void make_ahead(const std::vector<DrawCmd>& commands, const ViewTransform& t);
  // The target pixels the last render() drew again (the whole target for a whole frame; none
  // when the frame drew alike what the target shows).
  const std::vector<SDL_Rect>& last_areas() const { return last_areas_; }
  // Tests: rounded rectangles drawn as blended triangles every time (false), not copied from a
  // texture made once for each shape (true, the default), to compare the two.
  void round_textures(bool on) { rounds_.use_textures(on); }

  // Run-time pictures: takes the surface's pixels (the caller keeps the surface and does not
  // write to it while the picture is set: PictureCache::set).
  bool set_picture(SpriteId id, SDL_Surface* surface);
  void free_picture(SpriteId id);

  const RenderCounters& counters() const { return counters_; }

 private:
  const SpriteInfo* sprite_of(SpriteId spr) const {
    return art_.sprites() ? art_.sprites()->get(spr) : nullptr;
  }
  static Mapping mapping_of(const ViewTransform& t);
  // The port in whole surface pixels: what a frame through t is clipped to.
  static SDL_Rect port_of(const ViewTransform& t);
  void begin(const ViewTransform& t);
  // A rounded rectangle command in surface pixels through `m`; nothing for a plain rectangle.
  static std::optional<RoundRect> round_of(const DrawCmd& c, const Mapping& m);
  // The surface pixels a command may touch (widened by a margin), as x0, y0, x1, y1.
  SDL_Rect bounds(const DrawCmd& c);
  // How the damage between two lists of commands sees a command (damage.hpp).
  DamageRules damage_rules();
  // Whether the command is drawn as copies at the textures' own sizes or fills (which an area's
  // edge cuts exactly), not scaled or turned by SDL.
  bool exact(const DrawCmd& c);
  // Whether the command is a sprite turned at its own size on the software renderer, drawn
  // from a texture per degree (turned_art.hpp).
  bool turned_per_degree(const DrawCmd& c);
  // Such a command's turned texture, where it is made already.
  const Tex* made_turned(const DrawCmd& c);
  // Whether two commands that differ draw the same pixels: the same sprite turned per degree,
  // by angles within one degree's texture, and otherwise equal.
  bool alike(const DrawCmd& a, const DrawCmd& b);
  // Whether the command is a straight sprite drawn scaled from its plain texture while a
  // texture at its drawn size may still be made.
  bool awaits_texture(const DrawCmd& c);
  // What an area is drawn over: black (a whole frame clears the target), nothing (the first
  // command covers the surface with opaque art), or the kept layer beneath the veil at
  // drawn_[from - 1] with the veil blended on it.
  enum class Ground { black, covered, veiled };
  // Draws drawn_[from, to) again in `area` over `ground`.
  void draw_area(const SDL_Rect& area, bool whole, Ground ground, std::size_t from, std::size_t to);
  // The largest rectangle within `area` that an opaque picture among drawn_[from, to) is copied
  // over whole, whatever lies beneath it; empty when there is none.
  SDL_Rect covered_within(const SDL_Rect& area, std::size_t from, std::size_t to);
  // The index in `now` of a veil, a flat half-transparent fill over the whole port (a dimmed
  // screen under an advert) through `m`, when the renderer draws from pixels; now.size() when
  // there is none.
  std::size_t veil_of(const std::vector<DrawCmd>& now, const Mapping& m,
                      const SDL_Rect& port) const;
  // With a veil at drawn_[veil]: draws what lies beneath it again where that changed since it
  // was kept (all of it when `whole` or not kept yet), keeps those pixels in beneath_ and adds
  // the areas drawn to `areas`. False while there are no pixels to keep them in (the first
  // frame under a veil starts making them ready; without threads the next few make a band each).
  // `shown`: the commands the target shows, the last frame's.
  bool update_beneath(std::size_t veil, bool whole, Ground ground,
                      const std::vector<DrawCmd>& shown, AreaSet& areas);
  void draw(const DrawCmd& c);
  void draw_sprite(const DrawCmd& c);
  void draw_part(const DrawCmd& c);
  void draw_rect(const DrawCmd& c);
  void draw_text(const DrawCmd& c);
  bool covers_surface(const DrawCmd& c, const ViewTransform& t);
  // The pixels a sprite drawn unturned covers, edges on whole pixels.
  SDL_FRect straight_rect(const DrawCmd& c, const SpriteInfo& info) const;
  void evict();

  SDL_Renderer* renderer_;
  SdlFonts& fonts_;
  Mapping map_;
  std::uint64_t frame_ = 0;
  RenderCounters counters_;
  // The parts, after what they refer to.
  TexMaker maker_;
  Painter painter_;
  ArtCache art_;
  TurnedArt turned_;
  RoundedShapes rounds_;
  TextCache text_;
  PictureCache pictures_;
  bool software_ = false;
  // What the target shows: the commands last drawn (list and over) and their transform.
  std::vector<DrawCmd> drawn_;
  ViewTransform drawn_transform_;
  bool whole_ = true;
  std::vector<SDL_Rect> last_areas_;
  // Under a veil, what lies beneath it: its pixels (the target's size, over beneath_pixels_)
  // and, once kept, the commands they show, so that a frame whose veil or whatever lies over it
  // changes (the advert growing in) blends the veil over these again instead of drawing the
  // screen beneath anew. Kept while frames have a veil. target_veiled_: the last frame had a
  // veil and was drawn the plain way. Frame by frame:
  //   state    | frame                                             | next
  //   none     | no veil                                           | none
  //   none     | veil: drawn plain, the pixels begin to be made    | waiting
  //   none     | make_ahead given a veil: the pixels begin to be made | ahead
  //   none     | no veil, a picture held: the pixels begin to be   |
  //            |   made (without threads: a band a frame)          | ahead
  //   ahead    | no veil, a picture held                           | ahead
  //   ahead    | veil: waits for the pixels; where the last frame  |
  //            |   had no veil, draws the layer where it changed   |
  //            |   and keeps it as the veil is blended over it;    |
  //            |   else draws it whole                             | kept
  //   waiting  | veil: waits for the pixels, draws the layer whole | kept
  //   waiting  | veil, no threads: the next band of the pixels is  |
  //            |   made; drawn plain while some remain             | waiting
  //            |   the last made: draws the layer whole            | kept
  //   kept     | veil: draws the layer where it changed            | kept
  //   any      | no veil, no picture held: the pixels are let go   | none
  PixelsAhead beneath_pixels_;
  SDL_Surface* beneath_ = nullptr;
  bool beneath_kept_ = false;
  std::vector<DrawCmd> beneath_drawn_;
  bool target_veiled_ = false;
  bool beneath_ahead_ = false;  // the pixels were begun ahead of any veiled frame
  bool target_plain_ = false;   // the last frame had no veil: the target shows drawn_ plain
  // This frame keeps the layer in beneath_ as the veil is blended over it (the first frame
  // under a veil whose target showed the frame before plain), not by a copy before.
  bool keep_in_veil_ = false;
};

}  // namespace heartfill::sdl
