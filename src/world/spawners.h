// Object spawners from the scripts: reading one ObjectSpawner template with its defaults, the team of a placed
// spawner (its own line, else its control point by object spawner id, else its template), and the level's list:
// placed spawners and those carried in the template trees of placed objects. Nothing here fails: what does not
// read takes its default, and objects or nested templates that do not exist are skipped.
#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <string_view>
#include <vector>

#include "con-game/templates.h"
#include "world/level_objects.h"
#include "world/transform.h"

namespace world {

// One ObjectSpawner template read into a Spawner at the given place, with `name` and `parent_template` none.
Spawner read_spawner(const con::Template& tmpl, const Vec3d& position, const Vec3d& rotation, uint32_t team,
                     std::optional<int64_t> osid);

// Every "setobjecttemplate" setting with a team (unsigned 32-bit decimal, optional '+') and a template name,
// in order; the others are skipped.
std::vector<TeamTemplate> object_templates(const con::Template& tmpl);

// The control points' teams by object spawner id: for each id, the team of the first placed control point with
// that id (none when that point names no readable team). Built once per level, in one pass over the objects.
using ControlPointTeams = std::unordered_map<int64_t, std::optional<uint32_t>>;
ControlPointTeams control_point_teams(const con::TemplateRegistry& registry);

// The team of placed spawner `object` made from `tmpl`: its own line, else its control point's, else its
// template's.
uint32_t spawner_team(const ControlPointTeams& points, const con::ScriptObject& object, const con::Template& tmpl,
                      std::optional<int64_t> osid);

// Real levels have a few hundred spawners. Template trees multiply: a broken script that places a carrier of
// thousands of nested spawners many times would otherwise ask for gigabytes; spawners past this many are left out.
inline constexpr size_t MAX_LEVEL_SPAWNERS = 65536;

// The level's spawners and what the caps left out of them.
struct LevelSpawners {
  std::vector<Spawner> spawners;  // in script order, at most MAX_LEVEL_SPAWNERS
  uint64_t spawners_cut = 0;      // spawners past MAX_LEVEL_SPAWNERS, left out
  uint64_t tree_nodes_cut = 0;    // template-tree nodes the node cap kept out, over every tree walked (once each)
};

// The level's spawners in script order: each placed ObjectSpawner, and for every other placed object the
// spawners its template tree carries, placed by the object's own position and rotation; at most
// MAX_LEVEL_SPAWNERS of them.
LevelSpawners load_objects(const con::TemplateRegistry& registry);

struct NestedSpawner {
  Spawner spawner;                 // at (0, 0, 0) with no rotation, its team from its template
  Transform transform = IDENTITY;  // its place relative to the template that carries it
};

// The spawners a template's tree carries, and the tree's nodes that the node cap kept out of the walk.
struct CarriedSpawners {
  std::vector<NestedSpawner> spawners;
  uint64_t nodes_cut = 0;
};

// The ObjectSpawner templates nested in the tree of template `name` (the template itself excluded), in walk order.
CarriedSpawners nested_spawners(const con::TemplateRegistry& registry, std::string_view name);

}  // namespace world
