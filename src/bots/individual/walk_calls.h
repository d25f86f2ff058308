// The walking inputs and stall handling as the life calls them. The walking headers and the fighting headers
// both name their input indices, so the life reaches the walking operations through this header alone.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "bots/api/views.h"
#include "bots/body/path_graph.h"
#include "bots/body/world.h"
#include "bots/body/walker_state.h"
#include "sim/bot_controller.h"
#include "sim/bot_view.h"

namespace life::walking {

void steer(body::GroundPoint facing, std::optional<body::GroundPoint> d, std::vector<sim::ControlInput>& list);
// (climbing, look value).
std::pair<bool, float> climb_pitch(const walker::WalkerState& walker, const sim::BotView& view);
void ladder(const walker::WalkerState& walker, const sim::BotView& view, std::vector<sim::ControlInput>& list);
void link_jump(const walker::WalkerState& walker, const sim::BotView& view, const body::BodyWorld& world,
               std::vector<sim::ControlInput>& list);
// True when the bot is stuck and `out` holds the tick's inputs instead of `list`.
bool walk_fight_step(walker::WalkerState& walker, const sim::BotView& view, uint64_t& rng, uint64_t player,
                     std::optional<body::GroundPoint> point, bool may_walk, bool no_target,
                     std::vector<sim::ControlInput>& list, std::vector<sim::ControlInput>& out,
                     std::vector<bot_api::SoldierView>& soldiers);

}  // namespace life::walking
