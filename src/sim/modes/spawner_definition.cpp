// SpawnerState from a level spawner definition: 64-bit numbers narrowed to 32-bit floats, at least one slot.
#include "sim/modes/spawner_definition.h"

#include <algorithm>

namespace spawner {
namespace {

sim::Vec3 narrow(const base::Vec3d& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

}  // namespace

std::string template_for(const std::vector<sim::TeamTemplate>& templates, sim::Side team) {
  std::string found;
  for (const sim::TeamTemplate& t : templates) {
    // There is no early exit, so a later entry overwrites an earlier one: with "A" and then "B"
    // both listed for side 1, side 1 gets "B".
    if (t.team == team) found = t.template_name;
  }
  return found;
}

sim::SpawnerState from_definition(const world::Spawner& d) {
  sim::SpawnerState s;
  s.control_point = d.osid;
  s.name = d.name;
  s.team_given = d.team_given;
  for (const world::TeamTemplate& t : d.object_templates) {
    s.team_templates.push_back(sim::TeamTemplate{.team = static_cast<sim::Side>(t.team), .template_name = t.template_name});
  }
  s.team = static_cast<sim::Side>(d.team);
  // Needs both the converted list and the side set above. The list keeps the definition's order,
  // on which the choice of the last entry depends.
  s.template_name = template_for(s.team_templates, s.team);
  const uint64_t slots = std::max<uint64_t>(d.max_spawned, 1);
  // With S slots wanted, S being at least 1, the list gets the smaller of S and the maximum, and
  // `slots_cut` keeps the rest, so the two add up to S. Each slot starts empty.
  s.slots_cut = slots > sim::MAX_SPAWNER_SLOTS ? slots - sim::MAX_SPAWNER_SLOTS : 0;
  s.spawned.assign(static_cast<size_t>(std::min(slots, sim::MAX_SPAWNER_SLOTS)), std::nullopt);
  s.lost_rule = true;
  s.lost_distance = static_cast<float>(d.distance);
  s.time_to_live = static_cast<float>(d.time_to_live);
  s.damage_when_lost = static_cast<float>(d.damage_when_lost);
  s.spawner_position = narrow(d.position);
  s.spawn_offset = narrow(d.spawn_offset);
  // Adds the two vectors after narrowing, so the position agrees with the stored floats; both must
  // be set before this line.
  s.position = s.spawner_position + s.spawn_offset;
  s.angles = narrow(d.rotation);
  s.respawn_delay = static_cast<float>(d.max_spawn_delay);
  // Reads the delay set just above, so a waiting spawner starts with exactly its respawn delay.
  s.timer = d.spawn_delay_at_start ? s.respawn_delay : -1.0f;
  s.active = true;
  s.hold_object = d.hold_object;
  s.team_on_vehicle = d.team_on_vehicle;
  s.radius = static_cast<float>(d.radius);
  return s;
}

}  // namespace spawner
