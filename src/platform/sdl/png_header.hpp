// The size of a PNG picture read from its header alone, so that an oversized download is
// refused before anything decodes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace heartfill::sdl {

struct PngSize {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
};

// The width and height of the IHDR chunk, which a valid PNG carries first, right after the
// eight-byte signature; nothing when the data is not a PNG or is too short to hold one.
std::optional<PngSize> png_size(std::string_view data);

// The bytes png_size needs.
inline constexpr std::size_t png_head_bytes = 24;

// The largest side a downloaded picture may have, and the most bytes it may take.
inline constexpr std::uint32_t max_picture_side = 4096;
inline constexpr std::size_t max_picture_bytes = std::size_t{8} << 20;

// Why downloaded bytes may not be decoded, judged from their first png_head_bytes alone: not a
// PNG, or larger than max_picture_side on a side. Nothing when they may.
std::optional<std::string> refuse_picture(std::string_view head);

}  // namespace heartfill::sdl
