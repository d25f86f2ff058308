// The rigid body of a template and the vehicle body built on it.
#include "sim/create/bodies.h"

#include <array>

#include "base/numbers.h"
#include "base/unicode.h"
#include "base/white_space.h"
#include "sim/create/template_radius.h"
#include "sim/create/obstacle_templates.h"
#include "sim/create/object_template.h"
#include "world/values.h"

namespace create {

// Rigid bodies and vehicle bodies are put together here from a level's templates. mesh_box
// resolves a template to the bounds of its mesh, body_physics shapes the body with that box, and
// craft_from_template adds the part list and measures the holders of its floats. The six box
// values run min x, y, z, then max x, y, z, and the index arithmetic in the other functions
// depends on that order.
std::optional<sim::MeshBox> mesh_box(const sim::Level& level, std::string_view name) {
  return level.mesh_boxes.get_or_compute_locked(std::string(name), [&]() -> std::optional<sim::MeshBox> {
    auto g = geometry_name(level, name);
    if (!g) return std::nullopt;
    auto mesh = read_mesh(level, *g);
    if (!mesh) return std::nullopt;
    return sim::MeshBox{mesh->bounds_min.x, mesh->bounds_min.y, mesh->bounds_min.z,
                        mesh->bounds_max.x, mesh->bounds_max.y, mesh->bounds_max.z};
  });
}

std::optional<sim::BodyState> body_physics(const sim::Level& level, std::string_view name) {
  const con::Template* tmpl = level.registry.find("objecttemplate", name);
  if (!tmpl) return std::nullopt;
  // Mass and drag are read as written: a value with blanks around it does not read.
  auto number = [&](std::string_view property, float fallback) {
    auto v = world::first_value(tmpl->get(property));
    if (!v) return fallback;
    return base::parse_f32(*v).value_or(fallback);
  };
  sim::BodyState body;
  body.mass = number("mass", 1.0f);
  body.drag = number("drag", 0.0f);
  // A template without a usable mesh still gives a body, just without a box.
  if (auto box = mesh_box(level, name)) {
    body.box = sim::BodyBox{.min = {(*box)[0], (*box)[1], (*box)[2]}, .max = {(*box)[3], (*box)[4], (*box)[5]}};
    body.shaped = true;
  }
  if (auto inertia = world::parse_vec3(world::first_value(tmpl->get("inertiamodifier")))) {
    body.inertia = {static_cast<float>(inertia->x), static_cast<float>(inertia->y), static_cast<float>(inertia->z)};
  }
  body.gravity_scale = 1.0f;
  body.rest_counter = sim::REST_COUNTER_AWAKE;
  return body;
}

sim::Vec3 geometry_scale(std::optional<std::string_view> value) {
  if (!value) return {1, 1, 1};
  std::vector<float> numbers;
  SlashParts parts(*value);
  while (auto part = parts.next()) {
    // A part that does not parse is dropped before the count. Of three parts with one unreadable,
    // two numbers remain and the scale is (1, 1, 1); of two with one unreadable, the remaining
    // positive number scales all axes.
    if (auto f = base::parse_f32(base::trim_white_space(*part))) numbers.push_back(*f);
  }
  if (numbers.size() == 3 && numbers[0] > 0 && numbers[1] > 0 && numbers[2] > 0) {
    return {numbers[0], numbers[1], numbers[2]};
  }
  if (numbers.size() == 1 && numbers[0] > 0) return {numbers[0], numbers[0], numbers[0]};
  return {1, 1, 1};
}

std::optional<VehicleBody> craft_from_template(const sim::Level& level, std::string_view name) {
  auto record = read_object_template(level.registry, name);
  if (!record) return std::nullopt;
  auto body = body_physics(level, name);
  if (!body) return std::nullopt;
  sim::Craft craft = craft::build_parts(*record);
  craft.in_water = true;
  craft.water_level = static_cast<float>(level.world.water_level);
  for (auto& part : craft.parts) {
    auto* floating = std::get_if<sim::FloatingBundlePart>(&part.data);
    if (!floating || !floating->host_name) continue;
    if (auto box = mesh_box(level, *floating->host_name)) {
      // Width is the extent along x and length the extent along z: a box from -2 to 3 in x is 5
      // wide. Without a box these fields keep their defaults.
      floating->host_width = (*box)[3] - (*box)[0];
      floating->host_length = (*box)[5] - (*box)[2];
      floating->host_box_found = true;
    }
  }
  // The record is moved out here, so build_parts has to read it earlier.
  return VehicleBody{.record = std::move(*record), .body = *body, .craft = std::move(craft)};
}

}  // namespace create
