// A fighting bot's combat spot: the search through the position search at most once a second per bot, the checks
// that keep or drop the spot, the step toward it, the hold after losing sight of the target, the suppress test,
// and the spot trace's observation at the end of a tick. All of it runs only with the life's spot switch on.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "bots/individual/life.h"
#include "sim/bot_controller.h"
#include "sim/bot_view.h"

namespace life {

inline constexpr float SPOT_ARRIVED_M = 1.2f;
inline constexpr float AT_SPOT_M = 2.7f;
inline constexpr double SPOT_HOLD_S = 3.0;

// The offset to walk toward the spot, or none.
std::optional<body::GroundPoint> combat_step(Life& life, const sim::BotView& view, sim::Vec3 target,
                                             std::span<const sim::PlayerView> players);
bool keep_spot(Life& life, const sim::BotView& view);
bool suppress_ready(const Life& life, const sim::BotView& view);
// The search's phase: the bot searches only on the tick of the second that its player index names.
bool search_phase(double t, uint64_t player);

// The spot trace's observation of this tick.
void engage(Life& life, const sim::BotView& view, const std::vector<sim::ControlInput>& out);

}  // namespace life
