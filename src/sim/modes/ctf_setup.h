// The capture-the-flag state a round of "GPM_CTF" starts with. The flag rules grow this module; the round start
// only stores what setup gives.
#pragma once

#include <optional>

#include "con-game/templates.h"
#include "sim/modes.h"

namespace ctf {

std::optional<sim::CtfState> setup(const con::TemplateRegistry& registry);

}  // namespace ctf
