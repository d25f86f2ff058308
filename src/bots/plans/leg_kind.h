// How one leg of a squad's trip is travelled, as the team trace of a failed trip lists the legs: on foot, or by
// boat or by air in the vehicle whose id the leg carries. Text: "Ground", "Boat(12)", a list in brackets.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace trip {

enum class TravelKind : uint64_t { Ground = 0, Boat = 1, Air = 2 };

std::string_view name(TravelKind tag);

struct LegKind {
  TravelKind tag = TravelKind::Ground;
  uint64_t vehicle = 0;  // Boat and Air: the id of the vehicle ridden

  bool operator==(const LegKind&) const = default;
};

// "Ground", "Boat(12)", "Air(3)".
std::string text(const LegKind& leg);
// "[Ground, Boat(12), Ground]"; "[]" when empty.
std::string text(std::span<const LegKind> legs);

}  // namespace trip
