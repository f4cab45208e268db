/*
 * Times one opaque texture copy at a given size, building the surface, renderer and texture on a
 * change of size and keeping them for later runs, so that making them is not timed.
 */
#include "platform/sdl/floor_frame.hpp"

#include <SDL.h>

namespace heartfill::sdl {

FloorFrame::~FloorFrame() {
  drop();
}

// The reverse of the order they were made in: a renderer's textures go with it, so the texture
// must be destroyed first.
void FloorFrame::drop() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (surface_) SDL_FreeSurface(surface_);
  texture_ = nullptr;
  renderer_ = nullptr;
  surface_ = nullptr;
}

double FloorFrame::run(int w, int h) {
  if (w <= 0 || h <= 0) return 0;
  if (!surface_ || surface_->w != w || surface_->h != h) {
    drop();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* art = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (surface_) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (art && renderer_) {
      SDL_FillRect(art, nullptr, 0xFFF4E0E8u);
      texture_ = SDL_CreateTextureFromSurface(renderer_, art);
      // A texture made from a surface with alpha blends by default.
      if (texture_) SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    }
    SDL_FreeSurface(art);
    if (!texture_) return 0;
  }
  const Uint64 t0 = SDL_GetPerformanceCounter();
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  // SDL may queue the copy; flushing makes it happen within the timed span.
  SDL_RenderFlush(renderer_);
  return static_cast<double>(SDL_GetPerformanceCounter() - t0) /
         static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace heartfill::sdl
