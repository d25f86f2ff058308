// The side's answer to a waiting member's spawn choice: the open spawn group nearest its squad (or its goal), or,
// for a member sent to fly an unmanned aircraft, the open group nearest that aircraft; and the kit its squad lacks
// most. Runs with the side's lock held; the only thing it writes is the one pilot entry it may add.
#pragma once

#include "bots/team/team.h"
#include "sim/bot_controller.h"
#include "sim/bot_view.h"

namespace team {

inline constexpr float AIRCRAFT_SPAWN_M = 300.0f;      // an aircraft is taken only with an open group nearer
inline constexpr double CONTACT_VEHICLES_S = 60.0;     // vehicle contacts younger than this ask for anti-tank
inline constexpr double PILOT_BOARD_S = 20.0;          // the pilot's deadline: two boarding spans ...
inline constexpr double PILOT_FLIGHT_S = 85.7142868;   // ... and a flight

sim::SpawnChoice choose_spawn(bots::Team& team, const sim::SpawnInput& in);

}  // namespace team
