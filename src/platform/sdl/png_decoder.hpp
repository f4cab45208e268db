// A PNG's pixels read a band of rows at a time: libpng's reader keeps its state between rows,
// so a frame loop without threads spreads a picture's decoding over frames (a 600 x 900
// picture took 15-40 ms whole in a browser), and a worker thread reads it in one go. Internal
// to the SDL host.
//
// The rows' reader asks libpng for what its simplified reader does for ARGB8888 (the same
// transforms in the same order), so the pixels are the same; a picture of 16 bits a channel
// or interlaced, which that reader handles its own way, is read by the simplified reader
// whole, at the first call.
//
//   state     event                          next
//   reading   decode(rows): rows left        reading
//   reading   decode(rows): the last row     done     (take_surface() gives the picture)
//   reading   libpng fails                   failed   (failure() says why)
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct SDL_Surface;

namespace heartfill::sdl {

// Writes a small picture of the kind a download is (8-bit RGB, filtered rows) and reads it
// back with PngDecoder, once, so that the code a first download runs is ready before it comes:
// a browser compiles each function of the program on its first call, which put 4-12 ms on the
// frame a first picture began decoding in. True when it read back the pixels it wrote.
bool warm_up_png_reading();

class PngDecoder {
 public:
  // `png`'s bytes are the caller's and must outlive the decoder.
  explicit PngDecoder(std::string_view png);
  ~PngDecoder();
  PngDecoder(const PngDecoder&) = delete;
  PngDecoder& operator=(const PngDecoder&) = delete;

  // Reads up to `rows` more rows (all of them when `rows` is at least the height). True once
  // it is done or has failed.
  bool decode(int rows);
  bool finished() const { return done_ || failure_; }
  // The picture (ARGB8888), once done; the caller owns it. nullptr before, after a failure, or
  // once taken.
  SDL_Surface* take_surface();
  // Why it failed, once failed ("the PNG cannot be decoded: ..." or "no memory for the
  // picture").
  const std::optional<std::string>& failure() const { return failure_; }
  // What libpng warned of, if anything.
  const std::string& warning() const { return warning_; }

  // For libpng's callbacks.
  void read(unsigned char* into, std::size_t size);
  void fail(const char* why);
  void warn(const char* why) { warning_ = why; }

 private:
  bool start();
  void read_whole();
  void release();

  std::string_view png_;
  std::size_t at_ = 0;          // the next byte libpng reads
  void* png_struct_ = nullptr;  // libpng's read and info structs
  void* info_ = nullptr;
  SDL_Surface* surface_ = nullptr;  // ours until taken
  int row_ = 0;                     // the next row to read
  bool started_ = false;
  bool whole_ = false;  // read by the simplified reader
  bool done_ = false;
  std::optional<std::string> failure_;
  std::string warning_;
};

}  // namespace heartfill::sdl
