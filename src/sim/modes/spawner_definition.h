// A spawner's live state made from its definition in the level world: at every round start each definition
// becomes a fresh SpawnerState whose timer is the maximum delay when the spawner waits at the start and -1 (spawn
// at the next step) otherwise.
#pragma once

#include "sim/spawner_state.h"
#include "world/level_objects.h"

namespace spawner {

sim::SpawnerState from_definition(const world::Spawner& definition);

// The template of the last "setobjecttemplate" entry for `team`; empty when there is none.
std::string template_for(const std::vector<sim::TeamTemplate>& templates, sim::Side team);

}  // namespace spawner
