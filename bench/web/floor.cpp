// The browser benchmark's floor: a minimal SDL2 program built the way the app is (the same
// libraries, flags and bundled data): it opens a window on the page's canvas, opens one bundled
// font, draws one line of text and one SVG picture, presents, and marks the first frame
// (window.heartfillMarks.first, ms since navigation), which the app's first main-screen frame is
// measured against.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <emscripten.h>

int main() {
  if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        360, 640, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  SDL_Renderer* renderer =
      window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  TTF_Font* font = TTF_OpenFont("/fonts/NotoSans-Regular.ttf", 36);
  SDL_Surface* picture = IMG_Load("/assets/art/key_letter.svg");
  if (!renderer || !font || !picture) return 1;
  SDL_Surface* text = TTF_RenderUTF8_Blended(font, "ROMEO + JULIET", SDL_Color{200, 30, 80, 255});
  SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, text);
  SDL_Texture* p = SDL_CreateTextureFromSurface(renderer, picture);
  SDL_SetRenderDrawColor(renderer, 253, 231, 238, 255);
  SDL_RenderClear(renderer);
  SDL_Rect at{20, 20, text->w, text->h};
  SDL_RenderCopy(renderer, p, nullptr, nullptr);
  SDL_RenderCopy(renderer, t, nullptr, &at);
  SDL_RenderPresent(renderer);
  EM_ASM({ (window.heartfillMarks = window.heartfillMarks || {}).first = performance.now(); });
  return 0;
}
