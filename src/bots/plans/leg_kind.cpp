// Names and text forms of the trip legs.
#include "bots/plans/leg_kind.h"

#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace trip {

std::string_view name(LegTag tag) {
  switch (tag) {
    case LegTag::Ground: return "Ground";
    case LegTag::Boat: return "Boat";
    case LegTag::Air: return "Air";
  }
  return "?";
}

std::string text(const LegKind& leg) {
  switch (leg.tag) {
    case LegTag::Ground: return std::string(name(leg.tag));
    case LegTag::Boat:
    case LegTag::Air: return fmt::format("{}({})", name(leg.tag), leg.vehicle);
  }
  return "?";
}

std::string text(std::span<const LegKind> legs) {
  std::vector<std::string> items;
  for (const LegKind& item : legs) items.push_back(text(item));
  return fmt::format("[{}]", fmt::join(items, ", "));
}

}  // namespace trip
