// The shared world of the bodies as an attached factory holds it, for the callers that look at what attaching
// built: the team factory's and the lone factory's world.
#pragma once

#include <memory>

#include "bots/body/world.h"
#include "sim/bot_controller.h"

namespace bots {

// The shared world a team or lone factory holds; none for another kind of factory.
std::shared_ptr<body::BodyWorld> shared_world(const sim::ControllerFactory& factory);

}  // namespace bots
