#include "base/rows.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(RowDeathTest, RowPastTheEndStopsTheProgram) {
  std::vector<int> table = {1, 2};
  EXPECT_EQ(base::row(table, 1, "players"), 2);
  EXPECT_DEATH(base::row(table, 2, "players"), "row 2 of players is past the end \\(2 rows\\)");
}

}  // namespace
