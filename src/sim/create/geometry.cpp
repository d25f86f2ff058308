// Geometry lookup and bounding radii. A radius counts the farthest corner of the object's mesh box and, for each
// child, the child's distance plus its own radius, to the same depth limit as every template walk.
#include "sim/create/geometry.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "sim/level.h"
#include "world/template_tree.h"
#include "world/values.h"

namespace create {
namespace {

// Finds the mesh that stands for a template and measures how far the template reaches from its
// origin. geometry_name picks the geometry, read_mesh loads its file through the level's file
// system, and template_radius combines mesh boxes with child distances recursively. object_radius
// starts that recursion and caches its result in the level.
constexpr uint32_t MAX_RADIUS_DEPTH = 16;

const con::Template* object_template(const sim::Level& level, std::string_view name) {
  return level.registry.find("objecttemplate", name);
}

// A name without a registered geometry template counts as no geometry, which lets geometry_name go
// on to its LOD fallback.
std::optional<std::string> own_geometry(const sim::Level& level, const con::Template& tmpl) {
  auto g = world::first_value(tmpl.get("geometry"));
  if (!g || !level.registry.find("geometrytemplate", *g)) return std::nullopt;
  return std::string(*g);
}

float template_radius(const sim::Level& level, std::string_view name, uint32_t depth) {
  // The root is depth 0, so 17 levels count. The limit also ends the recursion when templates
  // contain each other.
  if (depth > MAX_RADIUS_DEPTH) return 0;
  const con::Template* tmpl = object_template(level, name);
  if (!tmpl) return 0;
  float best = 0;
  // An animated bundle's own mesh is left out, but its children still count.
  if (!base::ascii_iequals(tmpl->kind, "animatedbundle")) {
    if (auto g = world::first_value(tmpl->get("geometry"))) {
      if (auto mesh = read_mesh(level, *g)) {
        // Taking the larger absolute bound on each axis gives the farthest corner: x from -3 to 1,
        // y from 0 to 4 and z at 0 give (3, 4, 0) and a radius of 5.
        float x = std::max(std::fabs(mesh->bounds_min.x), std::fabs(mesh->bounds_max.x));
        float y = std::max(std::fabs(mesh->bounds_min.y), std::fabs(mesh->bounds_max.y));
        float z = std::max(std::fabs(mesh->bounds_min.z), std::fabs(mesh->bounds_max.z));
        float corner = std::sqrt(x * x + y * y + z * z);
        if (corner > best) best = corner;
      }
    }
  }
  for (const auto& child : world::child_templates(*tmpl)) {
    const auto& p = child.transform;
    double px = p[12], py = p[13], pz = p[14];
    float length = static_cast<float>(std::sqrt(px * px + py * py + pz * pz));
    // Adding the full child radius covers the child however it is turned: one at distance 10 with
    // radius 5 reaches 15.
    float r = length + template_radius(level, child.name, depth + 1);
    if (r > best) best = r;
  }
  return best;
}

}  // namespace

std::optional<std::string> geometry_name(const sim::Level& level, std::string_view name) {
  const con::Template* tmpl = object_template(level, name);
  if (!tmpl) return std::nullopt;
  if (auto g = own_geometry(level, *tmpl)) return g;
  // The fallback follows first children only: the first child must be a LOD object, and that
  // object's first child must have a geometry of its own.
  auto children = world::child_templates(*tmpl);
  if (children.empty()) return std::nullopt;
  const con::Template* first = object_template(level, children.front().name);
  if (!first || !base::ascii_iequals(first->kind, "lodobject")) return std::nullopt;
  auto lod_children = world::child_templates(*first);
  if (lod_children.empty()) return std::nullopt;
  const con::Template* detail = object_template(level, lod_children.front().name);
  if (!detail) return std::nullopt;
  return own_geometry(level, *detail);
}

std::optional<sm::StandardMesh> read_mesh(const sim::Level& level, std::string_view geometry) {
  const con::Template* tmpl = level.registry.find("geometrytemplate", geometry);
  if (!tmpl) return std::nullopt;
  auto file = world::first_value(tmpl->get("file"));
  if (!file) return std::nullopt;
  auto bytes = vfs::read(level.vfs, "standardmesh/" + world::forward_slashes(*file) + ".sm");
  if (!bytes) return std::nullopt;
  auto mesh = sm::read(*bytes);
  if (!mesh) return std::nullopt;
  return std::move(*mesh);
}

float object_radius(const sim::Level& level, std::string_view name) {
  std::string key(name);
  // Nested radii are not cached, because they depend on the depth left at that point in the walk.
  return level.radii.get_or_compute(key, [&] { return template_radius(level, name, 0); });
}

}  // namespace create
