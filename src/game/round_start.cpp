// The round start, spawning from spawners and the spawn points objects carry. Spawners are processed from the
// level's last to its first, so their states lie in the Sim in reverse order of the level's list. A spawner's
// state is copied out before an object is made: making one may append spawner states and move the list.
#include "game/round_start.h"

#include <cfenv>
#include <cmath>
#include <limits>
#include <utility>

#include "base/unicode.h"
#include "game/modes/conquest_setup.h"
#include "game/modes/ctf_setup.h"
#include "game/modes/objective_setup.h"
#include "sim/create/object_factory.h"
#include "sim/create/template_readers.h"
#include "sim/frames.h"
#include "sim/geometry.h"
#include "sim/level.h"
#include "sim/modes/spawner_definition.h"
#include "sim/obstacles.h"
#include "sim/segment_queries.h"
#include "sim/settings.h"
#include "weapons/spawner_step.h"
#include "world/template_tree.h"

namespace sim {
namespace {

constexpr int32_t OBJECTIVE_TICKETS = 100;
constexpr size_t CAPTURE_RECORD_ROOM = 1024;  // captures a round's record has room for from its start

void stop_engines(ControlObject& o) {
  for (CraftPart& p : o.mover.craft.parts) {
    if (EnginePart* e = engine_of(p)) e->state.running = false;
  }
}

void read_score_settings(Sim& sim) {
  auto bytes = vfs::read(sim.level.vfs, score_settings_path(sim.level.mode));
  if (!bytes) return;
  sim.score_settings = parse_score_settings(base::utf8_lossy(*bytes));
}

void make_map_objects(Sim& sim, std::vector<ObjectRow>& created) {
  for (const PlacedVehicle& v : placed_vehicles(sim.level)) {
    const Vec3 position{static_cast<float>(v.position.x), static_cast<float>(v.position.y),
                        static_cast<float>(v.position.z)};
    const Mat3 rotation = rotation_from_angles(static_cast<float>(v.rotation.x), static_cast<float>(v.rotation.y),
                                               static_cast<float>(v.rotation.z));
    const auto made = create::create_object(sim, v.template_name, position, rotation);
    if (!made || !std::holds_alternative<ObjectRow>(*made)) continue;
    const ObjectRow row = std::get<ObjectRow>(*made);
    stop_engines(sim.control_objects[row]);
    sim.control_objects[row].mover.body.rest_counter = 0;
    created.push_back(row);
  }
}

bool without_hit_points(const ControlObject& o) { return o.armour && o.armour->hit_points <= 0; }

}  // namespace

int32_t start_tickets(uint32_t base, uint32_t player_count, float ratio) {
  const float product = static_cast<float>(base) * (static_cast<float>(player_count) * ratio * 0.0625f);
  if (std::isnan(product)) return 0;
  if (product >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  if (product <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(std::nearbyint(product));  // the default rounding: halves to even
}

void apply_spawner_team(SpawnerState& state, const SpawnerSwitch& change) {
  state.team = change.team;
  state.template_name.clear();
  for (const TeamTemplate& t : state.team_templates) {
    if (t.team == change.team) state.template_name = t.template_name;
  }
  state.active = change.active;
  if (state.timer != -1.0f) state.timer = state.respawn_delay;
}

void apply_spawner_teams(Sim& sim, const std::vector<SpawnerSwitch>& changes) {
  for (const SpawnerSwitch& change : changes) {
    for (SpawnerState& s : sim.spawners) {
      if (s.control_point == change.spawner_id) apply_spawner_team(s, change);
    }
  }
}

void spawn_from_spawner(Sim& sim, size_t index, std::vector<ObjectRow>& created, uint32_t depth) {
  const SpawnerState state = base::row(sim.spawners, index, "spawners");
  if (!state.active || state.timer != -1.0f || state.template_name.empty()) return;
  const Vec3 position = state.position;
  const Mat3 rotation = state.explicit_rotation.value_or(angles_rotation(state.angles));
  if (create::is_player_vehicle(sim.level.registry, state.template_name) && human_on_spot(sim, position)) return;

  const size_t before = sim.spawners.size();
  const auto made = create::create_object(sim, state.template_name, position, rotation);
  if (!made) return;
  if (const ObjectRow* row = std::get_if<ObjectRow>(&*made)) {
    ControlObject& o = sim.control_objects[*row];
    stop_engines(o);
    take_lost_rule(o, state);
    if (state.team_on_vehicle) o.team = state.team;
    created.push_back(*row);
  }
  SpawnerState& s = sim.spawners[index];
  base::row(s.spawned, 0, "spawned") = *made;
  s.last_spawned = *made;
  s.timer = s.respawn_delay;
  s.holding = s.hold_object;

  // The spawners the new object brought spawn now, but only so deep: an object that carries a spawner of itself
  // would otherwise spawn forever.
  if (depth >= MAX_NESTED_SPAWN_DEPTH) return;
  const size_t after = sim.spawners.size();
  for (size_t i = before; i < after; ++i) spawn_from_spawner(sim, i, created, depth + 1);
}

void update_spawn_points(Sim& sim) {
  if (!sim.conquest) return;
  ConquestState& c = *sim.conquest;
  for (auto& [id, group] : c.spawn_groups) {
    // Filtered in place: this runs every tick.
    std::vector<SpawnPoint>& points = group.spawn_points;
    size_t kept = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      SpawnPoint& p = points[i];
      if (p.attached) {
        const ControlObject& o = sim.control_objects[*p.attached];
        if (o.removed || o.in_vehicle || without_hit_points(o)) continue;
        p.position = o.mover.body.position + multiply(o.mover.body.orientation, p.offset);
      }
      if (kept != i) points[kept] = std::move(p);
      ++kept;
    }
    const uint64_t dropped = points.size() - kept;
    points.resize(kept);
    group.spawn_point_count = group.spawn_point_count > dropped ? group.spawn_point_count - dropped : 0;
  }
  const con::TemplateRegistry& registry = sim.level.registry;
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    const ObjectRow row(r);
    const ControlObject& o = sim.control_objects[row];
    if (o.removed || o.in_vehicle || without_hit_points(o) || c.vehicle_spawn_rows.contains(row)) continue;
    c.vehicle_spawn_rows.insert(row);
    const con::Template* tmpl = registry.find("objecttemplate", o.template_name);
    if (!tmpl) continue;
    for (const world::ChildTemplate& child : world::child_templates(*tmpl)) {
      const con::Template* point = registry.find("objecttemplate", child.name);
      if (!point || !base::ascii_iequals(point->kind, "spawnpoint")) continue;
      const auto group = conquest::spawn_group_of(*point);
      if (!group) continue;
      const Vec3 offset{static_cast<float>(child.transform[12]), static_cast<float>(child.transform[13]),
                        static_cast<float>(child.transform[14])};
      SpawnPoint sp =
          conquest::read_spawn_point(*point, o.mover.body.position + multiply(o.mover.body.orientation, offset), {});
      sp.offset = offset;
      sp.attached = row;
      SpawnGroup& g = c.spawn_groups[*group];
      g.spawn_points.push_back(sp);
      g.spawn_point_count += 1;
    }
  }
}

std::vector<ObjectRow> start_round(Sim& sim) {
  std::vector<ObjectRow> created;
  const con::TemplateRegistry& registry = sim.level.registry;
  ConquestState conquest = conquest::setup(registry);
  const std::string& mode = sim.level.mode;
  sim.ctf = mode == "GPM_CTF" ? ctf::setup(registry) : std::nullopt;
  sim.objective = mode == "GPM_OBJECTIVEMODE" ? objective::setup(registry) : std::nullopt;
  read_score_settings(sim);
  if (conquest.time_to_next_wave) sim.waves.length = *conquest.time_to_next_wave;

  const std::vector<SpawnerSwitch> changes = conquest::reset(conquest);
  if (mode == "GPM_TDM" || mode == "GPM_CTF") conquest.tickets_active = false;
  if (sim.objective) {
    if (const auto d = base::side_index(sim.objective->defender)) {
      conquest.tickets_left[*d] = OBJECTIVE_TICKETS;
      conquest.pinned_tickets = conquest.tickets_left;
    }
  }

  make_map_objects(sim, created);

  const std::vector<world::Spawner>& spawners = sim.level.world.spawners;
  for (size_t i = spawners.size(); i-- > 0;) {
    SpawnerState state = spawner::from_definition(spawners[i]);
    if (state.control_point) {
      for (const SpawnerSwitch& change : changes) {
        if (change.spawner_id == *state.control_point) apply_spawner_team(state, change);
      }
    }
    sim.spawners.push_back(std::move(state));
    spawn_from_spawner(sim, sim.spawners.size() - 1, created);
  }

  // Every body starts the round at rest: what stands on the map stays there until something moves it.
  for (ControlObject& o : sim.control_objects) o.mover.body.rest_counter = 0;

  // The round's capture record is kept whole, never trimmed: it starts with room for many more captures than a
  // long round sees, so that points changing hands minutes into the round do not grow it in the step (past that
  // room the conquest tick still grows it ahead of need).
  conquest.events.reserve(CAPTURE_RECORD_ROOM);
  sim.conquest = std::move(conquest);
  update_spawn_points(sim);
  give_query_room(sim.level);
  return created;
}

}  // namespace sim
