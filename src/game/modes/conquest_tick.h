// The conquest rules of one tick: every control point steps with the units standing in it (taken, lost, frozen
// while two foreign sides stand inside), capture events are recorded, spawn groups and object spawners follow
// the owners, and tickets bleed by the area values the other side holds. Bleeding never raises a side's tickets
// and never takes them below 0.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sim/capture_unit.h"
#include "sim/modes.h"
#include "sim/spawner_state.h"

namespace conquest {

// What stepping a control point did.
enum class PointOutcome : uint8_t { Captured = 0, Lost = 1, None = 2 };

struct PointStep {
  PointOutcome outcome = PointOutcome::None;
  sim::Side team = sim::Side::None;  // the new owner (captured) or the previous owner (lost)
};

// Steps every control point and bleeds tickets; returns the changes of side of the object spawners bound to the
// points (`state.switches`, refilled by each tick), which the caller applies. Capture events of this tick are
// appended to `state.events`.
const std::vector<sim::SpawnerSwitch>& tick(sim::ConquestState& state, uint64_t tick_counter, float dt,
                                            std::span<const Unit> units);

PointStep step_control_point(sim::ControlPointState& point, float dt, std::span<const Unit> units,
                             std::map<int64_t, sim::SpawnGroup>& groups, std::vector<sim::SpawnerSwitch>& changes);

// The ticket bleed of both sides (side 2 first).
void bleed_tickets(sim::ConquestState& state, float dt, std::span<const Unit> units);

}  // namespace conquest
