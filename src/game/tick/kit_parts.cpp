// The kit parts test of the tick: a soldier's active kit parts may fire only with nothing static over his head, so
// nobody jet-packs through a roof. Every soldier in play who carries a kit part has the 5 m straight above his
// body tested against the static obstacles once per tick.
#include <cmath>

#include "game/tick/tick.h"
#include "sim/collision_mesh.h"
#include "sim/level_slots.h"
#include "sim/obstacle/segment_tests.h"
#include "sim/obstacles.h"

namespace sim {
namespace {

inline constexpr float KIT_PART_HEADROOM_M = 5.0f;

// The point of the segment (a, a + d) nearest `c`.
Vec3 nearest_on_segment(Vec3 a, Vec3 d, Vec3 c) {
  const float dd = base::dot(d, d);
  float t = dd > 0 ? base::dot(c - a, d) / dd : 0.0f;
  if (!(t >= 0)) t = 0;
  if (t > 1) t = 1;
  return a + d * t;
}

bool blocked_above(const std::vector<Obstacle>& obstacles, Vec3 from) {
  const Vec3 d{0, KIT_PART_HEADROOM_M, 0};
  for (const Obstacle& o : obstacles) {
    if (o.meshes.empty()) continue;
    const Vec3 off = nearest_on_segment(from, d, o.centre) - o.centre;
    if (base::dot(off, off) > o.radius * o.radius) continue;
    const CollisionMesh& mesh = *o.meshes[o.meshes.size() > 1 ? 1 : 0];
    if (obstacle::segment_hit(mesh, o.rotation, o.position, o.scale, from, d, true, std::nullopt).hit != 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

void kit_parts_test(Sim& sim) {
  std::shared_ptr<const std::vector<Obstacle>> statics;
  for (ControlObject& o : sim.control_objects) {
    if (o.removed || o.in_vehicle || !o.soldier_anim || o.soldier_anim->kit_items.empty()) continue;
    if (!statics) statics = static_obstacles(sim.level);
    o.soldier_anim->kit_parts_enabled = !statics || !blocked_above(*statics, o.mover.body.position);
  }
}

}  // namespace sim
