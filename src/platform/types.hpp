// Small value types shared by the runtime, the hosts and the app layers.
#pragma once

#include <cstdint>
#include <string>

namespace heartfill {

// Colours are 24-bit integers with red in the low byte and blue in the high byte.
using Colour = std::uint32_t;
inline constexpr Colour c_white = 16777215;
inline constexpr Colour c_red = 255;
inline constexpr Colour c_gray = 8421504;
inline constexpr Colour c_black = 0;

inline constexpr Colour make_colour(int r, int g, int b) {
  return static_cast<Colour>((r & 255) | ((g & 255) << 8) | ((b & 255) << 16));
}
inline constexpr int colour_red(Colour c) {
  return static_cast<int>(c & 255);
}
inline constexpr int colour_green(Colour c) {
  return static_cast<int>((c >> 8) & 255);
}
inline constexpr int colour_blue(Colour c) {
  return static_cast<int>((c >> 16) & 255);
}

enum class OsType { android, ios, windows, linux, macos, other };
const char* os_type_name(OsType os);

struct Size {
  double w = 0;
  double h = 0;
  bool operator==(const Size&) const = default;
};

struct LayoutPoint {
  double x = 0;
  double y = 0;
};

struct Rect {
  double x = 0;
  double y = 0;
  double w = 0;
  double h = 0;
  // Half-open: the left and top edges are inside, the right and bottom ones are not.
  bool contains(double px, double py) const {
    return px >= x && px < x + w && py >= y && py < y + h;
  }
  bool operator==(const Rect&) const = default;
};

// Key codes as the app's handlers see them.
inline constexpr int key_back = 8;
inline constexpr int key_r = 82;
inline constexpr int key_s = 83;

// Fonts: 0 to 11 are the numbered fonts of the language table (0-5 label fonts, 6-11 text
// fonts); font_button is the button-label font "font0", font_percent the percentage font "font1".
using FontId = int;
inline constexpr FontId font_button = 12;
inline constexpr FontId font_percent = 13;
inline constexpr int font_count = 14;

}  // namespace heartfill
