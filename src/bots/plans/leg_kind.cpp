// Names and text forms of the trip legs.
#include "bots/plans/leg_kind.h"

#include <vector>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace trip {

// Builds the trace text of trip legs: the list form runs the single-leg form on each item, which
// takes its word from the tag's name. A new travel kind needs a case in both switches, or it
// prints as "?".
std::string_view name(TravelKind tag) {
  switch (tag) {
    case TravelKind::Ground: return "Ground";
    case TravelKind::Boat: return "Boat";
    case TravelKind::Air: return "Air";
  }
  return "?";
}

std::string text(const LegKind& leg) {
  switch (leg.tag) {
    case TravelKind::Ground: return std::string(name(leg.tag));
    case TravelKind::Boat:
    case TravelKind::Air: return fmt::format("{}({})", name(leg.tag), leg.vehicle);
  }
  return "?";
}

std::string text(std::span<const LegKind> legs) {
  std::vector<std::string> items;
  for (const LegKind& item : legs) items.push_back(text(item));
  return fmt::format("[{}]", fmt::join(items, ", "));
}

}  // namespace trip
