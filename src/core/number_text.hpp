// Numbers as text and text as numbers, the one form the app writes and reads everywhere: the
// settings file, the art manifest, the font table, scripts, the command line and the storage's
// file names all read their numbers here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <version>

namespace heartfill::core {

// Plain decimal with no exponent: whole numbers without a fraction or decimal point ("0", "11",
// "-3"), other finite values in the shortest fixed form that reads back as the same number
// ("0.5", "0.1"; of the forms that short, the nearest). Negative zero is written "0";
// infinities and NaN as "inf", "-inf" and "nan".
std::string number_to_text(double v);

// The number a whole text spells in decimal: an optional '-', digits with an optional
// fraction, an optional exponent. Nothing else is accepted: no blanks, no '+', no hexadecimal,
// no "inf" or "nan", nothing after the number. Gives nothing for any other text and for values
// out of the range of a double (too large, or so small that they would read as zero).
std::optional<double> text_to_number(std::string_view text);

// A whole number a text spells: an optional '-' and decimal digits, nothing else, within the
// range of a long long. No exponent and no fraction ("1e2" and "1.0" are no whole numbers).
std::optional<long long> text_to_whole(std::string_view text);

// A count a text spells: decimal digits only (no sign), within the range of 64 bits.
std::optional<std::uint64_t> text_to_count(std::string_view text);

// The two ways the pair above is made. The standard library's floating-point <charconv> is
// exact and quick, but some C++ libraries lack it (libc++ 13, which emscripten 3.1.6 ships, and
// the older phone toolchains'); the portable way gives the same texts and numbers through
// strtod and snprintf, in a form no locale can change (no decimal point passes through either).
// text_to_number and number_to_text take <charconv> where the library has it, unless the build
// asks for the portable way (HEARTFILL_PORTABLE_NUMBERS); a test compares the two.
namespace number_paths {

std::string portable_to_text(double v);
std::optional<double> portable_to_number(std::string_view text);

#if defined(__cpp_lib_to_chars)
inline constexpr bool has_charconv = true;
std::string charconv_to_text(double v);
std::optional<double> charconv_to_number(std::string_view text);
#else
inline constexpr bool has_charconv = false;
#endif

}  // namespace number_paths

}  // namespace heartfill::core
