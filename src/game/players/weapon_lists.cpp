// The bots' lists of a soldier's weapons. The spare rounds are summed in 64 bits and saturate, since a thousand
// magazines of the largest size would not fit 32 bits.
#include "game/players/weapon_lists.h"

#include <algorithm>
#include <limits>

namespace players {
namespace {

template <class F>
void each(const std::optional<firearms::WeaponState>& held, std::span<const firearms::WeaponState> carried, F f) {
  if (held) f(*held);
  for (const firearms::WeaponState& w : carried) f(w);
}

}  // namespace

std::vector<sim::WeaponSummary> weapon_names(const std::optional<firearms::WeaponState>& held,
                                             std::span<const firearms::WeaponState> carried) {
  std::vector<sim::WeaponSummary> out;
  each(held, carried, [&](const firearms::WeaponState& w) {
    out.push_back(sim::WeaponSummary{.item_index = static_cast<uint64_t>(std::max(w.tmpl->item_index, 0)),
                                     .name = w.tmpl->name});
  });
  return out;
}

std::vector<WeaponRounds> weapon_rounds(const std::optional<firearms::WeaponState>& held,
                                        std::span<const firearms::WeaponState> carried) {
  std::vector<WeaponRounds> out;
  each(held, carried, [&](const firearms::WeaponState& w) {
    if (w.magazines.empty()) {
      out.push_back({});
      return;
    }
    int64_t spare = 0;
    for (size_t i = 1; i < w.magazines.size(); ++i) spare += w.magazines[i];
    spare = std::clamp<int64_t>(spare, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    out.push_back({.loaded = w.magazines.front(), .spare = static_cast<int32_t>(spare)});
  });
  return out;
}

}  // namespace players
