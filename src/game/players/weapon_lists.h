// A soldier's weapons as the bots see them: one entry per weapon, the held one first when there is one, then the
// carried ones in their order; by name and item index, or by rounds loaded and spare.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/bot_view.h"
#include "sim/firearms/weapon_state.h"

namespace players {

struct WeaponRounds {
  int32_t loaded = 0;  // rounds in the first magazine
  int32_t spare = 0;   // rounds in all the others, saturating
  friend bool operator==(const WeaponRounds&, const WeaponRounds&) = default;
};

// Item index (a negative "itemindex" as 0) and template name.
std::vector<sim::WeaponSummary> weapon_names(const std::optional<firearms::WeaponState>& held,
                                             std::span<const firearms::WeaponState> carried);
// (0, 0) for a weapon without magazines.
std::vector<WeaponRounds> weapon_rounds(const std::optional<firearms::WeaponState>& held,
                                        std::span<const firearms::WeaponState> carried);

}  // namespace players
