// The browser's window pixels: a surface of the canvas's size in device pixels, whose changed
// rectangles are put into the canvas's 2D context. The surface's ARGB8888 pixels are blue, green,
// red, alpha in memory and the canvas takes red, green, blue, alpha: each rectangle is reordered
// on its way (the canvas's bytes read as little-endian words, as on every browser's platform),
// opaque.
#include "platform/sdl/window_pixels.hpp"

#include <emscripten.h>

namespace heartfill::sdl {

namespace {

EM_JS(void, hf_put_pixels, (const unsigned char* pixels, int pitch, int x, int y, int w, int h), {
  const canvas = Module["canvas"];
  if (Module.hfPixelsCanvas != canvas) {
    Module.hfPixelsCanvas = canvas;
    Module.hfPixelsContext = canvas.getContext("2d");
  }
  const g = Module.hfPixelsContext;
  if (!g) return;
  const image = g.createImageData(w, h);
  const out = new Uint32Array(image.data.buffer);
  let o = 0;
  for (let row = 0; row < h; ++row) {
    const from = (pixels + (y + row) * pitch) / 4 + x;
    for (let col = 0; col < w; ++col) {
      const v = HEAPU32[from + col];
      out[o++] = 0xff000000 | (v & 0xff00) | ((v >> 16) & 0xff) | ((v & 0xff) << 16);
    }
  }
  g.putImageData(image, x, y);
});

}  // namespace

WindowPixels::~WindowPixels() {
  if (own_) SDL_FreeSurface(own_);
}

SDL_Surface* WindowPixels::surface(SDL_Window* window) {
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(window, &w, &h);
  if (w <= 0 || h <= 0) return nullptr;
  if (own_ && own_->w == w && own_->h == h) return own_;
  if (own_) SDL_FreeSurface(own_);
  own_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  return own_;
}

void WindowPixels::send(SDL_Window*, const SDL_Rect* rects, int count) {
  if (!own_) return;
  const auto* pixels = static_cast<const unsigned char*>(own_->pixels);
  for (int i = 0; i < count; ++i) {
    const SDL_Rect r = rects[i];
    if (r.w > 0 && r.h > 0) hf_put_pixels(pixels, own_->pitch, r.x, r.y, r.w, r.h);
  }
}

}  // namespace heartfill::sdl
