/*
 * Turns bytes into Base64 text and back, three bytes to four characters, by way of a 24-bit group
 * held in an integer. The encoder indexes the alphabet directly, while the decoder uses its
 * inverse, a table worked out from the same string at compile time. Decoding gives nothing at the
 * first fault, dropping the bytes already decoded.
 */
#include "core/base64.hpp"

#include <array>
#include <cstdint>

namespace heartfill::core {

namespace {

constexpr std::string_view alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

constexpr int not_base64 = -1;

// The six-bit value of each character, or not_base64.
constexpr std::array<int, 256> make_decode_table() {
  std::array<int, 256> table{};
  for (int& v : table) {
    v = not_base64;
  }
  for (std::size_t i = 0; i < alphabet.size(); ++i) {
    table[static_cast<unsigned char>(alphabet[i])] = static_cast<int>(i);
  }
  return table;
}

constexpr std::array<int, 256> decode_table = make_decode_table();

}  // namespace

std::string base64_encode(std::string_view bytes) {
  std::string out;
  // Each group of three bytes, even a partial one, takes four characters: 4 bytes give (4 + 2) / 3
  // * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Without the casts, a byte of 0x80 or above would be sign-extended over its neighbours' bits
    // where char is signed.
    const std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16 |
                            static_cast<unsigned char>(bytes[i + 1]) << 8 |
                            static_cast<unsigned char>(bytes[i + 2]);
    out += alphabet[n >> 18 & 63];
    out += alphabet[n >> 12 & 63];
    out += alphabet[n >> 6 & 63];
    out += alphabet[n & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // The absent bytes count as zero bits, so a lone 0x41 gives "QQ==".
    std::uint32_t n = static_cast<unsigned char>(bytes[i]) << 16;
    if (rest == 2) {
      n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    }
    out += alphabet[n >> 18 & 63];
    out += alphabet[n >> 12 & 63];
    out += rest == 2 ? alphabet[n >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

std::optional<std::string> base64_decode(std::string_view text) {
  if (text.size() % 4 != 0) {
    return std::nullopt;
  }
  std::string out;
  out.reserve(text.size() / 4 * 3);
  for (std::size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    // Padding: only in the last quantum, as "x==" or "xx=" after two or three characters.
    int padding = 0;
    if (last && text[i + 3] == '=') {
      padding = text[i + 2] == '=' ? 2 : 1;
    }
    std::uint32_t n = 0;
    // The table has no value for '=', so one not counted as padding, as in "ab=c" or "====", fails
    // here.
    for (int k = 0; k < 4 - padding; ++k) {
      const int v = decode_table[static_cast<unsigned char>(text[i + k])];
      if (v == not_base64) {
        return std::nullopt;
      }
      n |= static_cast<std::uint32_t>(v) << (18 - 6 * k);
    }
    out += static_cast<char>(n >> 16 & 0xFF);
    if (padding < 2) {
      out += static_cast<char>(n >> 8 & 0xFF);
    }
    if (padding < 1) {
      out += static_cast<char>(n & 0xFF);
    }
    // The bits that the padding leaves over must be zero, so every byte string has one text.
    const std::uint32_t leftover = padding == 2 ? (n & 0xFFFF) : padding == 1 ? (n & 0xFF) : 0;
    // "QR==" gives n = 0x411000, whose low 16 bits are not zero, so it is refused; "QQ==" gives
    // 0x410000, the byte 0x41.
    if (leftover != 0) {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace heartfill::core
