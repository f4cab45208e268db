// UTF-8 text walked by code point: the one rule for where a character begins. Every byte but a
// continuation byte (10xxxxxx) begins a code point, and the continuation bytes after it belong
// to it; a broken sequence so splits at its lead bytes and never inside a well-formed one, and
// no walk ever stops inside a sequence or runs past the text.
#pragma once

#include <cstddef>
#include <string_view>

namespace heartfill::core {

// Whether the byte is a continuation byte, which never begins a code point.
constexpr bool is_continuation(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// Where the code point after the one that begins at `at` begins: the next byte that is no
// continuation byte, or the text's end. At the end it stays there.
std::size_t next_boundary(std::string_view text, std::size_t at);

// Where the code point that ends just before `at` begins: the last byte before `at` that is no
// continuation byte, or 0. At 0 it stays there.
std::size_t previous_boundary(std::string_view text, std::size_t at);

// The number of code points: the bytes that begin one, so never more than the bytes.
// Continuation bytes at the very start begin none: a walk steps over them as one piece, and
// the count leaves them out.
std::size_t count_code_points(std::string_view text);

}  // namespace heartfill::core
