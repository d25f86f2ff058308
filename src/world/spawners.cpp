// Reading object spawners. Templates are found in "objecttemplate"; a template's properties are read through
// con::Template::get (last setting wins, "set" prefix optional), a placed object's by the exact lower-case name.
#include "world/spawners.h"

#include <algorithm>
#include <span>
#include <string>
#include <unordered_map>

#include "base/numbers.h"
#include "base/unicode.h"
#include "world/template_tree.h"
#include "world/values.h"

namespace world {

namespace {

constexpr std::string_view OBJECT_TEMPLATES = "objecttemplate";

// The delays, in the order their lines were set: "spawndelay" sets both, the others one each. Only a line whose
// first value is a number counts.
void read_delays(const con::Template& tmpl, Spawner& s) {
  for (const con::Property& p : tmpl.properties) {
    auto d = read_f64(std::span<const std::string>(p.values));
    if (!d) continue;
    std::string_view name = p.name;
    if (name.starts_with("set")) name.remove_prefix(3);
    if (name == "spawndelay") {
      s.min_spawn_delay = *d;
      s.max_spawn_delay = *d;
    } else if (name == "minspawndelay") {
      s.min_spawn_delay = *d;
    } else if (name == "maxspawndelay") {
      s.max_spawn_delay = *d;
    }
  }
}

// At least 1, truncated, saturating; a value that is not a number (or not a number at all) gives 1.
uint64_t read_max_spawned(const con::Template& tmpl) {
  // A count, not a place: infinity saturates as it always has.
  auto text = first_value(tmpl.get("maxNrOfObjectSpawned"));
  auto v = text ? base::parse_f64(*text) : std::nullopt;
  if (!v || !(*v >= 1)) return 1;
  return base::saturate_cast<uint64_t>(*v);
}

}  // namespace

std::vector<TeamTemplate> object_templates(const con::Template& tmpl) {
  std::vector<TeamTemplate> out;
  for (auto values : tmpl.get_all("setobjecttemplate")) {
    if (values.size() < 2) continue;
    auto team = base::parse_int<uint32_t>(values[0]);
    if (!team) continue;
    out.push_back(TeamTemplate{.team = *team, .template_name = values[1]});
  }
  return out;
}

Spawner read_spawner(const con::Template& tmpl, const Vec3d& position, const Vec3d& rotation, uint32_t team,
                     std::optional<int64_t> osid) {
  Spawner s{
      .template_name = tmpl.name,
      .osid = osid,
      .team = team,
      .position = position,
      .rotation = rotation,
      .object_templates = object_templates(tmpl),
  };
  read_delays(tmpl, s);
  s.spawn_offset = parse_vec3(first_value(tmpl.get("spawnOffset"))).value_or(Vec3d{});
  s.spawn_delay_at_start = read_flag(tmpl.get("spawnDelayAtStart"));
  s.time_to_live = read_f64(tmpl.get("timeToLive")).value_or(s.time_to_live);
  s.distance = read_f64(tmpl.get("distance")).value_or(s.distance);
  s.damage_when_lost = read_f64(tmpl.get("damageWhenLost")).value_or(s.damage_when_lost);
  s.hold_object = read_flag(tmpl.get("holdObject"));
  s.team_on_vehicle = read_flag(tmpl.get("teamOnVehicle"));
  s.max_spawned = read_max_spawned(tmpl);
  s.radius = read_f64(tmpl.get("radius")).value_or(s.radius);
  return s;
}

ControlPointTeams control_point_teams(const con::TemplateRegistry& registry) {
  ControlPointTeams teams;
  for (const con::ScriptObject& placed : registry.objects) {
    const con::Template* point = registry.find(OBJECT_TEMPLATES, placed.template_name);
    if (!point || !base::ascii_iequals(point->kind, "controlpoint")) continue;
    auto id = read_i64(point->get("objectSpawnerId"));
    if (!id) continue;
    // Only the first control point with the id counts, even when it names no team.
    teams.try_emplace(*id, read_u32(point->get("team")));
  }
  return teams;
}

uint32_t spawner_team(const ControlPointTeams& points, const con::ScriptObject& object, const con::Template& tmpl,
                      std::optional<int64_t> osid) {
  if (auto own = read_u32(object_property(object, "setteam"))) return *own;
  if (osid) {
    auto point = points.find(*osid);
    if (point != points.end() && point->second) return *point->second;
  }
  return read_u32(tmpl.get("team")).value_or(0);
}

CarriedSpawners nested_spawners(const con::TemplateRegistry& registry, std::string_view name) {
  NestedTemplates nested_list = nested_templates(registry, name, "objectspawner");
  CarriedSpawners out{.spawners = {}, .nodes_cut = nested_list.nodes_cut};
  for (const NestedTemplate& nested : nested_list.templates) {
    const con::Template* tmpl = registry.find(OBJECT_TEMPLATES, nested.name);
    if (!tmpl) continue;
    uint32_t team = read_u32(tmpl->get("team")).value_or(0);
    out.spawners.push_back(NestedSpawner{.spawner = read_spawner(*tmpl, Vec3d{}, Vec3d{}, team, std::nullopt),
                                .transform = nested.transform});
  }
  return out;
}

LevelSpawners load_objects(const con::TemplateRegistry& registry) {
  LevelSpawners level;
  std::vector<Spawner>& out = level.spawners;
  // Levels place many copies of the same object; its tree is walked once. Keyed by the template's stored name
  // lowered, which is its key in "objecttemplate". Only a lookup aid: the list follows the objects' order.
  std::unordered_map<std::string, std::vector<NestedSpawner>> carried;
  // Spawners find their control points through this index, built by one pass when the first spawner with an
  // id needs it, not one scan of the objects per spawner.
  std::optional<ControlPointTeams> points;
  // A template's own values are read once, however many spawners are placed from it.
  std::unordered_map<const con::Template*, Spawner> read_templates;
  for (const con::ScriptObject& object : registry.objects) {
    const con::Template* tmpl = registry.find(OBJECT_TEMPLATES, object.template_name);
    if (!tmpl) continue;
    auto position = parse_vec3(first_value(object_property(object, "absoluteposition")));
    if (!position) continue;
    // "rotation" and "setRotation" are one property: the last line of either counts.
    auto rotation_text = first_value(object_property(object, "rotation"));
    Vec3d rotation = parse_vec3(rotation_text).value_or(Vec3d{});

    const bool full = out.size() >= MAX_LEVEL_SPAWNERS;
    if (base::ascii_iequals(tmpl->kind, "objectspawner")) {
      // Past the cap a spawner is only counted.
      if (full) {
        ++level.spawners_cut;
        continue;
      }
      std::optional<int64_t> osid = read_i64(object_property(object, "setosid"));
      if (osid && !points) points = control_point_teams(registry);
      auto [read, fresh] = read_templates.try_emplace(tmpl);
      if (fresh) read->second = read_spawner(*tmpl, Vec3d{}, Vec3d{}, 0, std::nullopt);
      Spawner s = read->second;
      s.position = *position;
      s.rotation = rotation;
      s.team = spawner_team(points ? *points : ControlPointTeams{}, object, *tmpl, osid);
      s.osid = osid;
      if (auto name = first_value(object_property(object, "setname"))) s.name = std::string(*name);
      s.team_given = read_u32(object_property(object, "setteam")).has_value();
      // Any team line, readable or not, makes the spawner start at once.
      auto team_line = object_property(object, "setteam");
      if (team_line && !team_line->empty()) s.spawn_delay_at_start = false;
      out.push_back(std::move(s));
      continue;
    }

    auto [entry, fresh] = carried.try_emplace(base::ascii_lower(tmpl->name));
    if (fresh) {
      CarriedSpawners found = nested_spawners(registry, tmpl->name);
      level.tree_nodes_cut += found.nodes_cut;
      entry->second = std::move(found.spawners);
    }
    const size_t room = full ? 0 : MAX_LEVEL_SPAWNERS - out.size();
    if (entry->second.size() > room) level.spawners_cut += entry->second.size() - room;
    Transform placed = transform_of(*position, rotation);
    for (const NestedSpawner& nested : std::span(entry->second).first(std::min(room, entry->second.size()))) {
      Placement at = placement_of(matrix_product(placed, nested.transform));
      Spawner s = nested.spawner;
      s.position = at.position;
      s.rotation = at.rotation_deg;
      s.parent_template = object.template_name;
      out.push_back(std::move(s));
    }
  }
  return level;
}

}  // namespace world
