// The side a player, an object or a point belongs to. 1 and 2 are the two sides and 0 is none (neutral, or "any
// side" where a record says so); a spawn group that no side holds yet is Unassigned. Scripts may name other
// numbers: a Side keeps the number as the script wrote it (64 bits hold every width the records read it in).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace base {

enum class Side : int64_t { Unassigned = -1, None = 0, One = 1, Two = 2 };

// "unassigned", "none", "1", "2"; "other" for a number the scripts made up.
constexpr std::string_view name(Side side) {
  switch (side) {
    case Side::Unassigned: return "unassigned";
    case Side::None: return "none";
    case Side::One: return "1";
    case Side::Two: return "2";
  }
  return "other";
}

// The index of a side in arrays kept per side (side 1 at 0, side 2 at 1); none for any other value.
constexpr std::optional<size_t> side_index(Side side) {
  switch (side) {
    case Side::One: return 0;
    case Side::Two: return 1;
    case Side::Unassigned:
    case Side::None: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace base
