// The air wing of team think: it keeps the side's aircraft manned. Each think it drops the pilot assignments that
// no longer hold, sets the quota of one aircraft per four members with kits, offers every free aircraft (lowest id
// first) to the nearest suitable follower on foot who can walk to it, lists the aircraft nobody was found for, and
// turns every standing assignment into a Drive order for its pilot.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "bots/plans/wing.h"
#include "bots/team/node_pool.h"
#include "bots/team/think_records.h"
#include "bots/team/think_scratch.h"

namespace think {

inline constexpr float WING_WATER_M = 60.0f;   // a pilot for an aircraft on water stands nearer than this
inline constexpr float WING_LAND_M = 300.0f;   // ... for one on land
inline constexpr float WING_REACH_M = 4.0f;    // the connectivity test reaches the aircraft's size plus this
inline constexpr float WING_CLIMB_M = 10.0f;   // when it cannot tell, the pilot must stand within this height
inline constexpr double WING_BOARD_S = 20.0;   // a pilot's deadline: this plus his walk at 3.5 m/s
inline constexpr double WING_WALK_M_PER_S = 3.5;
inline constexpr uint64_t MEMBERS_PER_AIRCRAFT = 4;

// `trace` non-null: the wing's lines go there.
void air_wing(bots::Team& team, double now, const ThinkView& input, const bots::WorldView& world,
              WingScratch& scratch, std::string* trace);

}  // namespace think
