// Names and printed forms of goals and roles.
#include "bots/plans/order_kinds.h"

#include <fmt/format.h>

#include "bots/plans/move_conditions.h"

namespace bots {

// Gives goals and roles their trace text, printing just the fields that the tag makes meaningful.
// The optional role wraps the plain role's text, and point coordinates go through
// tactics::float_text, so whole metres keep their ".0".
std::string_view name(GoalTag tag) {
  switch (tag) {
    case GoalTag::Flag: return "Flag";
    case GoalTag::Point: return "Point";
  }
  return "?";
}

std::string_view name(RoleTag tag) {
  switch (tag) {
    case RoleTag::Leader: return "Leader";
    case RoleTag::Follow: return "Follow";
    case RoleTag::Drive: return "Drive";
    case RoleTag::Passenger: return "Passenger";
    case RoleTag::Free: return "Free";
  }
  return "?";
}

std::string text(const Goal& goal) {
  switch (goal.tag) {
    case GoalTag::Flag: return fmt::format("Flag({})", goal.flag);
    case GoalTag::Point:
      // fmt gives meaning to braces alone, so the square brackets print as they stand.
      return fmt::format("Point([{}, {}])", tactics::float_text(goal.x), tactics::float_text(goal.z));
  }
  return "?";
}

std::string text(const Role& role) {
  switch (role.tag) {
    case RoleTag::Leader:
    case RoleTag::Free: return std::string(name(role.tag));
    case RoleTag::Follow:
    case RoleTag::Drive: return fmt::format("{}({})", name(role.tag), role.id);
    case RoleTag::Passenger: return fmt::format("Passenger({}, {})", role.id, role.seat);
  }
  return "?";
}

std::string text(const std::optional<Role>& role) {
  // An absent role stays distinct from a present one with the Free tag, which prints "Some(Free)".
  if (!role) return "None";
  return fmt::format("Some({})", text(*role));
}

}  // namespace bots
