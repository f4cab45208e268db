// UTF-8 text as the hosts measure it.
#pragma once

#include <cstddef>
#include <string_view>

namespace heartfill {

// The number of code points of UTF-8 text: every byte but the continuation bytes (10xxxxxx)
// starts one. Broken sequences count by their lead bytes, so the count never exceeds the bytes.
std::size_t count_code_points(std::string_view text);

}  // namespace heartfill
