// The level's static obstacles and the placed vehicles: placed objects in script order, then the start objects
// of the spawners from the last to the first, each oriented by turning the identity about its own y, x and z
// axes in 32-bit floats.
#include "sim/obstacles.h"

#include "base/unicode.h"
#include "base/white_space.h"
#include "sim/create/obstacle_templates.h"
#include "sim/create/placement.h"
#include "sim/create/template_readers.h"
#include "sim/geometry.h"
#include "sim/level.h"
#include "world/values.h"

namespace sim {

namespace {

// Only the angles are narrowed to float; the position is passed on as it came. The matrix's
// elements go in three at a time, each group one local axis in world axes followed by 0, and the
// position with a 1 fills the last four places.
world::Transform placed_transform(const base::Vec3d& position, const base::Vec3d& rotation_deg) {
  Mat3 r = rotation_from_angles(static_cast<float>(rotation_deg.x), static_cast<float>(rotation_deg.y),
                                static_cast<float>(rotation_deg.z));
  return world::Transform{r[0], r[1], r[2], 0, r[3], r[4], r[5], 0, r[6], r[7], r[8], 0,
                          position.x, position.y, position.z, 1};
}

}  // namespace

// Both loops append to one list and share one `build`, so the order of the calls fixes each
// obstacle's index.
StaticObstacleBuild build_static_obstacles(const Level& level) {
  create::ObstacleBuild build;
  StaticObstacleBuild out;
  for (const con::ScriptObject& o : level.registry.objects) {
    auto placed = create::object_placement(o);
    if (!placed) continue;
    // placed_vehicles keeps the objects this same test accepts, so no placed object ends up in
    // both lists.
    if (create::becomes_control_object(level.registry, o.template_name)) continue;
    Vec3 scale{1, 1, 1};
    if (auto s = create::object_vector(o.properties, "geometry.scale")) {
      scale = {static_cast<float>(s->x), static_cast<float>(s->y), static_cast<float>(s->z)};
    }
    create::add_obstacles(level, o.template_name, placed_transform(placed->position, placed->rotation), scale, 0,
                          build, out.obstacles);
  }
  const auto& spawners = level.world.spawners;
  for (auto it = spawners.rbegin(); it != spawners.rend(); ++it) {
    if (it->spawn_delay_at_start) continue;
    auto start = create::spawner_start_object(level.registry, *it);
    if (!start) continue;
    // `tmpl` is dereferenced without a check, which relies on spawner_start_object giving only
    // names the registry holds.
    const con::Template* tmpl = level.registry.find("objecttemplate", start->template_name);
    auto mobile = world::first_value(tmpl->get("hasmobilephysics"));
    // Only a first value of exactly "1" after trimming drops the object: " 1 " does, while "0" or
    // a missing property keeps it as an obstacle.
    if (mobile && base::trim_white_space(*mobile) == "1") continue;
    create::add_obstacles(level, start->template_name, placed_transform(start->position, start->rotation), {1, 1, 1},
                          0, build, out.obstacles);
  }
  // Read after both loops, so the count covers placed objects and spawners alike.
  out.templates_cut = build.visits_cut;
  return out;
}

// Spawners are not consulted here, and the rotation stays in degrees, not yet turned into a
// matrix.
std::vector<PlacedVehicle> placed_vehicles(const Level& level) {
  std::vector<PlacedVehicle> out;
  for (const con::ScriptObject& o : level.registry.objects) {
    if (!create::becomes_control_object(level.registry, o.template_name)) continue;
    auto placed = create::object_placement(o);
    if (!placed) continue;
    out.push_back(
        PlacedVehicle{.template_name = o.template_name, .position = placed->position, .rotation = placed->rotation});
  }
  return out;
}

}  // namespace sim
