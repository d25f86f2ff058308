// The active parts of kits: reading an ActiveKitPart template into its shared record, the kit items a kit template
// names in its addTemplate lines, and the control input names these templates use.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "con-game/templates.h"
#include "sim/kit_item.h"

namespace create {

// The record of the ActiveKitPart template `name`; none when there is no such object template or its kind is
// another. Missing or unreadable values keep their defaults.
std::optional<sim::ActiveKitPartTemplate> read_active_kit_part(const con::TemplateRegistry& registry,
                                                               std::string_view name);

// The kit items of kit template `name`: one per addTemplate line, in script order, whose first value names an
// ActiveKitPart template; empty when the kit template is missing.
std::vector<sim::KitItem> read_active_kit_parts(const con::TemplateRegistry& registry, std::string_view name);

// The PlayerInput index a kit template names an input by ("c_PIAltFire" or "PIAltFire"; the prefix only in lower
// case); none for names the table does not know.
std::optional<uint64_t> kit_input_by_name(std::string_view text);

// The condition bits of the animation's firearm conditions ("lying", "c_asmiscrouching", ...), or a plain unsigned
// decimal mask; 0 for anything else.
uint32_t firearm_condition(std::string_view text);

}  // namespace create
