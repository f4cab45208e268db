/*
 * Feeds a surface's rows to libpng's writer and gathers the bytes it emits in a string. The first
 * encode call creates the writer and writes the header; later calls go on from row_ until the last
 * row closes the file. libpng returns output and errors through callbacks that carry the encoder's
 * pointer, and an error jumps to the setjmp of the step that is running.
 */
#include "platform/sdl/png_encoder.hpp"

#include <SDL.h>
#include <png.h>

#include <csetjmp>

namespace heartfill::sdl {

namespace {

void write_bytes(png_structp png, png_bytep data, png_size_t size) {
  static_cast<PngEncoder*>(png_get_io_ptr(png))->append(data, size);
}

void no_flush(png_structp) {}

// libpng's errors end in a jump back to the encoder's setjmp; its warnings change nothing.
void on_error(png_structp png, png_const_charp why) {
  static_cast<PngEncoder*>(png_get_error_ptr(png))->fail(why);
  // libpng forbids an error handler to return. The reason is stored first, since nothing after the
  // jump runs.
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

}  // namespace

PngEncoder::PngEncoder(SDL_Surface* surface) : surface_(surface) {
  if (surface_ && surface_->format->format != SDL_PIXELFORMAT_ARGB8888) {
    converted_ = SDL_ConvertSurfaceFormat(surface_, SDL_PIXELFORMAT_ARGB8888, 0);
    // A failed conversion leaves null here, which the check below turns into a failure, so
    // encode() returns before it touches the surface.
    surface_ = converted_;
  }
  if (!surface_) failure_ = std::string("cannot encode the PNG: ") + SDL_GetError();
}

PngEncoder::~PngEncoder() {
  release();
  if (converted_) SDL_FreeSurface(converted_);
}

void PngEncoder::release() {
  // Runs after an error, after the last row and again in the destructor; the nulls set below make
  // a repeat do nothing.
  if (!png_struct_) return;
  auto* png = static_cast<png_structp>(png_struct_);
  auto* info = static_cast<png_infop>(info_);
  png_destroy_write_struct(&png, info ? &info : nullptr);
  png_struct_ = nullptr;
  info_ = nullptr;
}

bool PngEncoder::start() {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, this, on_error, on_warning);
  if (!png) {
    failure_ = "cannot encode the PNG: no memory for libpng's writer";
    return false;
  }
  // Stored at once, so that release() can destroy the writer even when no info struct follows.
  png_struct_ = png;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    failure_ = "cannot encode the PNG: no memory for libpng's writer";
    return false;
  }
  info_ = info;
  if (setjmp(png_jmpbuf(png))) return false;  // on_error has said why
  png_set_write_fn(png, this, write_bytes, no_flush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(surface_->w),
               static_cast<png_uint_32>(surface_->h), 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // ARGB8888 is blue, green, red, alpha in memory on a little-endian machine.
  png_set_bgr(png);
  return true;
}

bool PngEncoder::encode(int rows) {
  if (finished()) return true;
  if (!started_) {
    started_ = true;
    if (!start()) {
      release();
      return true;
    }
  }
  auto* png = static_cast<png_structp>(png_struct_);
  auto* info = static_cast<png_infop>(info_);
  // Subtracting keeps a huge `rows` from overflowing: at row 880 of 900, 50 rows end at 900 and 10
  // rows at 890.
  const int end = rows >= surface_->h - row_ ? surface_->h : row_ + rows;
  // Each call needs its own jump target: the one set in start() became invalid when start()
  // returned.
  if (setjmp(png_jmpbuf(png))) {
    release();
    return true;
  }
  auto* pixels = static_cast<unsigned char*>(surface_->pixels);
  for (; row_ < end; ++row_) png_write_row(png, pixels + row_ * surface_->pitch);
  if (row_ == surface_->h) {
    png_write_end(png, info);
    done_ = true;
    release();
  }
  return finished();
}

}  // namespace heartfill::sdl
