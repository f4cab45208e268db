// The painter's scaled copies straight from a picture's pixels on our surface give, pixel for
// pixel, what the software renderer draws from a texture of the same pixels: stretched up and
// down, from fractional places, cut by the clip rectangle and the surface's edges, tinted,
// faded, blended or copied plain.
#include "platform/sdl/painter.hpp"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <tuple>
#include <vector>

#include "platform/sdl/tex.hpp"

namespace heartfill::test {
namespace {

constexpr int surface_w = 160, surface_h = 120;

// A surface with pixels that differ everywhere (so that an off-by-one place shows), opaque.
SDL_Surface* ground() {
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormat(0, surface_w, surface_h, 32, SDL_PIXELFORMAT_ARGB8888);
  auto* p = static_cast<std::uint32_t*>(s->pixels);
  for (int y = 0; y < surface_h; ++y)
    for (int x = 0; x < surface_w; ++x)
      p[y * (s->pitch / 4) + x] =
          0xff000000u | static_cast<std::uint32_t>(x * 1531 + y * 977) % 0xffffffu;
  return s;
}

// A 37 x 23 picture of gradients whose alpha varies (a quarter half-clear, none fully clear,
// so that it is kept whole, not as blocks).
SDL_Surface* picture(bool opaque) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 37, 23, 32, SDL_PIXELFORMAT_ARGB8888);
  auto* p = static_cast<std::uint32_t*>(s->pixels);
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      const std::uint32_t a = opaque ? 255u : (x < 18 && y < 11 ? 128u : 200u + (x + y) % 56u);
      p[y * (s->pitch / 4) + x] = a << 24 | static_cast<std::uint32_t>(x * 7) << 16 |
                                  static_cast<std::uint32_t>(y * 11) << 8 |
                                  static_cast<std::uint32_t>((x * y) % 256);
    }
  return s;
}

struct Case {
  const char* what;
  SDL_Rect src;  // w 0: the whole picture
  SDL_FRect dst;
  SDL_Rect clip;
  SDL_Color look;  // the colour and alpha it is drawn with
  bool blended;
  bool opaque;  // the picture
};

constexpr SDL_Color plain_look{255, 255, 255, 255};

// Draws the case on two like surfaces, from the picture's pixels and through a texture of
// them; the rows where the two differ.
int rows_differing(const Case& c);

TEST(PainterStretch, FromPixelsDrawsWhatTheSoftwareRenderersTextureCopyDraws) {
  const SDL_Rect all{0, 0, surface_w, surface_h};
  const SDL_Rect band{0, 50, 160, 40}, column{40, 0, 50, 120};
  const Case cases[] = {
      {"up", {}, {10, 12, 80, 50}, all, plain_look, true, false},
      {"down", {}, {5, 7, 20, 11}, all, plain_look, true, false},
      {"fractional place and size", {}, {10.6f, 3.3f, 51.7f, 40.2f}, all, plain_look, true, false},
      {"cut by the clip", {}, {-0.4f, 20, 120, 70}, {15, 30, 70, 40}, plain_look, true, false},
      {"a part, clipped", {4, 3, 20, 15}, {30.5f, 10.25f, 64, 48}, column, plain_look, true, false},
      {"tinted and faded", {}, {20, 20, 90, 60}, all, {200, 120, 40, 150}, true, false},
      {"faded, opaque picture", {}, {20, 20, 45, 30}, all, {255, 255, 255, 90}, true, true},
      {"plain copy, opaque picture", {}, {33.9f, 44.1f, 71, 52}, band, plain_look, false, true},
      {"plain copy, tinted", {}, {33, 44, 71, 52}, all, {100, 200, 255, 255}, false, true},
      {"own size, truncated", {}, {12.7f, 9.2f, 37.4f, 23.9f}, all, plain_look, true, false},
      {"past the surface's right and bottom", {}, {120, 90, 80, 60}, all, plain_look, true, false},
      {"past its left edge", {}, {-10.5f, 40, 60, 30}, all, plain_look, true, false},
      {"under a pixel wide", {}, {50, 50, 0.6f, 30}, all, plain_look, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(rows_differing(c), 0);
  }
}

// The same over places, sizes, clips and looks drawn from a seeded generator, so that the
// rounding of every edge is met on both sides.
TEST(PainterStretch, FromPixelsMatchesTheTextureCopyOverManyPlacings) {
  std::uint32_t seed = 12345;
  auto next = [&seed](int below) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
  };
  auto frac = [&next] { return static_cast<float>(next(1000)) / 1000.0f; };
  for (int i = 0; i < 300; ++i) {
    Case c{"", {}, {}, {}, plain_look, next(2) == 0, next(2) == 0};
    if (next(3) == 0) {
      c.src.x = next(20);
      c.src.y = next(12);
      c.src.w = 1 + next(37 - c.src.x);
      c.src.h = 1 + next(23 - c.src.y);
    }
    c.dst = SDL_FRect{static_cast<float>(next(200) - 40) + frac(),
                      static_cast<float>(next(160) - 40) + frac(), 1 + next(150) + frac(),
                      1 + next(110) + frac()};
    c.clip = SDL_Rect{next(60), next(40), 40 + next(120), 30 + next(90)};
    if (next(2) == 0) c.look.a = static_cast<Uint8>(next(256));
    if (next(3) == 0)
      c.look.r = static_cast<Uint8>(next(256)), c.look.b = static_cast<Uint8>(next(256));
    SCOPED_TRACE(::testing::Message() << "placing " << i);
    EXPECT_EQ(rows_differing(c), 0);
  }
}

int rows_differing(const Case& c) {
  int differing = -1;
  SDL_Surface* from_pixels = ground();
  SDL_Surface* through_texture = ground();
  SDL_Renderer* ra = SDL_CreateSoftwareRenderer(from_pixels);
  SDL_Renderer* rb = SDL_CreateSoftwareRenderer(through_texture);
  if (ra && rb) {
    sdl::TexMaker direct(ra, nullptr), textures(rb, nullptr);
    direct.set_direct_target(from_pixels);
    std::uint64_t scaled_a = 0, scaled_b = 0;
    sdl::Painter pa(direct, scaled_a), pb(textures, scaled_b);
    SDL_Surface* pic = picture(c.opaque);
    sdl::Tex ta = direct.make(pic), tb = textures.make(pic);
    SDL_FreeSurface(pic);
    EXPECT_NE(ta.pixels, nullptr);
    EXPECT_NE(tb.texture, nullptr);
    for (auto [painter, tex, renderer] : {std::tuple{&pa, &ta, ra}, std::tuple{&pb, &tb, rb}}) {
      sdl::set_mods(*tex, c.look.r, c.look.g, c.look.b, c.look.a,
                    c.blended ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
      painter->clip = c.clip;
      SDL_RenderSetClipRect(renderer, &c.clip);
      painter->copy(*tex, c.src.w > 0 ? &c.src : nullptr, c.dst);
      SDL_RenderFlush(renderer);
    }
    // The copies are counted alike, and none made a texture of the pixels.
    EXPECT_EQ(scaled_a, scaled_b);
    EXPECT_EQ(ta.texture, nullptr);
    differing = 0;
    for (int y = 0; y < surface_h; ++y)
      differing +=
          std::memcmp(static_cast<Uint8*>(from_pixels->pixels) + y * from_pixels->pitch,
                      static_cast<Uint8*>(through_texture->pixels) + y * through_texture->pitch,
                      4 * surface_w) != 0;
    sdl::release(ta);
    sdl::release(tb);
  }
  if (ra) SDL_DestroyRenderer(ra);
  if (rb) SDL_DestroyRenderer(rb);
  SDL_FreeSurface(from_pixels);
  SDL_FreeSurface(through_texture);
  return differing;
}

// A copy that changes nothing would pass the comparison above: the cases draw something.
TEST(PainterStretch, AScaledCopyChangesThePixelsItCovers) {
  SDL_Surface* target = ground();
  SDL_Surface* before = ground();
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
  ASSERT_NE(renderer, nullptr);
  {
    sdl::TexMaker maker(renderer, nullptr);
    maker.set_direct_target(target);
    std::uint64_t scaled = 0;
    sdl::Painter painter(maker, scaled);
    SDL_Surface* pic = picture(false);
    sdl::Tex t = maker.make(pic);
    SDL_FreeSurface(pic);
    sdl::set_mods(t, 255, 255, 255, 255, SDL_BLENDMODE_BLEND);
    painter.clip = SDL_Rect{0, 0, surface_w, surface_h};
    SDL_RenderSetClipRect(renderer, &painter.clip);
    painter.copy(t, nullptr, SDL_FRect{10, 12, 80, 50});
    SDL_RenderFlush(renderer);
    EXPECT_EQ(scaled, 1u);
    auto at = [](SDL_Surface* s, int x, int y) {
      return static_cast<std::uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
    };
    EXPECT_NE(at(target, 50, 37), at(before, 50, 37));  // inside
    EXPECT_EQ(at(target, 95, 70), at(before, 95, 70));  // outside
    sdl::release(t);
  }
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(target);
  SDL_FreeSurface(before);
}

// A veil's fill that keeps what it covers (the first frame under the house advert's dimming):
// the surface gets the same blend as the plain fill, and the kept surface the pixels as they
// were wherever the fill reached, within the clip and the surface (rows whose width is no
// multiple of the eight pixels blended at once included), and nothing elsewhere.
TEST(PainterFill, AFillKeepingWhatItCoversBlendsAsTheFillAndKeepsThePixelsBefore) {
  struct FillCase {
    const char* what;
    SDL_FRect dst;
    SDL_Rect clip;
    SDL_Color colour;
  };
  const SDL_Rect all{0, 0, surface_w, surface_h};
  const FillCase cases[] = {
      {"the whole surface", {0, 0, surface_w, surface_h}, all, {0, 0, 0, 204}},
      {"an odd width and place", {13, 7, 61, 33}, all, {20, 200, 90, 14}},
      {"cut by the clip", {0, 0, surface_w, surface_h}, {21, 30, 45, 19}, {255, 0, 0, 128}},
      {"past the surface's edges", {-9, 100, 200, 50}, all, {0, 0, 255, 77}},
  };
  const SDL_Surface* const before = ground();
  auto at = [](const SDL_Surface* s, int x, int y) {
    return static_cast<const std::uint32_t*>(s->pixels)[y * (s->pitch / 4) + x];
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.what);
    SDL_Surface* keeping = ground();
    SDL_Surface* plain = ground();
    SDL_Surface* kept =
        SDL_CreateRGBSurfaceWithFormat(0, surface_w, surface_h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* rk = SDL_CreateSoftwareRenderer(keeping);
    SDL_Renderer* rp = SDL_CreateSoftwareRenderer(plain);
    ASSERT_TRUE(rk && rp && kept);
    {
      sdl::TexMaker mk(rk, nullptr), mp(rp, nullptr);
      mk.set_direct_target(keeping);
      mp.set_direct_target(plain);
      std::uint64_t scaled = 0;
      sdl::Painter pk(mk, scaled), pp(mp, scaled);
      pk.clip = pp.clip = c.clip;
      pk.fill_keeping(c.dst, c.colour, kept);
      pp.fill(c.dst, c.colour);
    }
    SDL_Rect reached;
    SDL_Rect dst{static_cast<int>(c.dst.x), static_cast<int>(c.dst.y), static_cast<int>(c.dst.w),
                 static_cast<int>(c.dst.h)};
    ASSERT_TRUE(SDL_IntersectRect(&dst, &c.clip, &reached));
    ASSERT_TRUE(SDL_IntersectRect(&reached, &all, &reached));
    int wrong_blend = 0, wrong_kept = 0, changed_in = 0, changed_out = 0;
    for (int y = 0; y < surface_h; ++y)
      for (int x = 0; x < surface_w; ++x) {
        const SDL_Point p{x, y};
        const bool in = SDL_PointInRect(&p, &reached);
        wrong_blend += at(keeping, x, y) != at(plain, x, y);
        wrong_kept += at(kept, x, y) != (in ? at(before, x, y) : 0u);
        (in ? changed_in : changed_out) += at(keeping, x, y) != at(before, x, y);
      }
    EXPECT_EQ(wrong_blend, 0);
    EXPECT_EQ(wrong_kept, 0);
    // The fill did blend where it reached (the ground's black corner stays black under black)
    // and nowhere else.
    EXPECT_GT(changed_in, reached.w * reached.h * 9 / 10);
    EXPECT_EQ(changed_out, 0);
    SDL_DestroyRenderer(rk);
    SDL_DestroyRenderer(rp);
    SDL_FreeSurface(keeping);
    SDL_FreeSurface(plain);
    SDL_FreeSurface(kept);
  }
  SDL_FreeSurface(const_cast<SDL_Surface*>(before));
}

}  // namespace
}  // namespace heartfill::test
