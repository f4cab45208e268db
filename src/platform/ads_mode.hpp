// The desktop's choice of test ad network (--ads test|none|fail): a value only, so that the
// command line and the monkey can name it in any build; the network itself is in
// platform/test_ads.
#pragma once

#include <optional>
#include <string_view>

namespace heartfill {

enum class AdsMode { test, none, fail };
std::optional<AdsMode> parse_ads_mode(std::string_view text);
const char* ads_mode_name(AdsMode mode);

}  // namespace heartfill
