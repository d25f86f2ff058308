// Start placements of placed objects and spawners. The placed object's lines are read as template properties
// are: "rotation" and "setrotation" are one property, the last line of either counting.
#include "sim/create/placement.h"

#include "sim/create/property_value.h"
#include "sim/create/template_readers.h"

namespace create {

std::optional<world::Vec3d> parse_vec3_arg(std::span<const std::string> args) { return read_node_vector(args); }

std::optional<ObjectPose> object_placement(const con::ScriptObject& object) {
  auto position = object_vector(object.properties, "absoluteposition");
  if (!position) return std::nullopt;
  const auto rotation = object_vector(object.properties, "rotation");  // or "setrotation", whichever came last
  return ObjectPose{.template_name = object.template_name,
                    .position = *position,
                    .rotation = rotation.value_or(world::Vec3d{})};
}

std::optional<ObjectPose> spawner_start_object(const con::TemplateRegistry& registry, const world::Spawner& spawner) {
  const world::TeamTemplate* chosen = nullptr;
  for (const world::TeamTemplate& entry : spawner.object_templates) {
    if (entry.team == spawner.team) chosen = &entry;
  }
  if (chosen == nullptr || registry.find("objecttemplate", chosen->template_name) == nullptr) return std::nullopt;
  return ObjectPose{.template_name = chosen->template_name,
                    .position = spawner.position + spawner.spawn_offset,
                    .rotation = spawner.rotation};
}

}  // namespace create
