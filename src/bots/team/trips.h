// The trips step of team think: once per think and squad, whether to plan a trip anew, keep it or switch a walk
// to a ride; the watch of the current leg, with the landing moved away from enemies once per air leg; and the
// answer to a failed leg: the failure kept 60 s, the leg's rides dropped and a new plan at once. A flag toward
// which nothing can be planned is avoided for 60 s.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bots/team/think_records.h"
#include "bots/team/think_scratch.h"

namespace think {

inline constexpr double FAILURE_S = 60.0;     // a failed travel kind, and a flag nothing could be planned to
inline constexpr float THREAT_NEAR_M = 150.0f; // an enemy this near the leader slows nobody down
inline constexpr float LANDING_WATCH_M = 350.0f;  // an aircraft this near its landing point checks it
inline constexpr float LANDING_ENEMY_M = 40.0f;   // ... and moves it from an enemy this near it

// One pass over the squads. `trace` non-null: the lines go there.
void squad_trips(bots::Team& team, double now, const ThinkView& input, const bots::WorldView& world,
                 TripScratch& scratch, std::string* trace);

}  // namespace think
