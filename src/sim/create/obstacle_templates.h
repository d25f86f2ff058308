// Obstacles from templates: how a template's geometry is found and its standard mesh read, the walk that turns
// a template tree into obstacles, and the obstacles an object carries in its parts of kind obstacle. Nothing
// here fails: a missing template, geometry, file or value leaves the object (or part) without obstacles.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "con-game/templates.h"
#include "formats/sm.h"
#include "sim/obstacles.h"
#include "world/transform.h"

namespace sim {
struct Level;

}  // namespace sim

namespace create {

inline constexpr uint32_t MAX_OBSTACLE_DEPTH = 16;

// The level-of-detail object that carries a template's collision geometry: over the children in order, a child
// whose object template is a lodobject whose "lodselector" names a "lodselectortemplate" template of kind
// distcompareselector is the answer; a playercontrolobject child ends the scan of its level (the caller's level
// goes on); other children are searched in turn, at most 16 levels deep. Null when there is none.
const con::Template* find_dist_compare_lod(const con::TemplateRegistry& registry, const con::Template& tmpl,
                                           uint32_t depth);

// The geometry cache of one build, keyed by the geometry name in ASCII lower case; a none is kept too, so that
// a geometry is read at most once per build.
using GeometryCache = std::map<std::string, std::optional<sim::CollisionShape>, std::less<>>;

// A tree whose templates add one another several times over grows exponentially with its depth. One object's
// tree (a walk from depth 0) visits at most MAX_OBJECT_VISITS templates and one build at most
// MAX_OBSTACLE_VISITS, far above any real object and level, so that a broken mod cannot stall the build.
inline constexpr uint64_t MAX_OBJECT_VISITS = 4096;
inline constexpr uint64_t MAX_OBSTACLE_VISITS = 1 << 20;

// The state of one build: its geometry cache and what it may still visit.
struct ObstacleBuild {
  GeometryCache geometries;
  uint64_t object_visits_left = MAX_OBJECT_VISITS;  // renewed by every walk that starts at depth 0
  uint64_t visits_left = MAX_OBSTACLE_VISITS;
  uint64_t visits_cut = 0;  // templates the visit caps left out (each with its subtree)
};

// The name of the geometry template that gives object template `name` its shape, as written: its own
// "geometry" when that geometry exists, else that of its lodobject first child, else that of the first
// level-of-detail object of its tree.
std::optional<std::string> geometry_name(const sim::Level& level, std::string_view name);

// The "geometry" of the first child of `tmpl`, when a geometry template of that name exists.
std::optional<std::string> first_child_geometry(const sim::Level& level, const con::Template& tmpl);

// The standard mesh of geometry template `name`: "standardmesh/" + its "file" + ".sm" from the level's files.
std::optional<sm::StandardMesh> read_mesh(const sim::Level& level, std::string_view name);

// Appends the obstacles of the tree of object template `name`, placed by `transform`; `scale` applies to every
// mesh of the tree unchanged. A lodobject follows only its first child; depth above 16 ends a branch.
void add_obstacles(const sim::Level& level, std::string_view name, const world::Transform& transform,
                   sim::Vec3 scale, uint32_t depth, ObstacleBuild& build, std::vector<sim::Obstacle>& out);

// The obstacles carried by the parts of kind obstacle of template `name`, relative to the object's own frame, and
// the counts of what the tree walk's node cap and the visit caps cut; computed once per template (name
// ASCII-lowercased) and kept in the Level's `carried_obstacles`.
std::shared_ptr<const sim::CarriedObstacles> physics_from_template(const sim::Level& level, std::string_view name);

}  // namespace create
