// The conquest set-up that every round starts with: the control points placed by the level's scripts and the
// ticket settings of its "game." commands. The conquest rules (the full set-up with kits, skins and spawn groups,
// and the tick) grow this module; the round start relies only on what is declared here.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "con-game/templates.h"
#include "sim/modes.h"
#include "sim/spawner_state.h"

namespace conquest {

// A fresh conquest state from the level's scripts.
sim::ConquestState setup(const con::TemplateRegistry& registry);

// Gives a control point its owner's state again: held and active when it has an owner, appending the change of
// side of the spawners bound to it (when it names an object spawner id) to `changes`.
void set_point_state(sim::ControlPointState& point, std::vector<sim::SpawnerSwitch>& changes);

// The spawn group a SpawnPoint template names: "setgroup", or "group" when "setgroup" is missing; an empty or
// unreadable value gives none (without looking further).
std::optional<int64_t> spawn_group_of(const con::Template& tmpl);

// A spawn point of `tmpl` at `position`: its enter-on-spawn, bots-enter-on-spawn and paratrooper flags (false only
// for "0") and its minimum spawn height (-1: none).
sim::SpawnPoint read_spawn_point(const con::Template& tmpl, sim::Vec3 position, sim::Vec3 rotation_deg);

}  // namespace conquest
