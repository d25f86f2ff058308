// Moving bodies from templates: the rigid body of a template (mass, drag, inertia modifier and its mesh's box),
// the parts of the body that have collision geometry, found by walking the template tree, and the body of a
// vehicle with its vehicle physics. Nothing fails: a missing template gives none or an empty list, a missing value
// its default. The order of the parts decides the order of the contact pass; CORVALISK_CONTACT_ORDER chooses it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/body.h"
#include "sim/craft.h"
#include "sim/create/property_value.h"
#include "sim/level.h"

namespace create {

// The box of the standard mesh of the template's geometry; cached in the Level (a none too).
std::optional<sim::MeshBox> mesh_box(const sim::Level& level, std::string_view name);

// The initial body of an object template; none when no object template has that name.
std::optional<sim::BodyState> body_physics(const sim::Level& level, std::string_view name);

// One MoverPart per node of the template's tree that has collision geometry, in contact order (the process's
// switch) or in plain depth-first order.
std::vector<sim::MoverPart> physics_parts(const sim::Level& level, std::string_view name);
std::vector<sim::MoverPart> physics_parts(const sim::Level& level, std::string_view name, bool contact_order);

// The grip words and the kinds that make parts of their own are in part_words.h.

// The scale of a geometry template's "scale" value: three numbers all above 0, or one number above 0 on all
// three axes; (1, 1, 1) otherwise.
sim::Vec3 geometry_scale(std::optional<std::string_view> value);

// A vehicle's body: its template tree, rigid body and vehicle physics (with the level's water level and the
// boxes of its floats' holders).
struct VehicleBody {
  TemplateNode record;
  sim::BodyState body;
  sim::Craft craft;
};
std::optional<VehicleBody> craft_from_template(const sim::Level& level, std::string_view name);

}  // namespace create
