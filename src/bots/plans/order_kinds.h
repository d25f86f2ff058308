// Where a squad or a member is sent (`Goal`) and a member's place in its squad or vehicle (`Role`), as the side's
// orders carry them, with the printed forms the team traces show: "Flag(2)", "Point([105.5, -40.0])",
// "Follow(12)", "Passenger(5, 1)", and "Some(..)" / "None" for an optional role. A variant's numeric value is its
// tag; fields a variant does not carry stay 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bots {

enum class GoalTag : uint8_t { Flag = 0, Point = 1 };

struct Goal {
  GoalTag tag = GoalTag::Point;
  uint64_t flag = 0;  // Flag: the flag index
  float x = 0;        // Point: the ground point [m]
  float z = 0;

  bool operator==(const Goal&) const = default;
};

inline Goal flag_goal(uint64_t flag) { return Goal{.tag = GoalTag::Flag, .flag = flag}; }
inline Goal point_goal(float x, float z) { return Goal{.tag = GoalTag::Point, .x = x, .z = z}; }
// The flag index of a Flag goal; none for a Point.
inline std::optional<uint64_t> goal_flag(const Goal& goal) {
  if (goal.tag == GoalTag::Flag) return goal.flag;
  return std::nullopt;
}

enum class RoleTag : uint8_t { Leader = 0, Follow = 1, Drive = 2, Passenger = 3, Free = 4 };

struct Role {
  RoleTag tag = RoleTag::Free;
  uint64_t id = 0;    // Follow: the leader's player id; Drive and Passenger: the vehicle's object row
  uint64_t seat = 0;  // Passenger: the seat index

  bool operator==(const Role&) const = default;
};

std::string_view name(GoalTag tag);
std::string_view name(RoleTag tag);
// "Flag(0)", "Point([-12.0, 0.5])".
std::string text(const Goal& goal);
// "Leader", "Follow(12)", "Drive(7)", "Passenger(5, 0)", "Free".
std::string text(const Role& role);
// "None" or "Some(Follow(12))".
std::string text(const std::optional<Role>& role);

}  // namespace bots
