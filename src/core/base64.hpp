// Base64 with the standard alphabet and padding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace heartfill::core {

// The Base64 text of `bytes`: the standard alphabet, padded with '=' to a multiple of four
// characters, no line breaks.
std::string base64_encode(std::string_view bytes);

// The bytes of a Base64 text, or nothing when the text is not the exact form that
// base64_encode writes: its length is a multiple of four, it holds only characters of the
// standard alphabet, '=' stands only as the last one or two characters of the text, and the
// bits that padding leaves over are zero. Whitespace and line breaks are not accepted anywhere;
// callers cut the text at its line end first. The empty text decodes to no bytes.
std::optional<std::string> base64_decode(std::string_view text);

}  // namespace heartfill::core
