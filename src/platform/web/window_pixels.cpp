// The browser's window pixels: the frame's changed areas of the rendering surface go, unscaled,
// into a canvas of the surface's size (Module.hfSurface), and the browser draws that canvas
// scaled into the page's canvas (its own bilinear filter, in its own code), clipped to where
// the areas land. The surface's ARGB8888 pixels are blue, green, red, alpha in memory and a
// canvas takes red, green, blue, alpha: each area is reordered on its way (the bytes read as
// little-endian words, as on every browser's platform), opaque, here in the program (a loop in
// the page's script took 4-30 ms for a whole surface) into a band of rows the page then puts
// straight from the program's memory.
#include "platform/sdl/window_pixels.hpp"

#include <emscripten.h>
#include <wasm_simd128.h>

#include <algorithm>
#include <cstdint>

#include "platform/surface_fit.hpp"

namespace heartfill::sdl {

namespace {

// Puts w x h pixels, already in the canvas's order (red, green, blue, alpha), at (x, y) of the
// surface's canvas. The ImageData is a view of the program's memory, made anew each call (the
// memory's buffer changes when it grows), so nothing the size of an area is allocated here.
// The surface's canvas keeps its pixels in the page's memory (willReadFrequently asks for
// that), not the graphics processor's: putting a whole surface (a dimmed screen, 720 x 1280)
// into a canvas held there took 5-10 ms of the frame, waiting on the upload of the frame
// before, against under 1 ms here; the page's canvas takes it from there in its own drawing.
EM_JS(void, hf_put_area, (const unsigned char* rgba, int sw, int sh, int x, int y, int w, int h), {
  let s = Module.hfSurface;
  if (!s || s.canvas.width != sw || s.canvas.height != sh) {
    const canvas = document.createElement("canvas");
    canvas.width = sw;
    canvas.height = sh;
    s = Module.hfSurface = {
      canvas : canvas,
      g : canvas.getContext("2d", {willReadFrequently : true}),
      areas : []
    };
  }
  s.g.putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4), w, h), x,
                   y);
});

// Adds the area (x, y, w, h) of the surface to what hf_draw_areas draws next.
EM_JS(void, hf_note_area, (int x, int y, int w, int h), {
  if (Module.hfSurface) Module.hfSurface.areas.push([ x, y, w, h ]);
});

// `count` surface pixels (blue, green, red, alpha in memory) written to `out` in the canvas's
// order, opaque. Four at a time as one byte shuffle: the compiler left the loop over rows and
// columns scalar, 0.8-5.5 ms for a whole surface (a dimmed screen, 1.1 million pixels, in
// headless chromium on a busy machine), against 0.3-1.3 this way.
void to_canvas_order(const std::uint32_t* from, std::uint32_t* out, int count) {
  const v128_t opaque = wasm_i32x4_splat(static_cast<std::int32_t>(0xff000000u));
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    const v128_t v = wasm_v128_load(from + i);
    wasm_v128_store(out + i, wasm_v128_or(wasm_i8x16_shuffle(v, v, 2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8,
                                                             11, 14, 13, 12, 15),
                                          opaque));
  }
  for (; i < count; ++i) {
    const std::uint32_t v = from[i];
    out[i] = 0xff000000u | (v & 0xff00u) | ((v >> 16) & 0xffu) | ((v & 0xffu) << 16);
  }
}

// The most pixels reordered and put at once: an area is put in bands of rows within it, so that
// the reordered copy stays small (a phone's whole surface is some 4 MB).
constexpr int band_pixels = 64 * 1024;

// Draws the surface's canvas into the page's at (x, y) scaled by `scale`, where the areas put
// since the last call land (widened by the filter's reach), or all of it, bars black, when
// `whole`.
EM_JS(void, hf_draw_areas, (double x, double y, double scale, int whole), {
  const s = Module.hfSurface;
  const canvas = Module["canvas"];
  if (!s || !canvas) return;
  if (Module.hfPageCanvas != canvas) {
    Module.hfPageCanvas = canvas;
    Module.hfPage = canvas.getContext("2d");
  }
  const g = Module.hfPage;
  if (!g) return;
  g.save();
  if (whole) {
    g.fillStyle = "#000";
    g.fillRect(0, 0, canvas.width, canvas.height);
  } else {
    g.beginPath();
    for (const a of s.areas) {
      const x0 = Math.floor(x + a[0] * scale) - 2, y0 = Math.floor(y + a[1] * scale) - 2;
      const x1 = Math.ceil(x + (a[0] + a[2]) * scale) + 2;
      const y1 = Math.ceil(y + (a[1] + a[3]) * scale) + 2;
      g.rect(x0, y0, x1 - x0, y1 - y0);
    }
    g.clip();
  }
  g.imageSmoothingEnabled = true;
  g.imageSmoothingQuality = "low";
  g.drawImage(s.canvas, x, y, s.canvas.width * scale, s.canvas.height * scale);
  g.restore();
  s.areas = [];
});

}  // namespace

bool WindowPixels::writable(SDL_Window*) {
  return true;  // the page's canvas takes pixels through its 2D context
}

void WindowPixels::open(SDL_Window*) {
  // The page's canvas shows the page's own background until the first frame: nothing to pay
  // ahead.
}

std::uint64_t WindowPixels::show(SDL_Window* window, SDL_Surface* surface,
                                 const std::vector<SDL_Rect>& areas, bool whole) {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window, &w, &h);
  if (!surface || w <= 0 || h <= 0) return 0;
  whole = whole || w != w_ || h != h_ || surface->w != surface_w_ || surface->h != surface_h_;
  w_ = w, h_ = h, surface_w_ = surface->w, surface_h_ = surface->h;
  const auto* pixels = static_cast<const unsigned char*>(surface->pixels);
  const SDL_Rect all{0, 0, surface->w, surface->h};
  const SurfaceFit fit =
      fit_surface(Size{static_cast<double>(w), static_cast<double>(h)},
                  Size{static_cast<double>(surface->w), static_cast<double>(surface->h)});
  double sent = 0;
  for (const SDL_Rect& a : whole ? std::vector<SDL_Rect>{all} : areas) {
    SDL_Rect r;
    if (!SDL_IntersectRect(&a, &all, &r)) continue;
    const int band_rows = std::max(1, band_pixels / r.w);
    for (int y = r.y; y < r.y + r.h; y += band_rows) {
      const int rows = std::min(band_rows, r.y + r.h - y);
      staging_.resize(static_cast<std::size_t>(r.w) * static_cast<std::size_t>(rows));
      std::uint32_t* out = staging_.data();
      for (int row = 0; row < rows; ++row, out += r.w)
        to_canvas_order(
            reinterpret_cast<const std::uint32_t*>(pixels + (y + row) * surface->pitch) + r.x, out,
            r.w);
      hf_put_area(reinterpret_cast<const unsigned char*>(staging_.data()), surface->w, surface->h,
                  r.x, y, r.w, rows);
    }
    hf_note_area(r.x, r.y, r.w, r.h);
    sent += r.w * fit.scale * r.h * fit.scale;
  }
  if (sent == 0) return 0;
  hf_draw_areas(fit.x, fit.y, fit.scale, whole ? 1 : 0);
  return whole ? static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h)
               : static_cast<std::uint64_t>(sent);
}

}  // namespace heartfill::sdl
