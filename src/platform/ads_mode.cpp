#include "platform/ads_mode.hpp"

#include <array>

namespace heartfill {

namespace {
// Every mode once; the name each takes on the command line is ads_mode_name's alone.
constexpr std::array<AdsMode, 3> every_mode = {AdsMode::test, AdsMode::none, AdsMode::fail};
}  // namespace

std::optional<AdsMode> parse_ads_mode(std::string_view text) {
  for (AdsMode mode : every_mode)
    if (text == ads_mode_name(mode)) return mode;
  return std::nullopt;
}

const char* ads_mode_name(AdsMode mode) {
  switch (mode) {
    case AdsMode::test:
      return "test";
    case AdsMode::none:
      return "none";
    case AdsMode::fail:
      return "fail";
  }
  return "none";
}

}  // namespace heartfill
