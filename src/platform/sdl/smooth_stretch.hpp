// A bilinear stretch of 32-bit pixels: smooth art stretched up from a smaller raster, pictures
// brought to another size. Each of a pixel's four bytes is mixed on its own, so any 32-bit
// format serves (alpha mixed as colour is, not premultiplied), both surfaces in the same one.
//
// The rule: a destination pixel's centre, mapped into the source rectangle in proportion, is
// held within the rectangle's outermost pixel centres; the pixel is the mix of the four source
// pixels around that point, each weighed by its nearness on each axis (to 1/4096 across and
// 1/32768 down), rounded to the nearest level. Against the same mix in exact arithmetic no byte
// is off by more than one level.
//
// Each source row the destination needs is widened across once, and each destination row is a
// mix of two widened rows: cheap for stretching up (a raster an eighth of the drawn size takes
// half the time of SDL's stretch), but a picture shrunk on both axes widens nearly every source
// row, so the decoder's shrinking of large downloads keeps SDL's. So do the drawing of a picture
// stretched (painter) and the picture cache's copies at steady sizes, which must show the same
// pixels as each other.
#pragma once

#include <SDL.h>

namespace heartfill::sdl {

// `from` of `src` stretched onto `onto` of `dst` (nullptr: the whole surface). False, with
// `dst` left as it was, when either surface is not 32 bits a pixel, their formats differ, or a
// rectangle is empty or reaches past its surface. Safe on any thread for surfaces of its own.
bool stretch_smooth(SDL_Surface* src, const SDL_Rect* from, SDL_Surface* dst, const SDL_Rect* onto);

}  // namespace heartfill::sdl
