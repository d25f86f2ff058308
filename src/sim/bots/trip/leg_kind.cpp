// Names and text forms of the trip legs.
#include "sim/bots/trip/leg_kind.h"

#include <fmt/format.h>

namespace trip {

// Turns trip legs into text: the list form joins the single-leg forms, which build on the tag's
// name; a tag outside the enumerators gives "?".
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
    // Leaves `vehicle` out, so all ground legs read alike.
    case LegTag::Ground: return std::string(name(leg.tag));
    case LegTag::Boat:
    case LegTag::Air: return fmt::format("{}({})", name(leg.tag), leg.vehicle);
  }
  return "?";
}

std::string text(std::span<const LegKind> legs) {
  std::string out = "[";
  for (size_t i = 0; i < legs.size(); ++i) {
    // No separator before the first leg: an empty list gives "[]", two ground legs "[Ground,
    // Ground]".
    if (i > 0) out += ", ";
    out += text(legs[i]);
  }
  return out + "]";
}

}  // namespace trip
