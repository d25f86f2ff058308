// The maker of the team bots' controllers until the bots' teams land (lone bots get their lives from the lone
// factory): the stand-in fights when its target choice holds a target (on foot or from its seat); otherwise on foot
// it walks its soldier round to the first free seat of the nearest usable object within 150 m, presses use once an
// entry point takes him, steps aside when a hull stops him and gives the object up after 30 s beside it; without
// such an object it walks with the walker to the village's control point, where the sides meet; seated it does
// nothing else. It never calls on the radio and leaves the spawn to the game.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "bots/body/world.h"
#include "sim/bot_controller.h"

namespace bots {

inline constexpr float STAND_IN_REACH_M = 150.0f;  // objects farther away are not approached
inline constexpr float STAND_IN_HEARING_M = 60.0f;  // the shots it listens to

// Team bots: loads the bots' parameters for the level, once per side.
std::unique_ptr<sim::ControllerFactory> new_team_factory(std::string_view level, uint64_t value,
                                                         std::shared_ptr<body::BodyWorld> world);

// The shared world a factory made here or a lone factory holds; none for another kind of factory.
std::shared_ptr<body::BodyWorld> shared_world(const sim::ControllerFactory& factory);

}  // namespace bots
