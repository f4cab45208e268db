// Fuzzes the path a downloaded picture takes in the SDL host: the header check on its first
// bytes, then (when it passes) the decoder's job, the PNG loader and the conversion. No input
// may crash either, and a picture that decodes has the size its header gave, within the limit.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sdl/picture_decoder.hpp"
#include "platform/sdl/png_header.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  IMG_Init(IMG_INIT_PNG);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace heartfill::sdl;
  if (size > max_picture_bytes) return 0;  // the transfer is cut before this
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (refuse_picture(bytes)) return 0;
  const PngSize header = *png_size(bytes);
  PictureDecoder::Done done = decode_png(1, bytes);
  if (!done.surface) {
    if (done.error.empty()) {
      std::fprintf(stderr, "picture load: no surface and no reason\n");
      std::abort();
    }
    return 0;
  }
  const bool as_header = static_cast<std::uint32_t>(done.surface->w) == header.width &&
                         static_cast<std::uint32_t>(done.surface->h) == header.height;
  const bool argb = done.surface->format->format == SDL_PIXELFORMAT_ARGB8888;
  SDL_FreeSurface(done.surface);
  if (!as_header || !argb) {
    std::fprintf(stderr, "picture load: a %s surface of another size than the header's\n",
                 argb ? "" : "non-ARGB");
    std::abort();
  }
  return 0;
}
