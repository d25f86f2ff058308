#include "base/side.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Only the two sides have a place in the arrays kept per side; a number the scripts made up has none.
TEST(Side, OnlyTheTwoSidesIndexPerSideArrays) {
  struct Case {
    base::Side side;
    std::optional<size_t> index;
    std::string_view name;
  } cases[] = {
      {base::Side::One, 0, "1"},
      {base::Side::Two, 1, "2"},
      {base::Side::None, std::nullopt, "none"},
      {base::Side::Unassigned, std::nullopt, "unassigned"},
      {base::Side{7}, std::nullopt, "other"},
      {base::Side{uint32_t{0xFFFFFFFF}}, std::nullopt, "other"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(base::side_index(c.side), c.index) << c.name;
    EXPECT_EQ(base::name(c.side), c.name);
  }
}

}  // namespace
