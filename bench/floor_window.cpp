// The window floor: an empty 60 Hz loop, the least a window program that keeps stepping takes.
// A window of the app's size is made with a renderer and one cleared frame is shown; each frame
// then only takes the events and waits, paced by a timer, for the seconds given (default 20).
// Run for 0 seconds it is the start-up floor of a window: it ends after its first frame.
#include <SDL.h>

#include <cstdlib>

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        648, 1152, SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
  if (!renderer && window) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (!renderer) return 1;
  SDL_RenderClear(renderer);
  SDL_RenderPresent(renderer);
  const Uint64 start = SDL_GetPerformanceCounter();
  const double hz = static_cast<double>(SDL_GetPerformanceFrequency());
  for (long frame = 1;; ++frame) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
      if (ev.type == SDL_QUIT) frame = -1;
    }
    if (frame < 0) break;
    const double now = static_cast<double>(SDL_GetPerformanceCounter() - start) / hz;
    if (now > seconds) break;
    const double next = frame / 60.0;
    if (next > now) SDL_Delay(static_cast<Uint32>((next - now) * 1000));
  }
  SDL_DestroyRenderer(renderer);
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
