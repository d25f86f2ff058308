/*
 * Checks that a row index is tied to its table by type, settled at compile time with two tags, and
 * that indexing at or past the end, through the vector helper or the typed table, ends the process
 * with a message naming the row, the table and its size.
 */
#include "base/rows.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

namespace {

struct PlayerTag {
  static constexpr std::string_view table = "players";
};
struct ObjectTag {
  static constexpr std::string_view table = "control_objects";
};
using PlayerRow = base::Row<PlayerTag>;
using ObjectRow = base::Row<ObjectTag>;

// A row of one table is no row of another, nor a bare number, and stays 64 bits wide.
static_assert(!std::is_convertible_v<PlayerRow, ObjectRow>);
// Stricter than the convertibility check: this rules out an explicit cast too.
static_assert(!std::is_constructible_v<ObjectRow, PlayerRow>);
static_assert(!std::is_convertible_v<uint64_t, PlayerRow>);
static_assert(sizeof(PlayerRow) == 8);

TEST(RowDeathTest, RowPastTheEndStopsTheProgram) {
  std::vector<int> table = {1, 2};
  EXPECT_EQ(base::row(table, 1, "players"), 2);
  // The parentheses are escaped because EXPECT_DEATH matches a regular expression.
  EXPECT_DEATH(base::row(table, 2, "players"), "row 2 of players is past the end \\(2 rows\\)");
}

TEST(TableDeathTest, RowPastTheEndStopsTheProgramNamingTheTable) {
  base::Table<int, PlayerTag> players;
  EXPECT_EQ(players.push_back(1), PlayerRow(0));
  EXPECT_EQ(players.push_back(2), PlayerRow(1));
  EXPECT_EQ(players[PlayerRow(1)], 2);
  EXPECT_DEATH(players[PlayerRow(2)], "row 2 of players is past the end \\(2 rows\\)");
  const base::Table<int, ObjectTag> objects;
  EXPECT_DEATH(objects[ObjectRow(0)], "row 0 of control_objects is past the end \\(0 rows\\)");
}

}  // namespace
