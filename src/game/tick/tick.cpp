// The order of one tick's phases and the small phases that have no file of their own: the stamps, the clocks, the
// object step, the queued damages, the minimum-players gate and the round rules. The movement, physics and
// weapons phases are called directly, in the tick's fixed order.
#include "game/tick/tick.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "base/system.h"
#include "game/entry/entry.h"
#include "game/modes/conquest_tick.h"
#include "game/modes/ctf_setup.h"
#include "game/modes/objective_setup.h"
#include "game/players/player_rules.h"
#include "game/round_end.h"
#include "game/round_start.h"
#include "game/tick/soldier_step.h"
#include "physics/contact_pass.h"
#include "physics/craft_drive.h"
#include "physics/craft_step.h"
#include "physics/mover_frames.h"
#include "physics/physics.h"
#include "sim/damage_estimate.h"
#include "sim/level.h"
#include "sim/level_slots.h"
#include "sim/obstacle/obstacle_set.h"
#include "sim/supply.h"
#include "weapons/supply_ops.h"
#include "weapons/damage.h"
#include "weapons/environment.h"
#include "weapons/projectile_step.h"
#include "weapons/spawner_step.h"

namespace sim {
namespace {


bool is_dead(const ControlObject& o) { return o.armour && o.armour->destroyed; }

void stamp_removals(Sim& sim) {
  for (ControlObject& o : sim.control_objects) {
    if (!o.removed) {
      o.removed_since.reset();
    } else if (!o.removed_since) {
      o.removed_since = sim.time;
    }
  }
}

// Entering and leaving vehicles, the end of left-vehicle records, and the step of every unseated row.
void object_step(Sim& sim, float dt, bool clear_left) {
  entry::step(sim, dt);
  if (clear_left) {
    for (ControlObject& o : sim.control_objects) {
      if (o.left_vehicle && (sim.time - o.left_at) + sim.dt >= LEFT_VEHICLE_KEEP_S) o.left_vehicle.reset();
    }
  }
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    ControlObject& o = sim.control_objects[ObjectRow(r)];
    if (o.removed || o.in_vehicle) continue;
    // The vehicle step first (the seats' inputs turn the parts, then the parts push the body), then a soldier's
    // movement and animation.
    soldier::tick(o, dt, sim.level.world);
    mover::update_frames(sim.control_objects[ObjectRow(r)].mover, sim.contact_scratch.poses);
  }
}

// Rest and damping of every free body, once per tick after every object step and before the contact pass.
void settle_bodies(Sim& sim, float dt) {
  for (ControlObject& o : sim.control_objects) {
    if (o.removed || o.in_vehicle || o.mover.fixed || o.mover.inert) continue;
    physics::settle_mover(o.mover, dt);
  }
}

// The contact pass with the level's ground, static obstacles and their grid, the lent projectile obstacles and the
// material table.
void contact_step(Sim& sim, float dt) {
  const std::shared_ptr<const std::vector<Obstacle>> statics = static_obstacles(sim.level);
  const std::shared_ptr<const obstacle::ObstacleSet> grid = obstacle_grid(sim.level);
  const std::shared_ptr<const MaterialTable> materials = material_table(sim.level);
  const contact::Context context{.ground = &sim.level.world,
                                 .statics = statics ? std::span<const Obstacle>(*statics) : std::span<const Obstacle>{},
                                 .grid = grid.get(),
                                 .dynamics = std::span<const Obstacle>(sim.projectile_shapes),
                                 .materials = materials.get()};
  contact::step(sim.control_objects, context, dt, sim.contact_scratch);
}

// {side, position} of every row that can take control points this tick.
const std::vector<conquest::Unit>& capture_units(Sim& sim) {
  std::vector<conquest::Unit>& units = sim.capture_units;
  units.clear();
  for (const ControlObject& o : sim.control_objects) {
    if (o.team == Side::None || o.removed || is_dead(o) || !has_soldier_body(o.mover)) continue;
    units.push_back(conquest::Unit{.team = o.team, .position = o.mover.body.position});
  }
  return units;
}

// Every player in play of the capturing side standing within the point's radius gets the attack credit.
void credit_captures(Sim& sim, size_t first_event) {
  const ConquestState& c = *sim.conquest;
  // Read by index and by value: crediting a capture adds no event, and copying the new events would allocate.
  for (size_t i = first_event; i < c.events.size(); ++i) {
    const CaptureEvent e = c.events[i];
    if (e.kind != CaptureKind::Captured || sim.conquest->round_over) continue;
    if (e.point >= sim.conquest->control_points.size()) continue;
    const ControlPointState& point = sim.conquest->control_points[e.point];
    for (uint64_t r = 0; r < sim.players.size(); ++r) {
      const Player& p = sim.players[PlayerRow(r)];
      if (!p.in_play || !p.soldier || p.team != e.team || !side_index(p.team)) continue;
      if (!sim.control_objects.contains(*p.soldier)) continue;
      const Vec3 d = sim.control_objects[*p.soldier].mover.body.position - point.position;
      if (std::sqrt(dot(d, d)) > point.radius) continue;
      players::score_event(sim, PlayerRow(r), players::ScoreEvent::Attack);
    }
  }
}

int32_t share_of_tickets(float other_share, int32_t saved) {
  double v = (1.0 - static_cast<double>(other_share)) * static_cast<double>(saved);
  if (std::isnan(v)) return 0;
  v = std::clamp(v, static_cast<double>(std::numeric_limits<int32_t>::min()),
                 static_cast<double>(std::numeric_limits<int32_t>::max()));
  return std::max(0, static_cast<int32_t>(std::trunc(v)));
}

// The objective shares shown as tickets: each side's tickets fall as the other side's objective advances.
void objective_tickets(Sim& sim) {
  ConquestState& c = *sim.conquest;
  const float share_two = objective::team_share(sim, Side::Two);
  const float share_one = objective::team_share(sim, Side::One);
  const std::array<int32_t, 2> saved = c.tickets_left;
  c.pinned_tickets = saved;
  c.tickets_left[0] = share_of_tickets(share_two, saved[0]);
  c.tickets_left[1] = share_of_tickets(share_one, saved[1]);
}

void mode_rules(Sim& sim, float dt) {
  update_spawn_points(sim);
  const std::vector<conquest::Unit>& units = capture_units(sim);
  ConquestState& c = *sim.conquest;
  if (c.pinned_tickets) {
    for (size_t i = 0; i < 2; ++i) c.tickets_left[i] = std::max(0, (*c.pinned_tickets)[i]);
  }
  const size_t first_event = c.events.size();
  const std::vector<SpawnerSwitch>& changes = conquest::tick(c, sim.tick, dt, units);
  apply_spawner_teams(sim, changes);
  credit_captures(sim, first_event);
  if (sim.ctf) ctf::step(sim, dt);
  objective::tick(sim, dt);
  if (sim.objective) objective_tickets(sim);
}

void round_rules(Sim& sim, float dt) {
  if (sim.start_countdown > 0) {
    sim.start_countdown = std::max(0.0f, sim.start_countdown - dt);
    if (sim.start_countdown == 0) {
      sim.round_running = true;
      sim.round_started_at = sim.time;
    }
    damage::environment_step(sim, dt);
    return;
  }
  if (sim.conquest && sim.round_over == RoundOver::Running) mode_rules(sim, dt);
  damage::environment_step(sim, dt);
  if (sim.round_over == RoundOver::Running) {
    players_phase(sim);
    decide_round(sim);
  } else {
    count_down_restart(sim, dt);
  }
}

}  // namespace

void apply_queued_damage(Sim& sim) {
  // The list is taken whole (damages queued while it is applied wait for the next tick) by swapping it with the
  // emptied list of the last tick, so both keep their storage.
  std::vector<QueuedDamage>& queued = sim.queued_damage_taken;
  queued.clear();
  std::swap(queued, sim.queued_damage);
  for (const QueuedDamage& d : queued) {
    sim.damage_source = d.source;
    damage::damage_soldier(sim, d.target, d.amount, d.cause);
    sim.damage_source.reset();
  }
}

void minimum_players_gate(Sim& sim) {
  if (sim.min_humans == 0) return;
  uint32_t humans = 0;
  for (const Player& p : sim.players) humans += !p.is_bot && !p.vacated ? 1 : 0;
  sim.humans_needed = humans >= sim.min_humans ? 0 : sim.min_humans - humans;
  if (humans < sim.min_humans) return;
  sim.min_humans = 0;
  if (sim.start_countdown <= 0) restart_fresh(sim);
}

void tick(Sim& sim, bool step_objects_late) {
  const float dt = static_cast<float>(sim.dt);
  stamp_removals(sim);
  projectile::release_ended(sim);
  // Vehicles made since the last tick (the round's start among them) get their damage estimates before the bots
  // weigh them; those the tick makes get them at its end.
  damage::estimate_new_bodies(sim);
  if (!sim.factories.empty()) {
    const double started = sim.time_bot_phase ? base::monotonic_seconds() : 0.0;
    bot_phase(sim);
    if (sim.time_bot_phase) sim.bot_phase_seconds += base::monotonic_seconds() - started;
  }
  for (ControlObject& o : sim.control_objects) {
    if (o.soldier_anim) o.soldier_anim->clock = sim.round_running ? sim.time : 0.0;
  }
  sim.time += sim.dt;
  sim.tick += 1;

  kit_parts_test(sim);
  // The level's obstacle grid and material table are built by their first reader, the object step among them.
  if (!step_objects_late) object_step(sim, dt, true);
  entry::carrier_escapes(sim);
  settle_bodies(sim, dt);
  contact_step(sim, dt);
  collision_damage(sim);
  entry::carrier_escapes(sim);
  craft::contact_tick(sim.control_objects, dt, sim.contact_scratch.demands);
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) entry::place_in_seat(sim, ObjectRow(r));
  if (step_objects_late) object_step(sim, dt, false);
  projectile::step(sim, dt, step_objects_late);
  entry::carrier_escapes(sim);

  support_actions(sim);
  entry::carrier_escapes(sim);
  supply::step(sim);
  object_requests(sim);
  apply_queued_damage(sim);
  entry::carrier_escapes(sim);
  minimum_players_gate(sim);
  round_rules(sim, dt);
  entry::carrier_escapes(sim);

  if (sim.round_over == RoundOver::Running) {
    damage::spawner_step(sim, dt);
    entry::vehicle_upkeep(sim, dt);
    entry::carrier_escapes(sim);
  }
  damage::estimate_new_bodies(sim);
}

}  // namespace sim
