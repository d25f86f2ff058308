// Placements of script objects and spawners' start objects.
#include "sim/create/placements.h"

#include "sim/create/template_readers.h"

namespace create {

std::optional<Placement> object_placement(const con::ScriptObject& object) {
  auto position = object_vector(object.properties, "absoluteposition");
  if (!position) return std::nullopt;
  auto rotation = object_vector(object.properties, "rotation");
  // This second lookup runs only when the first gives no rotation, so when both would give one,
  // the first wins wherever the lines stand.
  if (!rotation) rotation = object_vector(object.properties, "setrotation");
  return Placement{.template_name = object.template_name,
                   .position = *position,
                   .rotation = rotation.value_or(base::Vec3d{})};
}

std::optional<Placement> spawner_start_object(const con::TemplateRegistry& registry, const world::Spawner& spawner) {
  // Walking backwards makes the last entry for the team the first one met. With entries A (team
  // 1), B (team 2), C (team 1) and a spawner of team 1, C is chosen; if C is not registered the
  // result is none, and A is not tried.
  for (auto it = spawner.object_templates.rbegin(); it != spawner.object_templates.rend(); ++it) {
    if (it->team != spawner.team) continue;
    if (registry.find("objecttemplate", it->template_name) == nullptr) return std::nullopt;
    const base::Vec3d& p = spawner.position;
    const base::Vec3d& o = spawner.spawn_offset;
    return Placement{.template_name = it->template_name,
                     .position = {p.x + o.x, p.y + o.y, p.z + o.z},
                     .rotation = spawner.rotation};
  }
  return std::nullopt;
}

}  // namespace create
