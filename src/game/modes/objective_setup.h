// Objective mode: the objectives a round of "GPM_OBJECTIVEMODE" starts with (targets to destroy, timers that run
// out, composites complete when all their members are), their step every tick up to a winner, how far each has
// come, and the objective share of each side that the tickets show. A composite that contains itself, directly or
// through others, is cut where it would recur: the member met again adds no progress.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "con-game/templates.h"
#include "sim/modes.h"
#include "sim/rows.h"

namespace sim {
struct Sim;
}

namespace objective {

std::optional<sim::ObjectiveState> setup(const con::TemplateRegistry& registry);

// The member names a composite objective template lists: the first value of every
// "addobjectivespawnertocomposite" line that has one, as written, in order.
std::vector<std::string> composite_children(const con::Template& tmpl);

// One objective step (nothing without objectives, or once the round is decided): objectives become achieved,
// then done after their delay; a timer or composite that is done decides the round for its side, and the soldier
// who destroyed a target is credited.
void tick(sim::Sim& sim, float dt);

// How far objective `index` has come, 0 to 1 (1 when complete). 0 without an objective state or for an index
// past the end.
float progress(const sim::Sim& sim, size_t index);

// The progress of each member name that names an objective (the first whose spawner name matches, ASCII case
// ignored), in order; names without one are left out.
std::vector<float> children_progress(const sim::Sim& sim, const std::vector<std::string>& names);

// The progress of the root objective the scripts name for `team` (the last root entry of that side); 0 when the
// side has none or its name matches no objective.
float team_share(const sim::Sim& sim, sim::Side team);

// The object a target name stands for: the first spawner of that name (ASCII case ignored) while the object it
// holds is not removed.
std::optional<sim::ObjectRow> find_target(const sim::Sim& sim, std::string_view name);

}  // namespace objective
