#include "platform/sdl/png_decoder.hpp"

#include <SDL.h>
#include <png.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <string>

namespace heartfill::sdl {

namespace {

constexpr const char* cannot_decode = "the PNG cannot be decoded: ";
constexpr const char* no_memory = "no memory for the picture";

void read_bytes(png_structp png, png_bytep data, png_size_t size) {
  static_cast<PngDecoder*>(png_get_io_ptr(png))->read(data, size);
}

// libpng's errors end in a jump back to the decoder's setjmp; its warnings are kept for the log.
void on_error(png_structp png, png_const_charp why) {
  static_cast<PngDecoder*>(png_get_error_ptr(png))->fail(why);
  png_longjmp(png, 1);
}

void on_warning(png_structp png, png_const_charp why) {
  static_cast<PngDecoder*>(png_get_error_ptr(png))->warn(why);
}

// ARGB8888 as its bytes lie in memory: blue, green, red, alpha on a little-endian machine.
constexpr png_uint_32 surface_format =
    SDL_BYTEORDER == SDL_LIL_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;

// A w x h ARGB8888 surface whose pixels are not cleared first (SDL's own are: for a 600 x 900
// picture 2 MB written once for nothing, a millisecond or two of the band that starts it).
// Every row is written before the picture is taken. SDL_FreeSurface frees the pixels as it
// frees those of its own (SDL_free), the surface not being marked as holding another's.
SDL_Surface* uncleared_surface(int w, int h) {
  void* pixels = SDL_malloc(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
  if (!pixels) return nullptr;
  SDL_Surface* s =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, 4 * w, SDL_PIXELFORMAT_ARGB8888);
  if (!s) {
    SDL_free(pixels);
    return nullptr;
  }
  s->flags &= ~SDL_PREALLOC;
  return s;
}

}  // namespace

PngDecoder::PngDecoder(std::string_view png) : png_(png) {}

PngDecoder::~PngDecoder() {
  release();
  if (surface_) SDL_FreeSurface(surface_);
}

void PngDecoder::release() {
  if (!png_struct_) return;
  auto* png = static_cast<png_structp>(png_struct_);
  auto* info = static_cast<png_infop>(info_);
  png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
  png_struct_ = nullptr;
  info_ = nullptr;
}

void PngDecoder::read(unsigned char* into, std::size_t size) {
  if (size > png_.size() - at_) {
    png_error(static_cast<png_structp>(png_struct_), "read beyond end of data");
  }
  std::memcpy(into, png_.data() + at_, size);
  at_ += size;
}

void PngDecoder::fail(const char* why) {
  failure_ = std::string(cannot_decode) + why;
}

SDL_Surface* PngDecoder::take_surface() {
  if (!done_) return nullptr;
  SDL_Surface* s = surface_;
  surface_ = nullptr;
  return s;
}

bool PngDecoder::start() {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, on_error, on_warning);
  if (!png) {
    failure_ = no_memory;
    return false;
  }
  png_struct_ = png;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    failure_ = no_memory;
    return false;
  }
  info_ = info;
  if (setjmp(png_jmpbuf(png))) return false;  // fail() has said why
  png_set_read_fn(png, this, read_bytes);
  png_set_benign_errors(png, 1);
  png_read_info(png, info);
  if (png_get_bit_depth(png, info) == 16 ||
      png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) {
    whole_ = true;
    return true;
  }
  // The simplified reader's transforms for 8-bit pictures into ARGB8888, in its order: always
  // expanded (palette, low bit depths, tRNS to alpha), gray made colour, the input's gamma
  // sRGB unless the picture says otherwise, an opaque alpha added where there is none, the
  // output's gamma sRGB, blue first.
  png_set_expand(png);
  const png_byte type = png_get_color_type(png, info);
  if ((type & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
  png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  if ((type & PNG_COLOR_MASK_ALPHA) == 0 && !png_get_valid(png, info, PNG_INFO_tRNS))
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
  png_set_alpha_mode_fixed(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
  if constexpr (surface_format == PNG_FORMAT_BGRA) png_set_bgr(png);
  png_read_update_info(png, info);
  const png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  if (png_get_rowbytes(png, info) != static_cast<std::size_t>(w) * 4) {
    failure_ = std::string(cannot_decode) + "unexpected row layout";
    return false;
  }
  surface_ = uncleared_surface(static_cast<int>(w), static_cast<int>(h));
  if (!surface_) {
    failure_ = no_memory;
    return false;
  }
  return true;
}

void PngDecoder::read_whole() {
  release();
  // libpng's simplified reader keeps its warnings and errors in `image.message` and writes none
  // to standard error.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png_.data(), png_.size())) {
    failure_ = std::string(cannot_decode) + image.message;
    return;
  }
  image.format = surface_format;
  surface_ =
      SDL_CreateRGBSurfaceWithFormat(0, static_cast<int>(image.width),
                                     static_cast<int>(image.height), 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface_) {
    png_image_free(&image);
    failure_ = no_memory;
    return;
  }
  if (!png_image_finish_read(&image, nullptr, surface_->pixels, surface_->pitch, nullptr)) {
    failure_ = std::string(cannot_decode) + image.message;
    return;
  }
  if (image.warning_or_error & PNG_IMAGE_WARNING) warning_ = image.message;
  done_ = true;
}

bool PngDecoder::decode(int rows) {
  if (finished()) return true;
  if (!started_) {
    started_ = true;
    if (!start()) {
      release();
      return true;
    }
  }
  if (whole_) {
    read_whole();
    return true;
  }
  auto* png = static_cast<png_structp>(png_struct_);
  const int end = rows >= surface_->h - row_ ? surface_->h : row_ + rows;
  if (setjmp(png_jmpbuf(png))) {
    release();
    return true;
  }
  auto* pixels = static_cast<unsigned char*>(surface_->pixels);
  for (; row_ < end; ++row_) png_read_row(png, pixels + row_ * surface_->pitch, nullptr);
  if (row_ == surface_->h) {
    // As the simplified reader, nothing after the last row is read.
    done_ = true;
    release();
  }
  return finished();
}

bool warm_up_png_reading() {
  constexpr int side = 16;
  std::array<unsigned char, side * side * 3> rgb{};
  auto channel = [](int x, int y, int c) {
    return static_cast<unsigned char>((x * 16 + y * 5 + c * 40) & 0xff);
  };
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x)
      for (int c = 0; c < 3; ++c)
        rgb[static_cast<std::size_t>((y * side + x) * 3 + c)] = channel(x, y, c);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = side;
  image.height = side;
  image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr)) return false;
  std::string png(size, '\0');
  if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr))
    return false;
  png.resize(size);
  PngDecoder reader(png);
  reader.decode(side);
  SDL_Surface* s = reader.take_surface();
  bool same = s && s->w == side && s->h == side;
  for (int y = 0; same && y < side; ++y)
    for (int x = 0; same && x < side; ++x) {
      const Uint32 p = static_cast<const Uint32*>(s->pixels)[y * (s->pitch / 4) + x];
      const Uint32 want = 0xff000000u | static_cast<Uint32>(channel(x, y, 0)) << 16 |
                          static_cast<Uint32>(channel(x, y, 1)) << 8 | channel(x, y, 2);
      same = p == want;
    }
  SDL_FreeSurface(s);
  return same;
}

}  // namespace heartfill::sdl
