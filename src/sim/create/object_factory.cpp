// The object factory's dispatch on the template kind, and the depot sites of the level's placed objects.
// Kinds are compared as whole words in ASCII lower case: a shortened kind the script loader accepted makes
// nothing here.
#include "sim/create/object_factory.h"

#include <array>

#include "base/unicode.h"
#include "sim/create/template_readers.h"
#include "sim/geometry.h"
#include "sim/level.h"
#include "sim/spawn.h"
#include "sim/supply.h"
#include "world/template_tree.h"

namespace create {
namespace {

// Two separate jobs share this code: putting one object into the simulation, and listing where the
// level's scripted depots stand. create_object picks a table by template kind, trying a control
// object first and falling back to a placed object, then builds depots against the row it got.
// static_depot_sites changes nothing; it combines each script object's placement with the
// transforms of its nested depots and returns positions for a later build. The kinds listed here
// must be lower case, because they are compared exactly with an already lowered kind.
constexpr std::array<std::string_view, 5> PLACED_KINDS = {"kit", "bundle", "simpleobject", "animatedbundle",
                                                          "rotationalbundle"};

bool is_placed_kind(std::string_view kind) {
  for (std::string_view k : PLACED_KINDS) {
    if (kind == k) return true;
  }
  return false;
}

sim::Vec3 narrow(const base::Vec3d& v) {
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

}  // namespace

std::optional<sim::ObjectRef> create_object(sim::Sim& sim, std::string_view name, sim::Vec3 position,
                                            const sim::Mat3& rotation) {
  const con::Template* tmpl = sim.level.registry.find("objecttemplate", name);
  if (!tmpl) return std::nullopt;
  const std::string kind = base::ascii_lower(tmpl->kind);
  const bool control = kind == "playercontrolobject";
  // Unsupported kinds leave before any row is added, so the tables stay as they were.
  if (!control && !is_placed_kind(kind)) return std::nullopt;
  // Being a playercontrolobject is not enough: when this test or the spawn gives nothing, control
  // falls through and the object becomes a placed one, with "playercontrolobject" as its kind.
  if (control && becomes_control_object(sim.level.registry, name)) {
    if (auto row = sim::spawn_control_object(sim, name, position, {})) {
      // The spawn call is given the position but not the rotation, so the orientation is written
      // into the new row here, before the depots are built.
      sim.control_objects[*row].mover.body.orientation = rotation;
      supply::build_depot(sim, name, *row, position, rotation);
      return sim::ObjectRef{*row};
    }
  }
  const sim::PlacedRow row = sim.placed_objects.push_back(
      sim::PlacedObject{.name = std::string(name), .kind = kind, .position = position, .rotation = rotation});
  supply::build_depot(sim, name, row, position, rotation);
  return sim::ObjectRef{row};
}

std::vector<DepotSite> static_depot_sites(const sim::Level& level) {
  std::vector<DepotSite> sites;
  const con::TemplateRegistry& registry = level.registry;
  for (const con::ScriptObject& object : registry.objects) {
    const auto position = object_vector(object.properties, "absoluteposition");
    if (!position) continue;
    auto angles = object_vector(object.properties, "rotation");
    // "setrotation" is read only when "rotation" gives no vector; with neither, the angles are
    // zero and the object stands unrotated.
    if (!angles) angles = object_vector(object.properties, "setrotation");
    const base::Vec3d a = angles.value_or(base::Vec3d{});
    const sim::Mat3 r = sim::rotation_from_angles(static_cast<float>(a.x), static_cast<float>(a.y),
                                                  static_cast<float>(a.z));
    const sim::Vec3 p = narrow(*position);
    // The nine rotation values fill the first three columns of the first three rows and the
    // position goes into elements 12 to 14, the same elements read back from the product below.
    const world::Transform t = {r[0], r[1], r[2], 0, r[3], r[4], r[5], 0, r[6], r[7], r[8], 0, p.x, p.y, p.z, 1};
    const con::Template* own = registry.find("objecttemplate", object.template_name);
    if (!own) continue;
    std::vector<world::NestedTemplate> entries =
        world::nested_templates(registry, object.template_name, "supplydepot").templates;
    // The object's own template is added explicitly with the identity transform, so its depot
    // lands exactly at the object's position, after the nested ones.
    if (base::ascii_iequals(own->kind, "supplydepot")) {
      entries.push_back(world::NestedTemplate{.name = object.template_name, .transform = world::IDENTITY});
    }
    for (const world::NestedTemplate& e : entries) {
      // The depot's local transform is carried into the world by the object's. For an unrotated
      // object at (100, 0, 50), a depot offset by (2, 0, 0) ends at (102, 0, 50).
      const world::Transform w = world::matrix_product(t, e.transform);
      sites.push_back(DepotSite{.template_name = e.name,
                                .position = {static_cast<float>(w[12]), static_cast<float>(w[13]),
                                             static_cast<float>(w[14])}});
    }
  }
  return sites;
}

}  // namespace create
