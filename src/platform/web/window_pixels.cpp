// The browser's window pixels: the frame's changed areas of the rendering surface go, unscaled,
// into a canvas of the surface's size (Module.hfSurface), and the browser draws that canvas
// scaled into the page's canvas (its own bilinear filter, in its own code), clipped to where
// the areas land. The surface's ARGB8888 pixels are blue, green, red, alpha in memory and a
// canvas takes red, green, blue, alpha: each area is reordered on its way (the bytes read as
// little-endian words, as on every browser's platform), opaque.
#include "platform/sdl/window_pixels.hpp"

#include <emscripten.h>

#include <algorithm>

#include "platform/surface_fit.hpp"

namespace heartfill::sdl {

namespace {

EM_JS(void, hf_put_area,
      (const unsigned char* pixels, int pitch, int sw, int sh, int x, int y, int w, int h), {
        let s = Module.hfSurface;
        if (!s || s.canvas.width != sw || s.canvas.height != sh) {
          const canvas = document.createElement("canvas");
          canvas.width = sw;
          canvas.height = sh;
          s = Module.hfSurface = {canvas : canvas, g : canvas.getContext("2d"), areas : []};
        }
        const image = s.g.createImageData(w, h);
        const out = new Uint32Array(image.data.buffer);
        let o = 0;
        for (let row = 0; row < h; ++row) {
          const from = (pixels + (y + row) * pitch) / 4 + x;
          for (let col = 0; col < w; ++col) {
            const v = HEAPU32[from + col];
            out[o++] = 0xff000000 | (v & 0xff00) | ((v >> 16) & 0xff) | ((v & 0xff) << 16);
          }
        }
        s.g.putImageData(image, x, y);
        s.areas.push([ x, y, w, h ]);
      });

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
    hf_put_area(pixels, surface->pitch, surface->w, surface->h, r.x, r.y, r.w, r.h);
    sent += r.w * fit.scale * r.h * fit.scale;
  }
  if (sent == 0) return 0;
  hf_draw_areas(fit.x, fit.y, fit.scale, whole ? 1 : 0);
  return whole ? static_cast<std::uint64_t>(w) * static_cast<std::uint64_t>(h)
               : static_cast<std::uint64_t>(sent);
}

}  // namespace heartfill::sdl
