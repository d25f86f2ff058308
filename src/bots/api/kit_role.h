// A kit's role from the names of the weapons it carries, not from its index, so that mods with kits and items of
// their own are understood: medic, engineer, anti-tank, sniper or other. Pure functions of the names.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sim/bot_view.h"

namespace bot_api {

enum class KitRole : uint8_t { Sniper = 0, Other = 1, AntiTank = 2, Medic = 3, Engineer = 4 };

std::string_view name(KitRole role);

// Each weapon's name with the ASCII capitals lowered, in list order.
std::vector<std::string> kit_item_names(std::span<const sim::WeaponSummary> weapons);

// The role of the first word list (medic, engineer, anti-tank, sniper) with a word anywhere in the lowered names
// joined by blanks; Other when none has.
KitRole kit_role(std::span<const sim::WeaponSummary> weapons);

}  // namespace bot_api
