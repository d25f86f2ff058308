// The walker, a bot's body on foot: given a goal and a radius it picks a destination near the goal, asks the shared
// world for a way there, follows the way point by point, gives up on stretches it cannot walk and sometimes idles
// near the goal; a bot of a side of bots also gets itself off small islands by escape hints, heading searches and
// crossing marches. One step a tick, on the simulation thread; it changes only its record and the world's hints.
#pragma once

#include <cstdint>
#include <optional>

#include "bots/body/walker_state.h"
#include "bots/body/world.h"
#include "sim/bot_view.h"

namespace walker {

inline constexpr int WAY_TRIES = 5;              // destinations asked for in one step
inline constexpr float SPOT_REACHED_M = 3.0f;    // a spot this near is reached
inline constexpr float IDLE_NEAR_GOAL_M = 35.0f; // reached spots nearer the goal than this may pause the bot
inline constexpr float FAR_DESTINATION_M = 80.0f;
inline constexpr float HINT_RECORDED_M = 6.0f;   // an escape hint needs the bot this far from its stuck point
inline constexpr float HINT_REACH_M = 25.0f;
inline constexpr float MARCH_LONGEST_M = 400.0f;
inline constexpr double WAIT_S = 3.0;            // after a dead end or without any walkable destination
// A body this far under the water's surface swims (a swimmer floats 0.4 m under it); one less deep wades.
inline constexpr float SWIMMER_BELOW_M = 0.3f;

// The bot's body swims: it lies more than SWIMMER_BELOW_M under the level's water.
bool swimming(const sim::BotView& view);

// The steering point of this tick toward `goal` (x and z) within `radius`, or none: stand, or keep to the heading
// chosen earlier. `mode` 1 asks for spots near the goal (0 for the other ring), `stay` keeps them inside it and
// `defend` keeps them tight. `rng` is the bot's random stream.
std::optional<GroundPoint> step(WalkerState& walker, const sim::BotView& view, uint64_t& rng, body::BodyWorld& world,
                                uint8_t mode, sim::Vec3 goal, float radius, uint8_t stay, uint8_t defend);

// A destination round `goal` within the ring its case gives, in front of the bot (or anywhere when tight) and more
// than 25 m away (3 m when tight); the eighth try is taken whatever it is.
GroundPoint pick_spot(uint64_t& rng, uint8_t mode, uint8_t stay, uint8_t defend, sim::Vec3 goal, float radius,
                      sim::Vec3 own, sim::Vec3 facing);

}  // namespace walker
