// The conquest set-up that every round starts with, in every game mode: the control points placed by the level's
// scripts, the ticket, kit and skin settings of its "game." commands, and the spawn groups with their spawn points
// (from "spawnpointmanager." commands, placed SpawnPoint objects and spawn points that other placed objects
// carry). Nothing here fails: what does not read is left out or keeps its default.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "con-game/templates.h"
#include "sim/modes.h"
#include "sim/spawner_state.h"

namespace conquest {

inline constexpr size_t MAX_KITS_PER_SIDE = 16;  // "game.setkit" indices 0 to 15

// A fresh conquest state from the level's scripts, already reset once.
sim::ConquestState setup(const con::TemplateRegistry& registry);

// Start tickets, count-downs and control point timers; every point with a side at round start is held and made
// active, and the changes of side this brings the object spawners bound to it are returned.
std::vector<sim::SpawnerSwitch> reset(sim::ConquestState& state);

// Seconds per lost ticket at `rate_per_min` tickets a minute with the state's ticket scale. A rate that is not a
// finite positive number takes no tickets at all: the interval is then infinite.
double ticket_interval(const sim::ConquestState& state, float rate_per_min);

// Makes the point active or not: its spawn groups go to its owner (or to no side), and a point that names an
// object spawner id appends the change of side of those spawners to `changes`. Nothing when already so.
void set_point_active(sim::ControlPointState& point, bool active, std::map<int64_t, sim::SpawnGroup>& groups,
                      std::vector<sim::SpawnerSwitch>& changes);

// The spawn group a SpawnPoint template names: "setgroup", or "group" when "setgroup" is missing; an empty or
// unreadable value gives none (without looking further).
std::optional<int64_t> spawn_group_of(const con::Template& tmpl);

// A spawn point of `tmpl` at `position`: its enter-on-spawn, bots-enter-on-spawn and paratrooper flags (false only
// for "0") and its minimum spawn height (-1: none).
sim::SpawnPoint read_spawn_point(const con::Template& tmpl, sim::Vec3 position, sim::Vec3 rotation_deg);

// The placed object's property of exactly this name (the last one) read as x/y/z; none unless three numbers.
std::optional<sim::Vec3> object_vector(const con::ScriptObject& object, std::string_view name);

// A point given in the frame of an object placed at `position` turned by `rotation_deg` (yaw about the vertical,
// then pitch about the turned x axis, then roll about the turned z axis).
sim::Vec3 transform_point(sim::Vec3 position, sim::Vec3 rotation_deg, sim::Vec3 local);

}  // namespace conquest
