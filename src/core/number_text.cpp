#include "core/number_text.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace heartfill::core {

namespace {

// A decimal number's text cut into its parts: [-] int_digits [. frac_digits] [e exponent].
struct DecimalText {
  bool negative = false;
  std::string_view int_digits;
  std::string_view frac_digits;
  long long exponent = 0;  // held within +-exponent_cap, which is far outside any double
};

constexpr long long exponent_cap = 1'000'000'000;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

std::size_t digits_from(std::string_view text, std::size_t at) {
  std::size_t end = at;
  while (end < text.size() && is_digit(text[end])) ++end;
  return end;
}

// The parts of a text that spells a decimal number whole, or nothing: digits before or after
// the point (at least one of the two), then an optional exponent of [eE], a sign and digits.
std::optional<DecimalText> split_decimal(std::string_view text) {
  DecimalText d;
  std::size_t at = 0;
  if (at < text.size() && text[at] == '-') {
    d.negative = true;
    ++at;
  }
  std::size_t end = digits_from(text, at);
  d.int_digits = text.substr(at, end - at);
  at = end;
  if (at < text.size() && text[at] == '.') {
    end = digits_from(text, ++at);
    d.frac_digits = text.substr(at, end - at);
    at = end;
  }
  if (d.int_digits.empty() && d.frac_digits.empty()) return std::nullopt;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    bool minus = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) minus = text[at++] == '-';
    end = digits_from(text, at);
    if (end == at) return std::nullopt;
    for (; at < end; ++at) {
      d.exponent = std::min(exponent_cap, d.exponent * 10 + (text[at] - '0'));
    }
    if (minus) d.exponent = -d.exponent;
  }
  if (at != text.size()) return std::nullopt;
  return d;
}

// The double nearest to [-]digits x 10^exponent, digits being decimal digits with no leading
// zero; nothing when it lies beyond the largest double or so near zero that it reads as zero.
// strtod is given no decimal point, the only part of its syntax a locale changes.
std::optional<double> nearest_double(bool negative, std::string_view digits, long long exponent) {
  if (digits.empty()) return negative ? -0.0 : 0.0;
  while (digits.back() == '0') {
    digits.remove_suffix(1);
    ++exponent;
  }
  // The leading digit's power of ten: above 308 every value overflows; far below the smallest
  // subnormal's (-324) every value reads as zero, and strtod is spared the exponent's length.
  const long long lead = exponent + static_cast<long long>(digits.size()) - 1;
  if (lead > 308 || lead < -400) return std::nullopt;
  std::string text;
  text.reserve(digits.size() + 24);
  if (negative) text += '-';
  text += digits;
  text += 'e';
  text += std::to_string(exponent);
  const double v = std::strtod(text.c_str(), nullptr);
  if (!std::isfinite(v) || v == 0) return std::nullopt;
  return v;
}

// The text of the numbers no way writes in digits.
std::optional<std::string> special_text(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v < 0 ? "-inf" : "inf";
  if (v == 0) return "0";  // also for -0, which reads back equal
  return std::nullopt;
}

// The significant digits and the power of ten of the leading one that printf's "%.*e" gives
// for v at `digits` digits, correctly rounded. The decimal point, whatever the locale makes of
// it, is skipped.
std::pair<std::uint64_t, int> scientific_digits(double v, int digits) {
  std::array<char, 64> buffer;
  const int n = std::snprintf(buffer.data(), buffer.size(), "%.*e", digits - 1, v);
  std::uint64_t mantissa = 0;
  int i = 0;
  for (; i < n && buffer[static_cast<std::size_t>(i)] != 'e'; ++i) {
    const char c = buffer[static_cast<std::size_t>(i)];
    if (is_digit(c)) mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
  }
  const int exponent = i < n ? std::atoi(buffer.data() + i + 1) : 0;
  return {mantissa, exponent};
}

// Whether mantissa x 10^scale reads back as v.
bool reads_back(double v, std::uint64_t mantissa, int scale) {
  const std::string digits = std::to_string(mantissa);
  return nearest_double(v < 0, digits == "0" ? "" : digits, scale) == std::optional<double>(v);
}

// The fixed form of [-]mantissa x 10^scale for a value with a fraction: its digits with the
// point placed and trailing zeros of the fraction dropped.
std::string fixed_text(bool negative, std::uint64_t mantissa, int scale) {
  std::string digits = std::to_string(mantissa);
  while (digits.size() > 1 && digits.back() == '0' && scale < 0) {
    digits.pop_back();
    ++scale;
  }
  std::string out = negative ? "-" : "";
  const int point = static_cast<int>(digits.size()) + scale;  // digits before the point
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  }
  return out;
}

}  // namespace

namespace number_paths {

std::string portable_to_text(double v) {
  if (auto special = special_text(v)) return *special;
  std::array<char, 400> buffer;  // the largest doubles have 309 digits
  if (std::floor(v) == v) {
    // A whole number: printf writes its exact digits (no point, no grouping), which is the
    // shortest fixed form, every other of that length being farther from v.
    const int n = std::snprintf(buffer.data(), buffer.size(), "%.0f", v);
    return std::string(buffer.data(), static_cast<std::size_t>(n));
  }
  // With a fraction, fewer significant digits make a shorter fixed form: the first count of
  // digits at which the nearest such decimal reads back as v. Where v sits at a power of two,
  // its reading interval is lopsided and a neighbour of the nearest may read back when the
  // nearest does not.
  for (int digits = 1; digits <= 17; ++digits) {
    const auto [mantissa, exponent] = scientific_digits(v, digits);
    const int scale = exponent - (digits - 1);
    if (reads_back(v, mantissa, scale)) return fixed_text(v < 0, mantissa, scale);
    for (const std::uint64_t neighbour : {mantissa - 1, mantissa + 1}) {
      if (reads_back(v, neighbour, scale)) return fixed_text(v < 0, neighbour, scale);
    }
  }
  return "nan";  // cannot happen: 17 significant digits always read back
}

std::optional<double> portable_to_number(std::string_view text) {
  const std::optional<DecimalText> d = split_decimal(text);
  if (!d) return std::nullopt;
  std::string digits;
  digits.reserve(d->int_digits.size() + d->frac_digits.size());
  digits += d->int_digits;
  digits += d->frac_digits;
  const std::size_t first = digits.find_first_not_of('0');
  const std::string_view significant =
      first == std::string::npos ? std::string_view() : std::string_view(digits).substr(first);
  const long long fraction = static_cast<long long>(d->frac_digits.size());
  return nearest_double(d->negative, significant, std::max(-exponent_cap, d->exponent) - fraction);
}

#if defined(__cpp_lib_to_chars)

std::string charconv_to_text(double v) {
  if (auto special = special_text(v)) return *special;
  // The longest shortest-fixed form is that of the smallest subnormal: "0." followed by 323
  // zeros and a digit; the largest doubles have 309 integer digits.
  std::array<char, 400> buffer;
  auto [end, ec] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), v, std::chars_format::fixed);
  if (ec != std::errc{}) return "nan";  // cannot happen with this buffer size
  return std::string(buffer.data(), end);
}

std::optional<double> charconv_to_number(std::string_view text) {
  // from_chars also takes "inf", "nan" and their spellings; the text is checked first.
  if (!split_decimal(text)) return std::nullopt;
  double v = 0;
  auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(v)) {
    return std::nullopt;
  }
  return v;
}

#endif

}  // namespace number_paths

#ifndef HEARTFILL_PORTABLE_NUMBERS
#define HEARTFILL_PORTABLE_NUMBERS 0
#endif

#if defined(__cpp_lib_to_chars) && !HEARTFILL_PORTABLE_NUMBERS

std::string number_to_text(double v) {
  return number_paths::charconv_to_text(v);
}
std::optional<double> text_to_number(std::string_view text) {
  return number_paths::charconv_to_number(text);
}

#else

std::string number_to_text(double v) {
  return number_paths::portable_to_text(v);
}
std::optional<double> text_to_number(std::string_view text) {
  return number_paths::portable_to_number(text);
}

#endif

std::optional<long long> text_to_whole(std::string_view text) {
  const std::size_t first = !text.empty() && text[0] == '-' ? 1 : 0;
  if (first == text.size() || digits_from(text, first) != text.size()) return std::nullopt;
  long long n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return n;
}

std::optional<std::uint64_t> text_to_count(std::string_view text) {
  if (text.empty() || digits_from(text, 0) != text.size()) return std::nullopt;
  std::uint64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return n;
}

}  // namespace heartfill::core
