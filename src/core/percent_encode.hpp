// Percent-encoding of outside text placed into an address, so that it stays one value: every
// byte but the unreserved characters (A-Z a-z 0-9 - . _ ~) becomes %XX, UTF-8 byte by byte.
#pragma once

#include <string>
#include <string_view>

namespace heartfill::core {

std::string percent_encode(std::string_view text);

}  // namespace heartfill::core
