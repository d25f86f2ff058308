// What remains of the stand-in controller that played for the team bots until they landed: the reach its game
// tests measure. The team factory and `bots::shared_world` are the team bots' own (bots/team/member.h).
#pragma once

#include "bots/team/member.h"

namespace bots {

inline constexpr float STAND_IN_REACH_M = 150.0f;  // objects farther away are not approached
inline constexpr float STAND_IN_HEARING_M = 60.0f;  // the shots it listens to

}  // namespace bots
