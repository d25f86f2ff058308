// The generated Unicode case tables behind base/unicode.h.
#pragma once

#include <cstddef>

namespace base::unicode_table {

struct LowerPair {
  char32_t from;
  char32_t to;
};
struct Range {
  char32_t first;
  char32_t last;  // inclusive
};

extern const LowerPair LOWER[];
extern const std::size_t LOWER_COUNT;
extern const Range CASED[];
extern const std::size_t CASED_COUNT;
extern const Range CASE_IGNORABLE[];
extern const std::size_t CASE_IGNORABLE_COUNT;

}  // namespace base::unicode_table
