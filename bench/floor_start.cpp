// The start-up floor: the least an off-screen run of the app must do before its first frame.
// It starts SDL as the off-screen host does, makes an 800 x 1422 surface with a software
// renderer on it, and exits.
#include <SDL.h>

int main() {
  if (SDL_Init(SDL_INIT_EVENTS) != 0) return 1;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 800, 1422, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  const int status = renderer ? 0 : 1;
  if (renderer) SDL_DestroyRenderer(renderer);
  if (surface) SDL_FreeSurface(surface);
  SDL_Quit();
  return status;
}
