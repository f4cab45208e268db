// A surface's PNG made a band of rows at a time: libpng's writer keeps its state between rows,
// so a frame loop without threads spreads a picture's encoding over frames (a phone's surface
// takes tens of milliseconds whole), and a writer thread makes it in one go. Internal to the SDL
// host.
//
//   state     event                          next
//   encoding  encode(rows): rows left        encoding
//   encoding  encode(rows): the last row     done     (png() holds the file)
//   encoding  libpng fails                   failed   (failure() says why)
#pragma once

#include <optional>
#include <string>

struct SDL_Surface;

namespace heartfill::sdl {

class PngEncoder {
 public:
  // `surface` (ARGB8888, as the host's surfaces are; any other is converted) is the caller's
  // and must outlive the encoder. Written as 8-bit RGBA.
  explicit PngEncoder(SDL_Surface* surface);
  ~PngEncoder();
  PngEncoder(const PngEncoder&) = delete;
  PngEncoder& operator=(const PngEncoder&) = delete;

  // Encodes up to `rows` more rows (all of them when `rows` is at least the height). True once
  // it is done or has failed.
  bool encode(int rows);
  bool finished() const { return done_ || failure_; }
  // The PNG's bytes, once done.
  const std::string& png() const { return png_; }
  // Why it failed, once failed.
  const std::optional<std::string>& failure() const { return failure_; }

  // For libpng's callbacks.
  void append(const unsigned char* data, std::size_t size) {
    png_.append(reinterpret_cast<const char*>(data), size);
  }
  void fail(const char* why) {
    failure_ = std::string("cannot encode the PNG: ") + why;
    png_.clear();
  }

 private:
  bool start();
  void release();

  SDL_Surface* surface_ = nullptr;    // the caller's, or converted_
  SDL_Surface* converted_ = nullptr;  // ours
  void* png_struct_ = nullptr;        // libpng's write and info structs
  void* info_ = nullptr;
  int row_ = 0;  // the next row to encode
  bool started_ = false;
  bool done_ = false;
  std::string png_;
  std::optional<std::string> failure_;
};

}  // namespace heartfill::sdl
