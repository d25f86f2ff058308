// The objective state a round of "GPM_OBJECTIVEMODE" starts with. The objective rules grow this module; the round
// start reads only the defending side.
#pragma once

#include <optional>

#include "con-game/templates.h"
#include "sim/modes.h"

namespace objective {

std::optional<sim::ObjectiveState> setup(const con::TemplateRegistry& registry);

}  // namespace objective
