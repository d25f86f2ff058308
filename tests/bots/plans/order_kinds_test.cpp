// The printed forms of goals and roles as the team traces show them.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bots/plans/order_kinds.h"

namespace {

using bots::Role;
using bots::RoleTag;

TEST(OrderKinds, GoalsAndRolesPrintAsTheTracesShowThem) {
  EXPECT_EQ(bots::text(bots::flag_goal(0)), "Flag(0)");
  // Coordinates keep one decimal even when whole, so -12 prints as -12.0, while flag, player and
  // seat numbers print as plain integers.
  EXPECT_EQ(bots::text(bots::point_goal(-12, 0.5f)), "Point([-12.0, 0.5])");
  EXPECT_EQ(bots::text(bots::point_goal(105.5f, -40)), "Point([105.5, -40.0])");
  EXPECT_EQ(bots::text(Role{.tag = RoleTag::Leader}), "Leader");
  EXPECT_EQ(bots::text(Role{.tag = RoleTag::Follow, .id = 12}), "Follow(12)");
  EXPECT_EQ(bots::text(Role{.tag = RoleTag::Drive, .id = 7}), "Drive(7)");
  EXPECT_EQ(bots::text(Role{.tag = RoleTag::Passenger, .id = 5, .seat = 0}), "Passenger(5, 0)");
  EXPECT_EQ(bots::text(Role{}), "Free");
  EXPECT_EQ(bots::text(std::optional<Role>{}), "None");
  EXPECT_EQ(bots::text(std::optional<Role>{Role{.tag = RoleTag::Follow, .id = 12}}), "Some(Follow(12))");
}

TEST(OrderKinds, TheTagsHoldTheVariantsValues) {
  // Pins the numeric values, so reordering the enumerators or inserting one before these fails
  // here.
  EXPECT_EQ(static_cast<int>(RoleTag::Free), 4);
  EXPECT_EQ(static_cast<int>(bots::GoalTag::Point), 1);
  EXPECT_EQ(bots::goal_flag(bots::flag_goal(3)), 3u);
  // A point goal must give no flag at all; its coordinate 3 must not be read as flag 3.
  EXPECT_EQ(bots::goal_flag(bots::point_goal(3, 3)), std::nullopt);
}

}  // namespace
