// The window floor: a window of the app's size that shows one opaque copy of an 800 x 1422
// surface a frame, 60 frames a second, paced by a timer, for the seconds given (default 20).
#include <SDL.h>

#include <cstdlib>

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        648, 1152, SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE)
             : nullptr;
  if (!renderer && window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  SDL_Texture* surface = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                      SDL_TEXTUREACCESS_TARGET, 800, 1422)
                                  : nullptr;
  if (!surface) return 1;
  SDL_SetRenderTarget(renderer, surface);
  SDL_SetRenderDrawColor(renderer, 250, 228, 236, 255);
  SDL_RenderClear(renderer);
  SDL_SetRenderTarget(renderer, nullptr);
  SDL_SetTextureBlendMode(surface, SDL_BLENDMODE_NONE);
  const Uint64 start = SDL_GetPerformanceCounter();
  const double hz = static_cast<double>(SDL_GetPerformanceFrequency());
  for (long frame = 1;; ++frame) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      if (ev.type == SDL_QUIT) frame = -1;
    }
    if (frame < 0) break;
    SDL_RenderCopy(renderer, surface, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    const double now = static_cast<double>(SDL_GetPerformanceCounter() - start) / hz;
    if (now > seconds) break;
    const double next = frame / 60.0;
    if (next > now) SDL_Delay(static_cast<Uint32>((next - now) * 1000));
  }
  SDL_DestroyTexture(surface);
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
