// The split's selections, one linear pass each over the split's own lists.
#include "bots/plans/split_lists.h"

namespace split {

namespace {

// `out` is cleared before `list` is read, so the two must not share storage; narrowing a list into
// itself goes through `filter`.
template <class Keep>
void select(std::span<const uint64_t> list, std::vector<uint64_t>& out, Keep keep) {
  out.clear();
  for (uint64_t item : list)
    if (keep(item)) out.push_back(item);
}

template <class Keep>
void filter(std::vector<uint64_t>& list, Keep keep) {
  // `kept` never passes the entry being read, so each write lands on a slot already read. With 4,
  // 7, 9 and 7 refused, 9 moves to slot 1 and the size becomes 2. The resize only shrinks.
  size_t kept = 0;
  for (uint64_t item : list)
    if (keep(item)) list[kept++] = item;
  list.resize(kept);
}

}  // namespace

void in_play_flags(std::span<const FlagInfo> flags, std::vector<uint64_t>& out) {
  out.clear();
  for (uint64_t f = 0; f < flags.size(); ++f)
    if (flags[f].in_play == 1) out.push_back(f);
}

void own_flags(std::span<const uint64_t> list, std::span<const FlagInfo> flags, int32_t team,
               std::vector<uint64_t>& out) {
  select(list, out, [&](uint64_t f) { return flags[f].owner == team; });
}

void open_flags(std::span<const uint64_t> list, std::span<const FlagInfo> flags, int32_t team,
                std::vector<uint64_t>& out) {
  // Any reachable byte but 0 passes here, while `reachable_flags` takes only 1: a byte of 2 is in
  // one list and not in the other.
  select(list, out, [&](uint64_t f) { return flags[f].owner != team && flags[f].reachable != 0; });
}

void other_flags(std::span<const uint64_t> list, std::span<const FlagInfo> flags, int32_t team,
                 std::vector<uint64_t>& out) {
  // Flags nobody holds (owner 0) are included, unlike in `enemy_flags`.
  select(list, out, [&](uint64_t f) { return flags[f].owner != team; });
}

void reachable_flags(std::span<const uint64_t> list, std::span<const FlagInfo> flags, std::vector<uint64_t>& out) {
  select(list, out, [&](uint64_t f) { return flags[f].reachable == 1; });
}

void enemy_flags(std::span<const FlagInfo> flags, int32_t team, std::vector<uint64_t>& out) {
  out.clear();
  for (uint64_t f = 0; f < flags.size(); ++f)
    if (flags[f].owner != 0 && flags[f].owner != team) out.push_back(f);
}

void free_units(std::span<const Assignment> assignments, std::span<const SplitUnit> units,
                std::vector<uint64_t>& out) {
  out.clear();
  // The double bound leaves out a unit that has no assignment entry yet.
  for (uint64_t u = 0; u < units.size() && u < assignments.size(); ++u)
    if (assignments[u].kind == AssignmentKind::None && !units[u].positions.empty()) out.push_back(u);
}

// One person inside the limit is enough. With a limit of 30 m, the first position 35 m away and
// another 20 m away, the unit stays here but is dropped by `near_units_first`.
void near_units(std::vector<uint64_t>& list, std::span<const SplitUnit> units, Vec3 point, float limit_m) {
  filter(list, [&](uint64_t u) {
    return !units[u].positions.empty() && nearest_distance(units[u], point) < limit_m;
  });
}

void near_units_first(std::vector<uint64_t>& list, std::span<const SplitUnit> units, Vec3 point, float limit_m) {
  // MAX_KEY for a unit without positions, so it never passes a finite limit; a NaN distance fails the comparison.
  filter(list, [&](uint64_t u) {
    return !units[u].positions.empty() && first_distance(units[u], point) < limit_m;
  });
}

void flag_points(std::span<const uint64_t> list, std::span<const FlagInfo> flags, std::vector<Vec3>& out) {
  out.clear();
  for (uint64_t f : list) out.push_back(flags[f].position);
}

void unit_points(std::span<const uint64_t> list, std::span<const SplitUnit> units, std::vector<Vec3>& out) {
  out.clear();
  // The skip keeps `front()` off an empty vector; `out` can therefore be shorter than `list`, and
  // its indices do not line up with it.
  for (uint64_t u : list)
    if (!units[u].positions.empty()) out.push_back(units[u].positions.front());
}

}  // namespace split

namespace flags {

void others(std::span<const uint64_t> list, uint64_t v, std::vector<uint64_t>& out) {
  out.clear();
  for (uint64_t item : list)
    if (item != v) out.push_back(item);
}

}  // namespace flags
