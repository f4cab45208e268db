// Fuzzes the PNG header check that every downloaded picture passes before it is decoded: any
// bytes give a size only when they begin with the signature and an IHDR chunk, the size is the
// one those bytes spell, and the refusal agrees with the size limit.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/sdl/png_header.hpp"

namespace {

std::uint32_t spelled(std::string_view d, std::size_t at) {
  std::uint32_t v = 0;
  for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(d[at + i]);
  return v;
}

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "png header: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace heartfill::sdl;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto png = png_size(bytes);
  const auto refusal = refuse_picture(bytes);
  // Only the first png_head_bytes decide.
  const auto head = png_size(bytes.substr(0, png_head_bytes));
  if (png.has_value() != head.has_value()) fail("bytes after the head changed the answer");
  if (!png) {
    if (!refusal) fail("bytes that are no PNG were not refused");
    return 0;
  }
  if (size < png_head_bytes || bytes.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8) ||
      bytes.substr(12, 4) != "IHDR") {
    fail("a size from bytes that do not begin a PNG");
  }
  if (png->width != spelled(bytes, 16) || png->height != spelled(bytes, 20)) {
    fail("a size other than the header's");
  }
  if (png->width == 0 || png->height == 0) fail("an empty picture was taken");
  const bool too_large = png->width > max_picture_side || png->height > max_picture_side;
  if (too_large != refusal.has_value()) fail("the refusal disagrees with the size limit");
  return 0;
}
