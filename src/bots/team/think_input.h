// The member tick's snapshot of the side for team think: the side's players with their positions and vehicles
// (sorted by player index), the flags with their owners and whether their capture zone reaches the ground, the
// objects with seats that the side or nobody holds, and the side's number. Built from the member's own view and
// the bots' views only; it needs no lock.
#pragma once

#include <cstdint>
#include <vector>

#include "bots/api/views.h"
#include "bots/team/team.h"
#include "sim/bot_view.h"
#include "world/world.h"

namespace team {

inline constexpr int32_t MAX_REACH_STEPS = 64;  // samples per flag and axis are at most 2 × 64 + 1

// How a flag's capture zone is sampled: every `step_m` metres, `n` steps each way from its centre.
struct ReachGrid {
  float step_m = 1;
  int32_t n = 0;
  bool operator==(const ReachGrid&) const = default;
};

// A step of radius / 8 within [1, 3] m, and enough steps to cover the radius, at most 64.
ReachGrid reach_grid(float radius);

// Whether some ground point within the flag's capture zone (its radius less 0.5 m, a metre above the ground) lies
// inside the radius of the flag's point; points off the terrain do not count.
bool flag_reachable(const world::World& world, bots::Vec3 flag, float radius);

// Refills `out` for the member's view; `objects` and `flags` are the member's rooms for the views it reads.
void think_input(const sim::BotView& view, bots::ThinkInput& out, std::vector<bot_api::SoldierView>& objects,
                 std::vector<bot_api::FlagView>& flags);

}  // namespace team
