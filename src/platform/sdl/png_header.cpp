/*
 * Checks the fixed first 24 bytes of a PNG and reads its size from them, without libpng;
 * refuse_picture turns the result into a message or nothing.
 */
#include "platform/sdl/png_header.hpp"

namespace heartfill::sdl {

namespace {

std::uint32_t be32(std::string_view d, std::size_t at) {
  // Through unsigned char first: a signed char of 0x80 or more would widen with its upper bits
  // set. The bytes 00 00 02 58 give 600.
  return (static_cast<std::uint32_t>(static_cast<unsigned char>(d[at])) << 24) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 1])) << 16) |
         (static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 2])) << 8) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + 3]));
}

}  // namespace

std::optional<PngSize> png_size(std::string_view data) {
  static constexpr std::string_view signature("\x89PNG\r\n\x1a\n", 8);
  // Signature (8), IHDR length (4), "IHDR" (4), width (4), height (4).
  if (data.size() < 24 || data.substr(0, 8) != signature) return std::nullopt;
  // IHDR's data is 13 bytes by the PNG standard, and only this chunk has the sizes at offsets 16
  // and 20.
  if (be32(data, 8) != 13 || data.substr(12, 4) != "IHDR") return std::nullopt;
  PngSize s{be32(data, 16), be32(data, 20)};
  if (s.width == 0 || s.height == 0) return std::nullopt;
  return s;
}

std::optional<std::string> refuse_picture(std::string_view head) {
  const auto size = png_size(head);
  if (!size) return "the reply is not a PNG picture";
  // A side of exactly max_picture_side passes.
  if (size->width > max_picture_side || size->height > max_picture_side) {
    return "the picture is " + std::to_string(size->width) + " x " + std::to_string(size->height) +
           ", larger than " + std::to_string(max_picture_side) + " on a side";
  }
  return std::nullopt;
}

}  // namespace heartfill::sdl
