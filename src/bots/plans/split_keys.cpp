// Distance keys and orders of the split. Keys are recomputed at every comparison: each is one square root per
// distance (an eight-lane loop for long point lists), and the lists are a few dozen entries.
#include "bots/plans/split_keys.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace split {

namespace {

// A key beats another when it is smaller; equal keys fall back to the index.
struct Keyed {
  bool leads = false;  // meets the order's leading criterion
  float key = MAX_KEY;
};

bool keyed_less(const Keyed& a, uint64_t i, const Keyed& b, uint64_t j) {
  if (a.leads != b.leads) return a.leads;
  const int32_t ka = total_key(a.key);
  const int32_t kb = total_key(b.key);
  if (ka != kb) return ka < kb;
  return i < j;
}

// Lists are short: insertion sort below 17 entries, the introsort otherwise. The comparison is total, so both
// give the one result, and neither allocates.
template <class KeyOf>
void sort_by(std::vector<uint64_t>& list, KeyOf key_of) {
  const auto less = [&](uint64_t i, uint64_t j) { return keyed_less(key_of(i), i, key_of(j), j); };
  if (list.size() > 16) {
    std::sort(list.begin(), list.end(), less);
    return;
  }
  for (size_t n = 1; n < list.size(); ++n) {
    const uint64_t item = list[n];
    size_t k = n;
    for (; k > 0 && less(item, list[k - 1]); --k) list[k] = list[k - 1];
    list[k] = item;
  }
}

float keep_smaller(float best, float d) { return (!std::isnan(d) && d < best) ? d : best; }

bool listed(std::span<const uint64_t> list, uint64_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

int32_t total_key(float value) {
  const int32_t bits = std::bit_cast<int32_t>(value);
  return bits < 0 ? (bits ^ INT32_MAX) : bits;
}

float ground_distance(Vec3 p, Vec3 q) {
  const float dx = p.x - q.x;
  const float dz = p.z - q.z;
  return std::sqrt(dx * dx + dz * dz);
}

float min_distance(std::span<const Vec3> points, Vec3 q) {
  std::array<float, 8> lanes;
  lanes.fill(MAX_KEY);
  const size_t full = points.size() / 8 * 8;
  for (size_t base = 0; base < full; base += 8)
    for (size_t lane = 0; lane < 8; ++lane)
      lanes[lane] = keep_smaller(lanes[lane], ground_distance(points[base + lane], q));
  float best = MAX_KEY;
  for (float lane : lanes) best = keep_smaller(best, lane);
  for (size_t n = full; n < points.size(); ++n) best = keep_smaller(best, ground_distance(points[n], q));
  return best;
}

float first_distance(const SplitUnit& unit, Vec3 q) {
  return unit.positions.empty() ? MAX_KEY : ground_distance(unit.positions.front(), q);
}

float nearest_distance(const SplitUnit& unit, Vec3 q) { return min_distance(unit.positions, q); }

float flags_distance(std::span<const FlagInfo> flags, std::span<const uint64_t> listed_flags, Vec3 q) {
  float best = MAX_KEY;
  for (uint64_t f : listed_flags) best = keep_smaller(best, ground_distance(flags[f].position, q));
  return best;
}

float first_to_flags(const SplitUnit& unit, std::span<const FlagInfo> flags, std::span<const uint64_t> listed_flags) {
  if (unit.positions.empty()) return MAX_KEY;
  return flags_distance(flags, listed_flags, unit.positions.front());
}

void urgent_order(std::vector<uint64_t>& units, std::span<const SplitUnit> all, Vec3 flag_position) {
  sort_by(units, [&](uint64_t u) { return Keyed{.key = nearest_distance(all[u], flag_position)}; });
}

void defend_order(std::vector<uint64_t>& units, std::span<const SplitUnit> all, uint64_t flag,
                  std::span<const FlagInfo> flags) {
  const Vec3 at = flags[flag].position;
  sort_by(units, [&](uint64_t u) {
    return Keyed{.leads = all[u].prev_flag == flag, .key = first_distance(all[u], at)};
  });
}

void own_flag_order(std::vector<uint64_t>& own, std::span<const FlagInfo> flags, std::span<const uint64_t> enemy) {
  sort_by(own, [&](uint64_t f) { return Keyed{.key = flags_distance(flags, enemy, flags[f].position)}; });
}

void target_order(std::vector<uint64_t>& targets, std::span<const FlagInfo> flags, std::span<const Vec3> points) {
  sort_by(targets, [&](uint64_t f) { return Keyed{.key = min_distance(points, flags[f].position)}; });
}

void share_order(std::vector<uint64_t>& units, std::span<const SplitUnit> all, std::span<const FlagInfo> flags,
                 std::span<const uint64_t> targets) {
  sort_by(units, [&](uint64_t u) {
    const SplitUnit& unit = all[u];
    return Keyed{.leads = unit.prev_flag.has_value() && listed(targets, *unit.prev_flag),
                 .key = first_to_flags(unit, flags, targets)};
  });
}

}  // namespace split
