// Rows, end stamps, flight and ageing of projectiles. A row is handed out again only through the queue of ended
// flights and only 10 s after its flight ended, so records that still name the row (logs, depots, charges) see
// the ended projectile meanwhile.
#include "weapons/projectile_step.h"

#include "physics/anim/channel.h"
#include "physics/mover_frames.h"
#include "weapons/projectile_bodies.h"
#include "weapons/projectile_damage.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>
#include <utility>
#include <vector>

#include "base/list_room.h"
#include "base/unicode.h"
#include "con-game/templates.h"
#include "physics/craft_step.h"
#include "physics/physics.h"
#include "sim/create/obstacle_templates.h"
#include "sim/create/projectiles.h"
#include "sim/level_slots.h"
#include "sim/mover.h"
#include "sim/obstacles.h"
#include "sim/sim.h"
#include "sim/supply.h"
#include "weapons/explosion.h"
#include "weapons/projectile_bodies.h"
#include "weapons/projectile_damage.h"
#include "world/spawners.h"
#include "world/template_tree.h"

namespace projectile {

using sim::ProjectileRow;
using sim::ProjectileState;

namespace {

bool listed_as_placed(const sim::Sim& sim, ProjectileRow r) {
  for (const sim::PlacedCharge& c : sim.explosives) {
    if (std::find(c.projectiles.begin(), c.projectiles.end(), r) != c.projectiles.end()) return true;
  }
  return false;
}

// The depots a projectile carried leave with the projectile that is replaced, and its spawners stop.
void drop_carried_depots(sim::Sim& sim, ProjectileRow r) {
  std::erase_if(sim.supply_depots, [r](const sim::SupplyDepot& d) {
    return d.carrier && std::holds_alternative<ProjectileRow>(*d.carrier) && std::get<ProjectileRow>(*d.carrier) == r;
  });  // A spawner it carried names a projectile that is no more: it stops for good rather than follow the new one.
  for (sim::SpawnerState& sp : sim.spawners) {
    if (sp.owner.kind == sim::SpawnerOwnerKind::Projectile && sp.owner.row == r.value) sp.owner.row = ~uint64_t{0};
  }
}

// A new row's record takes a hit list with room from the ones the level started with (or makes one once they are
// used up) and keeps it for every projectile the row later holds.
ProjectileRow append(sim::Sim& sim, sim::Projectile p) {
  if (!sim.spare_hit_lists.empty()) {
    p.hits = std::move(sim.spare_hit_lists.back());
    sim.spare_hit_lists.pop_back();
    p.hits.clear();
  }
  if (p.hits.capacity() < sim::PROJECTILE_HIT_ROOM) p.hits.reserve(sim::PROJECTILE_HIT_ROOM);
  sim.projectiles.push_back(std::move(p));
  // Every row is queued at most once, so the queue takes its room as the table does, not as flights end.
  sim.ended_projectiles.reserve(sim.projectiles.capacity());
  // The step's work list: a hit for each of a projectile's kept hits and an explosion, for every row of the table.
  base::ensure_room(sim.projectile_work, sim.projectiles.capacity() * (sim::PROJECTILE_HIT_ROOM + 1));
  return ProjectileRow(sim.projectiles.size() - 1);
}

}  // namespace

void release_ended(sim::Sim& sim) {
  for (uint64_t i = 0; i < sim.projectiles.size(); ++i) {
    sim::Projectile& p = sim.projectiles[ProjectileRow(i)];
    if (p.state == ProjectileState::Flying || p.ended_at) continue;
    p.ended_at = sim.time;
    sim.ended_projectiles.push_back(ProjectileRow(i));
  }
}

ProjectileRow place(sim::Sim& sim, sim::Projectile p) {
  if (sim.ended_projectiles.empty()) return append(sim, std::move(p));
  const ProjectileRow r = sim.ended_projectiles.front();
  if (!sim.projectiles.contains(r) || sim.projectiles[r].state == ProjectileState::Flying) {
    sim.ended_projectiles.pop_front();
    return append(sim, std::move(p));
  }
  const sim::Projectile& old = sim.projectiles[r];
  if (!old.ended_at || sim.time - *old.ended_at < REUSE_AFTER_S) return append(sim, std::move(p));
  sim.ended_projectiles.pop_front();
  if (listed_as_placed(sim, r)) {
    sim.ended_projectiles.push_back(r);
    return append(sim, std::move(p));
  }
  drop_carried_depots(sim, r);
  // The new record takes over the room of the old one's hit record (every row is made with some), so a
  // firefight's reused rows record their hits without allocating.
  std::vector<sim::ProjectileHit> room = std::move(sim.projectiles[r].hits);
  room.clear();
  p.hits = std::move(room);
  if (p.hits.capacity() < sim::PROJECTILE_HIT_ROOM) p.hits.reserve(sim::PROJECTILE_HIT_ROOM);
  p.generation = sim.projectiles[r].generation + 1;
  sim.projectiles[r] = std::move(p);
  return r;
}

sim::ProjectileRef reference(const sim::Sim& sim, ProjectileRow row) {
  return sim::ProjectileRef{.row = row, .generation = sim.projectiles[row].generation};
}

sim::Projectile* find(sim::Sim& sim, sim::ProjectileRef ref) {
  if (!sim.projectiles.contains(ref.row)) return nullptr;
  sim::Projectile& p = sim.projectiles[ref.row];
  return p.generation == ref.generation ? &p : nullptr;
}

const sim::ProjectileKind& kind_of(sim::Sim& sim, std::string_view name) {
  for (const sim::ProjectileKind& k : sim.projectile_kinds) {
    if (base::ascii_iequals(k.name, name)) return k;
  }
  // Read once per name: every projectile of the template shares it, and a firing soldier's shots look it up
  // without reading the template again.
  sim::ProjectileKind k{.name = std::string(name)};
  if (std::optional<sim::ProjectileTemplate> t = create::read_projectile_template(sim.level, name)) {
    k.tmpl = std::make_shared<const sim::ProjectileTemplate>(std::move(*t));
    k.carries_supplies = !world::nested_spawners(sim.level.registry, name).spawners.empty() ||
                         !world::nested_templates(sim.level.registry, name, "supplydepot").templates.empty();
    k.carried = create::physics_from_template(sim.level, name);
  }
  sim.projectile_kinds.push_back(std::move(k));
  return sim.projectile_kinds.back();
}

void read_kinds(sim::Sim& sim) {
  std::vector<std::string_view> names;
  for (const auto& [key, t] : sim.level.registry.templates) {
    if (t.ns == "objecttemplate" && base::ascii_iequals(t.kind, "projectile")) names.push_back(t.name);
  }
  std::sort(names.begin(), names.end());
  sim.projectile_kinds.reserve(sim.projectile_kinds.size() + names.size());
  for (std::string_view name : names) (void)kind_of(sim, name);
}

std::optional<ProjectileRow> spawn(sim::Sim& sim, std::string_view name, const sim::Mat3& rotation,
                                   sim::Vec3 position, sim::Vec3 velocity, sim::Vec3 spin) {
  const sim::ProjectileKind& kind = kind_of(sim, name);
  if (!kind.tmpl) return std::nullopt;
  const std::shared_ptr<const sim::CarriedObstacles> carried = kind.carried;
  const bool supplies = kind.carries_supplies;
  const ProjectileRow row = place(sim, create::projectile_object(sim.level, kind.tmpl,
                                                                 create::ProjectileSpawn{.position = position,
                                                                                         .rotation = rotation,
                                                                                         .velocity = velocity,
                                                                                         .angular_velocity = spin}));
  give_body_room(sim, sim.projectiles[row]);
  // The depots and spawners the projectile's template carries ride on it while it flies.
  if (supplies) supply::build_depot(sim, name, row, position, rotation);
  // A template that carries collision shapes puts them into the world at once, where the next contact pass
  // meets them.
  if (carried && !carried->obstacles.empty()) {
    sim.projectile_pairs.push_back(sim::ProjectileShapes{
        .projectile = row, .shapes = std::shared_ptr<const std::vector<sim::Obstacle>>(carried, &carried->obstacles)});
    rebuild_obstacles(sim);
  }
  return row;
}

void flight(sim::Projectile& p, float dt, float gravity) {
  const sim::ProjectileTemplate& t = *p.projectile_template;
  const float h = dt / 4.0f;
  sim::Vec3 a = p.acceleration;
  if (t.drag > 0) {
    const float size = t.bounding_radius;
    const double w = size > 0 ? std::min(static_cast<double>(p.depth) / size, 1.0) : 0.0;
    const double k = (1.0 - w) + static_cast<double>(physics::WATER_DRAG) * w;
    const double c = std::numbers::pi * static_cast<double>(size) * size * t.drag / t.mass;
    // A mass of 0 makes the drag infinite; a drag term that is not a number is left out rather than poisoning
    // the position.
    const double dx = -c * (k * p.velocity.x);
    const double dy = -c * (k * p.velocity.y);
    const double dz = -c * (k * p.velocity.z);
    if (std::isfinite(dx) && std::isfinite(dy) && std::isfinite(dz)) {
      a = sim::Vec3{static_cast<float>(dx + a.x), static_cast<float>(dy + a.y), static_cast<float>(dz + a.z)};
    }
  }
  for (int i = 0; i < 4; ++i) {
    p.velocity = sim::Vec3{p.velocity.x + a.x * h, p.velocity.y + a.y * h, p.velocity.z + a.z * h};
    p.position = sim::Vec3{p.position.x + p.velocity.x * h, p.position.y + p.velocity.y * h,
                           p.position.z + p.velocity.z * h};
  }
  p.acceleration = sim::Vec3{0, gravity * t.gravity_modifier, 0};
}

void advance(sim::Projectile& p, const HitWorld& world, float dt, float gravity) {
  if (p.state != ProjectileState::Flying) return;
  if (p.time_alive >= static_cast<double>(p.time_to_live)) {
    p.state = ProjectileState::Expired;
    p.effect = p.projectile_template->has_on_time_effect;
    return;
  }
  p.time_alive += dt;
  if (p.body) {
    if (!p.body->fixed && !p.body->inert) physics::settle_mover(*p.body, dt);
    p.position = p.body->body.position;
    p.rotation = p.body->body.orientation;
    p.velocity = p.body->body.velocity;
    return;
  }
  flight(p, dt, gravity);
  if (std::optional<sim::ProjectileHit> hit = hit_test(p, world, dt)) apply_hit(p, std::move(*hit));
}

HitWorld hit_world(sim::Sim& sim) {
  // The level keeps its obstacles and their grid for its whole life; the Sim keeps the carried ones until the step
  // rebuilds them.
  return HitWorld{.ground = &sim.level.world,
                  .static_obstacles = sim::static_obstacle_build(sim.level)->obstacles,
                  .grid = sim::obstacle_grid(sim.level).get(),
                  .grid_ids = &sim.projectile_grid_ids,
                  .projectile_obstacles = sim.projectile_shapes,
                  .objects = &sim.control_objects,
                  .object_hits = &sim.projectile_object_hits,
                  .tick = sim.tick};
}

void sync_bodies(sim::Sim& sim, float dt) {
  const craft::GroundProbe probe{.ground = &sim.level.world};
  for (sim::Projectile& p : sim.projectiles) {
    if (p.state != ProjectileState::Flying) continue;
    if (p.body) {
      if (!p.body->craft.parts.empty()) {
        craft::prepare(p.body->craft, p.body->body, dt, probe);
        craft::forces(p.body->craft, p.body->body, probe);
      }
      mover::update_frames(*p.body);
      // A soldier's body part keeps this tick's walking velocity as the last one, as the soldier step does.
      for (sim::MoverPart& part : p.body->parts) {
        if (part.soldier_body) part.contact.walk_velocity_last = part.contact.walk_velocity;
      }
    } else if (p.engine_body) {
      // The engine body only measures the engine's push on the point; it never moves itself.
      sim::BodyState& b = p.engine_body->body;
      b.position = p.position;
      b.orientation = p.rotation;
      b.velocity = p.velocity;
      b.accel = {};
      craft::prepare(p.engine_body->craft, b, dt, probe);
      craft::forces(p.engine_body->craft, b, probe);
      p.acceleration = sim::Vec3{p.acceleration.x + b.accel.x, p.acceleration.y + b.accel.y,
                                 p.acceleration.z + b.accel.z};
      b.accel = {};
      b.spin_accel = {};
    }
  }
}

void step(sim::Sim& sim, float dt, bool late_sync) {
  // The lists of the last step name its rows; a table emptied since (a round's end) must not see them.
  sim.projectile_work.clear();
  sim.projectile_body_hits.clear();
  if (sim.projectiles.empty()) return;
  // The carried shapes are taken out for the step: a projectile spawned meanwhile rebuilds the Sim's list, while
  // the hit tests read the shapes as the step found them.
  std::swap(sim.projectile_shapes, sim.projectile_shapes_taken);
  HitWorld world = hit_world(sim);
  world.projectile_obstacles = sim.projectile_shapes_taken;
  if (!late_sync) sync_bodies(sim, dt);
  const float water = sim.level.world.water_level_m();
  // Damage and explosions wait until every projectile has moved.
  std::vector<sim::ProjectileWork>& work = sim.projectile_work;
  work.clear();
  for (uint64_t r = 0; r < sim.projectiles.size(); ++r) {
    const ProjectileRow row(r);
    sim::Projectile& p = sim.projectiles[row];
    const bool flying = p.state == ProjectileState::Flying;
    if (flying && proximity_fuse(p, sim.control_objects, p.position.y < water)) {
      p.state = ProjectileState::Detonated;
      work.push_back({.projectile = row, .kind = sim::WorkKind::Explosion});
      continue;
    }
    // A flying projectile's record starts its step empty (its kept room is reused); an ended one keeps the hits
    // of its last step.
    if (flying) p.hits.clear();
    const size_t before = p.hits.size();
    advance(p, world, dt, GRAVITY);
    for (size_t i = before; i < p.hits.size(); ++i) work.push_back({.projectile = row, .kind = sim::WorkKind::Hit, .hit = i});
    if (flying && p.state == ProjectileState::Expired && p.effect) {
      work.push_back({.projectile = row, .kind = sim::WorkKind::Explosion});
    }
  }
  for (size_t i = 0; i < work.size(); ++i) hand_over(sim, work[i]);
  body_contacts_step(sim, dt);
  if (late_sync) sync_bodies(sim, dt);
  rebuild_obstacles(sim);
}

void hand_over(sim::Sim& sim, const sim::ProjectileWork& entry) {
  if (entry.kind == sim::WorkKind::Explosion) {
    explode(sim, entry.projectile);
    return;
  }
  // The damage code is handed a copy of the projectile as it stands now (the kept copy is refilled in place),
  // with the hit it made: sim.projectile_copy.hits[entry.hit].
  sim.projectile_copy = sim.projectiles[entry.projectile];
  damage::projectile_hit(sim, sim.projectile_copy, sim.projectile_copy.hits[entry.hit]);
}

void explode(sim::Sim& sim, ProjectileRow row) {
  const sim::Projectile& p = sim.projectiles[row];
  const sim::ProjectileTemplate& t = *p.projectile_template;
  if (t.damage_type != 1 && t.damage_type != 4) return;
  // Nothing an explosion does touches the projectile table, so the projectile is read in place.
  damage::projectile_explosion(sim, p);
}

}  // namespace projectile
