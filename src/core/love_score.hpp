// The love score of two names.
#pragma once

#include <cstdint>
#include <string_view>

namespace heartfill::core {

// The score of the join of `his` and `her` (his first). The join is read as UTF-8 and compared
// one code point at a time; a byte that does not start a well-formed UTF-8 sequence counts as a
// character of its own, distinct from every code point. Each distinct character's count is
// listed in order of first appearance, the list is folded pair by pair from the outside in
// (two-digit sums and middle values split into their digits) until at most two values or the
// list 1, 0, 0 remain, and those values written side by side are read as a decimal number.
//
// The empty join gives 0. A score whose digits do not fit a signed 64-bit integer (only joins of
// billions of characters can produce one) is returned as INT64_MAX.
std::int64_t love_score(std::string_view his, std::string_view her);

}  // namespace heartfill::core
