#include "platform/ads_mode.hpp"

namespace heartfill {

std::optional<AdsMode> parse_ads_mode(std::string_view text) {
  if (text == "test") return AdsMode::test;
  if (text == "none") return AdsMode::none;
  if (text == "fail") return AdsMode::fail;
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
