// Where a bot is going: the control point it defends or attacks, the flag the move step ordered, or the movement
// target the move step gave it. A goal is kept once chosen, checked every tick and chosen again when its flag
// changed hands or, for a defended flag, after the level's goal period.
#pragma once

#include <cstdint>
#include <optional>

#include "bots/api/views.h"

#include "bots/individual/life.h"
#include "sim/bot_view.h"

namespace life {

struct FlagGoal {
  uint64_t flag = 0;
  GoalKind kind = GoalKind::None;
  sim::Vec3 point{};
  float radius = 0;
};

FlagGoal flag_goal(Life& life, const sim::BotView& view);
// Whether a flag may be chosen: it can change hands and does not float more than its radius + 2 m above the
// terrain under it (`terrain`: none off the terrain).
bool offered(const bot_api::FlagView& flag, std::optional<float> terrain);
// Near the other-side flag the bot goes for, while its target is not long out of sight.
bool near_goal(const Life& life, const sim::BotView& view);

}  // namespace life
