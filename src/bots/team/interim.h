// The side's operations that team think and the life own, in the forms the member tick calls until they land:
// the life's last-damage record (none yet) and the interim think, which gives every member a squad role toward the
// nearest flag the side does not hold.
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

namespace think {

// One think of the side: until team think lands, pairs the mates in player order (a Leader, then one Follow of
// it) toward the nearest flag the side does not hold (the nearest flag when it holds them all).
void team_think(bots::Team& team, double now, const bots::ThinkInput& input, const bots::WorldView& world);

}  // namespace think
