// Turning template trees into obstacles. A build keeps one geometry cache, so a geometry's mesh is read and
// decoded once and its collision meshes are shared by every obstacle that uses them.
#include "sim/create/obstacle_templates.h"

#include <algorithm>
#include <cmath>

#include "base/numbers.h"
#include "base/unicode.h"
#include "base/white_space.h"
#include "sim/create/template_radius.h"
#include "sim/create/template_readers.h"
#include "sim/geometry.h"
#include "sim/level.h"
#include "vfs/vfs.h"
#include "world/template_tree.h"
#include "world/values.h"

namespace create {

namespace {

// Template trees are flattened here into lists of placed obstacles. physics_from_template finds
// the obstacle templates nested in an object and runs add_obstacles on each; that recurses through
// the children, picks a geometry with geometry_name, loads its collision shape through shape_of
// and read_mesh, and lets place combine shape and transform. One ObstacleBuild goes by reference
// through a whole build and carries the geometry cache and the visit limits. The finished result
// is kept in the Level, so later requests for the same name share it.
const con::Template* geometry_template(const sim::Level& level, std::string_view name) {
  return level.registry.find("geometrytemplate", name);
}

// The template's "geometry" value as written, when a geometry template of that name exists.
std::optional<std::string> own_geometry(const sim::Level& level, const con::Template& tmpl) {
  auto g = world::first_value(tmpl.get("geometry"));
  // A name without a geometry template counts as no geometry, which lets geometry_name go on to
  // the levels of detail.
  if (!g || geometry_template(level, *g) == nullptr) return std::nullopt;
  return std::string(*g);
}

// The shape's box is the union of the boxes of its collision meshes. Meshes spanning x from 2 to 3
// and from 4 to 6 give a box from 2 to 6.
std::optional<sim::CollisionShape> shape_of(const sim::Level& level, std::string_view geometry) {
  auto mesh = read_mesh(level, geometry);
  if (!mesh) return std::nullopt;
  sim::CollisionShape shape;
  for (const sm::SmCollision& c : mesh->collision) {
    if (c.bsp_faces.empty()) continue;
    auto built = std::make_shared<const sim::CollisionMesh>(sim::collision_mesh(c));
    // The first mesh sets the box outright; merging it into a zero box would wrongly stretch the
    // result to the origin. The test works because each mesh is added to the list only after its
    // box is merged.
    if (shape.meshes.empty()) {
      shape.min = built->min;
      shape.max = built->max;
    } else {
      shape.min = {std::min(shape.min.x, built->min.x), std::min(shape.min.y, built->min.y),
                   std::min(shape.min.z, built->min.z)};
      shape.max = {std::max(shape.max.x, built->max.x), std::max(shape.max.y, built->max.y),
                   std::max(shape.max.z, built->max.z)};
    }
    shape.meshes.push_back(std::move(built));
  }
  if (shape.meshes.empty()) return std::nullopt;
  return shape;
}

// A missing value and one that does not parse both give 5.
float damage_of(const con::Template& tmpl) {
  auto v = world::first_value(tmpl.get("damage"));
  if (!v) return 5.0f;
  return base::parse_f32(base::trim_white_space(*v)).value_or(5.0f);
}

// A template may have several group lines, so all of them are searched and one match is enough.
bool in_projectile_group(const con::Template& tmpl) {
  for (std::span<const std::string> values : tmpl.get_all("addtocollisiongroup")) {
    if (!values.empty() && base::ascii_iequals(base::trim_white_space(values.front()), "c_cgprojectiles")) {
      return true;
    }
  }
  return false;
}

// The stored local box stays unscaled next to the scale, while the centre and radius already
// include it. Code that uses the local box must apply the scale itself.
sim::Obstacle place(const con::Template& tmpl, const sim::CollisionShape& shape, const world::Transform& m,
                    sim::Vec3 scale) {
  auto f = [](double v) { return static_cast<float>(v); };
  sim::Vec3 centre = sim::scaled_box_centre(shape.min, shape.max, scale);
  // The length of the half size is the radius of a sphere around the box centre that reaches its
  // corners: a half size of (3, 4, 12) gives 13.
  sim::Vec3 half = sim::scaled_box_half_size(shape.min, shape.max, scale);
  world::Vec3d world_centre = scene::transform_point(m, 0, 1, 2, {centre.x, centre.y, centre.z});
  return sim::Obstacle{
      .template_name = tmpl.name,
      .meshes = shape.meshes,
      .local_min = shape.min,
      .local_max = shape.max,
      .rotation = {f(m[0]), f(m[1]), f(m[2]), f(m[4]), f(m[5]), f(m[6]), f(m[8]), f(m[9]), f(m[10])},
      .position = {f(m[12]), f(m[13]), f(m[14])},
      .scale = scale,
      .centre = {f(world_centre.x), f(world_centre.y), f(world_centre.z)},
      .radius = std::sqrt(base::dot(half, half)),
      .damage = damage_of(tmpl),
      .is_obstacle = base::ascii_iequals(tmpl.kind, "obstacle"),
      .projectile_group = in_projectile_group(tmpl),
  };
}

}  // namespace

// Only the first child is looked at, and only its own geometry; there is no search further down.
std::optional<std::string> first_child_geometry(const sim::Level& level, const con::Template& tmpl) {
  auto children = world::child_templates(tmpl);
  if (children.empty()) return std::nullopt;
  const con::Template* child = level.registry.find("objecttemplate", children.front().name);
  if (child == nullptr) return std::nullopt;
  return own_geometry(level, *child);
}

std::optional<std::string> geometry_name(const sim::Level& level, std::string_view name) {
  const con::Template* tmpl = level.registry.find("objecttemplate", name);
  if (tmpl == nullptr) return std::nullopt;
  if (auto g = own_geometry(level, *tmpl)) return g;
  auto children = world::child_templates(*tmpl);
  if (!children.empty()) {
    const con::Template* first = level.registry.find("objecttemplate", children.front().name);
    // A first child that is a LodObject without a usable geometry does not end the search; the
    // lookup below still gets its turn.
    if (first != nullptr && base::ascii_iequals(first->kind, "lodobject")) {
      if (auto g = first_child_geometry(level, *first)) return g;
    }
  }
  // Once a LOD is found here its answer is final, even when that is none.
  if (const con::Template* lod = find_dist_compare_lod(level.registry, *tmpl, 0)) {
    return first_child_geometry(level, *lod);
  }
  return std::nullopt;
}

// Nothing is kept between calls: each one reads and decodes the file again, so repeated use needs
// a cache such as the one in add_obstacles.
std::optional<sm::StandardMesh> read_mesh(const sim::Level& level, std::string_view name) {
  const con::Template* g = geometry_template(level, name);
  if (g == nullptr) return std::nullopt;
  auto file = world::first_value(g->get("file"));
  if (!file) return std::nullopt;
  auto bytes = vfs::read(level.vfs, "standardmesh/" + world::forward_slashes(*file) + ".sm");
  if (!bytes) return std::nullopt;
  auto mesh = sm::read(*bytes);
  if (!mesh) return std::nullopt;
  return std::move(*mesh);
}

void add_obstacles(const sim::Level& level, std::string_view name, const world::Transform& transform,
                   sim::Vec3 scale, uint32_t depth, ObstacleBuild& build, std::vector<sim::Obstacle>& out) {
  if (depth > MAX_OBSTACLE_DEPTH) return;
  const con::Template* tmpl = level.registry.find("objecttemplate", name);
  if (tmpl == nullptr) return;
  // Each top-level object starts with a full allowance of its own, while visits_left keeps falling
  // across all objects of the build. The reset must come before the test below, or an object that
  // ran out would block the next one.
  if (depth == 0) build.object_visits_left = MAX_OBJECT_VISITS;
  if (build.visits_left == 0 || build.object_visits_left == 0) {
    // A cut counts once for the template refused here; the descendants under it are not visited or
    // counted.
    build.visits_cut += 1;
    return;
  }
  build.visits_left -= 1;
  build.object_visits_left -= 1;
  GeometryCache& cache = build.geometries;
  auto physics = world::first_value(tmpl->get("hascollisionphysics"));
  // Only the value "1" makes an obstacle of this template. Its children are walked either way,
  // since each has its own setting.
  if (physics && base::trim_white_space(*physics) == "1") {
    if (auto g = geometry_name(level, name)) {
      // Lower case makes different spellings of one geometry share a single cache entry.
      std::string key = base::ascii_lower(*g);
      auto it = cache.find(key);
      // An empty result is stored as well, so a geometry without a usable collision mesh is not
      // read again for each object that names it.
      if (it == cache.end()) it = cache.emplace(key, shape_of(level, *g)).first;
      if (it->second) out.push_back(place(*tmpl, *it->second, transform, scale));
    }
  }
  auto children = world::child_templates(*tmpl);
  // A LodObject contributes at most its first child; following the others would add their
  // obstacles at the same object as well.
  size_t follow = base::ascii_iequals(tmpl->kind, "lodobject") ? std::min<size_t>(children.size(), 1) : children.size();
  for (size_t i = 0; i < follow; ++i) {
    // The child's transform is combined with its parent's, so offsets add up down the tree, while
    // the scale is handed on unchanged.
    add_obstacles(level, children[i].name, world::matrix_product(transform, children[i].transform), scale, depth + 1,
                  build, out);
  }
}

std::shared_ptr<const sim::CarriedObstacles> physics_from_template(const sim::Level& level, std::string_view name) {
  return level.carried_obstacles.get_or_compute(base::ascii_lower(name), [&] {
    ObstacleBuild build;
    world::NestedTemplates parts = world::nested_templates(level.registry, name, "obstacle");
    sim::CarriedObstacles carried{.obstacles = {}, .nodes_cut = parts.nodes_cut};
    for (const world::NestedTemplate& part : parts.templates) {
      // Each part starts at depth 0 and so gets a new object allowance, but all share this build's
      // cache and total limit. Unit scale and the part's own transform leave the obstacles
      // relative to the carrying template.
      add_obstacles(level, part.name, part.transform, {1, 1, 1}, 0, build, carried.obstacles);
    }
    // This can be read only after the loop, when the cuts of all parts have been counted. It is
    // kept apart from nodes_cut, which comes from the search for the parts.
    carried.templates_cut = build.visits_cut;
    return std::make_shared<const sim::CarriedObstacles>(std::move(carried));
  });
}

}  // namespace create
