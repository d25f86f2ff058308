// The level's static obstacles and the placed vehicles: placed objects in script order, then the start objects
// of the spawners from the last to the first, each oriented by turning the identity about its own y, x and z
// axes in 32-bit floats.
#include "sim/obstacles.h"

#include "base/unicode.h"
#include "base/white_space.h"
#include "sim/create/obstacle_templates.h"
#include "sim/create/template_readers.h"
#include "sim/geometry.h"
#include "sim/level.h"
#include "world/values.h"

namespace sim {

namespace {

world::Transform placed_transform(const base::Vec3d& position, const base::Vec3d& rotation_deg) {
  Mat3 r = rotation_from_angles(static_cast<float>(rotation_deg.x), static_cast<float>(rotation_deg.y),
                                static_cast<float>(rotation_deg.z));
  return world::Transform{r[0], r[1], r[2], 0, r[3], r[4], r[5], 0, r[6], r[7], r[8], 0,
                          position.x, position.y, position.z, 1};
}

std::optional<base::Vec3d> object_rotation(const con::ScriptObject& o) {
  if (auto r = create::object_vector(o.properties, "rotation")) return r;
  return create::object_vector(o.properties, "setrotation");
}

// The spawner's start object: the last of its templates for its own team, when that object template exists.
const world::TeamTemplate* start_template(const Level& level, const world::Spawner& s) {
  for (auto it = s.object_templates.rbegin(); it != s.object_templates.rend(); ++it) {
    if (it->team != s.team) continue;
    return level.registry.find("objecttemplate", it->template_name) != nullptr ? &*it : nullptr;
  }
  return nullptr;
}

}  // namespace

StaticObstacleBuild build_static_obstacles(const Level& level) {
  create::ObstacleBuild build;
  StaticObstacleBuild out;
  for (const con::ScriptObject& o : level.registry.objects) {
    auto position = create::object_vector(o.properties, "absoluteposition");
    if (!position) continue;
    if (create::becomes_control_object(level.registry, o.template_name)) continue;
    base::Vec3d rotation = object_rotation(o).value_or(base::Vec3d{});
    Vec3 scale{1, 1, 1};
    if (auto s = create::object_vector(o.properties, "geometry.scale")) {
      scale = {static_cast<float>(s->x), static_cast<float>(s->y), static_cast<float>(s->z)};
    }
    create::add_obstacles(level, o.template_name, placed_transform(*position, rotation), scale, 0, build,
                          out.obstacles);
  }
  const auto& spawners = level.world.spawners;
  for (auto it = spawners.rbegin(); it != spawners.rend(); ++it) {
    if (it->spawn_delay_at_start) continue;
    const world::TeamTemplate* start = start_template(level, *it);
    if (start == nullptr) continue;
    const con::Template* tmpl = level.registry.find("objecttemplate", start->template_name);
    auto mobile = world::first_value(tmpl->get("hasmobilephysics"));
    if (mobile && base::trim_white_space(*mobile) == "1") continue;
    base::Vec3d position = it->position;
    position = {position.x + it->spawn_offset.x, position.y + it->spawn_offset.y, position.z + it->spawn_offset.z};
    create::add_obstacles(level, start->template_name, placed_transform(position, it->rotation), {1, 1, 1}, 0, build,
                          out.obstacles);
  }
  out.templates_cut = build.visits_cut;
  return out;
}


std::vector<PlacedVehicle> placed_vehicles(const Level& level) {
  std::vector<PlacedVehicle> out;
  for (const con::ScriptObject& o : level.registry.objects) {
    if (!create::becomes_control_object(level.registry, o.template_name)) continue;
    auto position = create::object_vector(o.properties, "absoluteposition");
    if (!position) continue;
    out.push_back(PlacedVehicle{.template_name = o.template_name,
                                .position = *position,
                                .rotation = object_rotation(o).value_or(base::Vec3d{})});
  }
  return out;
}

}  // namespace sim
