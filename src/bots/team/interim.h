// The one operation the member tick calls before its owner has it: the life's last-damage record (the life keeps
// none yet). The header also gathers the side's operations the tick calls.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>

#include "bots/body/path_graph.h"
#include "bots/individual/life.h"
#include "bots/plans/records.h"
#include "bots/team/air_targets.h"
#include "bots/team/attacks.h"
#include "bots/team/crew_calls.h"
#include "bots/team/forget.h"
#include "bots/team/picture.h"
#include "bots/team/spawn_choice.h"
#include "bots/team/team.h"
#include "bots/team/think_input.h"
#include "sim/bot_view.h"

namespace team {

// The life's last-damage record; the life keeps none yet, so none.
std::optional<bots::DamageRecord> last_damage(const life::Life& life);

}  // namespace team
