// Start placements of placed objects and spawners. The placed object's lines are matched by their stored names
// exactly, without the "set" rule of template properties: "rotation" and "setrotation" are two lines here.
#include "sim/placement.h"

#include "world/template_tree.h"
#include "world/values.h"

namespace create {

namespace {

std::optional<world::Vec3d> object_vector(const con::ScriptObject& object, std::string_view name) {
  auto values = world::object_property(object, name);
  if (!values) return std::nullopt;
  return parse_vec3_arg(*values);
}

}  // namespace

std::optional<world::Vec3d> parse_vec3_arg(std::span<const std::string> args) {
  if (args.empty()) return std::nullopt;
  return world::parse_vec3(args.front());
}

std::optional<ObjectPose> object_placement(const con::ScriptObject& object) {
  auto position = object_vector(object, "absoluteposition");
  if (!position) return std::nullopt;
  auto rotation = object_vector(object, "rotation");
  if (!rotation) rotation = object_vector(object, "setrotation");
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
