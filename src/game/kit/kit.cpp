// Kit return and the tests the pick-up chooses a kit with.
#include "game/kit/kit.h"

#include <cmath>
#include <limits>

#include "sim/create/template_radius.h"
#include "sim/segment_queries.h"
#include "weapons/soldier/weapons.h"

namespace kit {
namespace {

sim::Vec3 normalised(sim::Vec3 v) {
  const float n = std::sqrt(dot(v, v));
  return n > 0 ? v * (1.0f / n) : v;
}

float distance2(sim::Vec3 a, sim::Vec3 b) {
  const sim::Vec3 d = a - b;
  return dot(d, d);
}

}  // namespace

uint64_t expiry_tick(uint64_t now, double dt) {
  const double ticks = std::round(KIT_LIFETIME_S / dt);
  if (!(ticks > 0)) return now;
  if (ticks >= static_cast<double>(std::numeric_limits<uint64_t>::max() - now)) {
    return std::numeric_limits<uint64_t>::max();
  }
  return now + static_cast<uint64_t>(ticks);
}

void step(sim::Sim& sim, sim::ObjectRow soldier, bool keep_weapons) {
  if (!sim.control_objects[soldier].soldier_anim) return;
  const std::optional<sim::PlacedRow> kit =
      std::exchange(sim.control_objects[soldier].soldier_anim->kit_object, std::nullopt);
  if (!kit || !sim.placed_objects.contains(*kit)) return;
  // The weapons go with the kit, with their ammunition and in the order the kit was given, unless the soldier
  // keeps his own equipment.
  if (!keep_weapons) sim.placed_objects[*kit].weapons = soldier::take_weapons(sim, soldier);
  sim::ControlObject& o = sim.control_objects[soldier];
  // His kit items go with the kit; one who picks it up reads them afresh from its template.
  o.soldier_anim->kit_items.clear();
  const sim::Vec3 forward{o.mover.body.orientation[6], o.mover.body.orientation[7], o.mover.body.orientation[8]};
  const sim::DropPose pose = sim::drop_pose(sim.level, o.mover.body.position, forward);
  sim::PlacedObject& k = sim.placed_objects[*kit];
  k.carrier.reset();
  k.position = pose.position;
  for (size_t c = 0; c < 3; ++c) {
    const sim::Vec3 axis = normalised(pose.axes[c]);
    k.rotation[3 * c] = axis.x;
    k.rotation[3 * c + 1] = axis.y;
    k.rotation[3 * c + 2] = axis.z;
  }
  k.vanish_tick = expiry_tick(sim.tick, sim.dt);
}

bool in_reach(const sim::Sim& sim, sim::Vec3 position, sim::PlacedRow row) {
  const sim::PlacedObject& k = sim.placed_objects[row];
  if (k.carrier || k.gone || k.kind != "kit") return false;
  const float reach = create::object_radius(sim.level, k.name) + KIT_REACH_M;
  return reach * reach > distance2(k.position, position);
}

std::partial_ordering nearer(const sim::Sim& sim, sim::Vec3 position, sim::PlacedRow a, sim::PlacedRow b) {
  return distance2(sim.placed_objects[a].position, position) <=> distance2(sim.placed_objects[b].position, position);
}

std::optional<sim::PlacedRow> nearest_in_reach(const sim::Sim& sim, sim::Vec3 position) {
  std::optional<sim::PlacedRow> best;
  for (uint64_t r = 0; r < sim.placed_objects.size(); ++r) {
    const sim::PlacedRow row(r);
    if (!in_reach(sim, position, row)) continue;
    if (!best || nearer(sim, position, row, *best) == std::partial_ordering::less) best = row;
  }
  return best;
}

}  // namespace kit
