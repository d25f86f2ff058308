// The hull test of a line of fire. It asks the same part test the projectiles' hit test asks, so a line it calls
// clear is one a bullet would fly along past the vehicles, and one it calls blocked ends in a hull.
#include "bots/api/hull_line.h"

#include "base/list_room.h"
#include "physics/soldier_animation.h"
#include "sim/segment_queries.h"
#include "sim/sim.h"

namespace bot_api {

std::optional<sim::ObjectRow> vehicle_of(const sim::Sim& sim, sim::PlayerRow player) {
  if (!sim.players.contains(player)) return std::nullopt;
  const std::optional<sim::ObjectRow> soldier = sim.players[player].soldier;
  if (!soldier || !sim.control_objects.contains(*soldier)) return std::nullopt;
  return sim.control_objects[*soldier].in_vehicle;
}

bool hull_in_line(const sim::Sim& sim, sim::Vec3 from, sim::Vec3 to, HullPass pass,
                  std::vector<sim::HitRecord>& hits) {
  const sim::Vec3 d = to - from;
  for (uint64_t j = 0; j < sim.control_objects.size(); ++j) {
    const sim::ObjectRow row(j);
    if (pass.target == row || pass.own == row) continue;
    const sim::ControlObject& o = sim.control_objects[row];
    if (o.removed || o.seats.empty() || o.soldier_anim || o.in_vehicle) continue;
    if (!sim::sphere_reaches(o.mover.body.position, o.mover.radius, from, d)) continue;
    hits.clear();
    base::ensure_room(hits, o.mover.parts.size());
    skeleton::collect_part_hits(o.mover.parts, o.mover.body, from, d, hits);
    if (!hits.empty()) return true;
  }
  return false;
}

}  // namespace bot_api
