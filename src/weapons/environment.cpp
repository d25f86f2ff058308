// Environmental damage and the wreck timer, once per tick.
#include "weapons/environment.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include "sim/level.h"
#include "sim/sim.h"
#include "weapons/damage.h"
#include "world/terrain.h"

namespace damage {
namespace {

// For a unit up axis this is a tilt of about 72.5 degrees, so an object lying on its side counts
// too.
constexpr float UPRIGHT_LIMIT = 0.3f;       // an up axis below this is lying upside down
constexpr float ALOFT_CLEARANCE = 0.1f;     // a peak this far above the ground reads uprightness against y
constexpr float UPSIDE_DOWN_MIN = 0.01f;
constexpr float WATER_REPEAT_S = 1.0f;

// Counts down while `hurts` holds. With a delay of 1 and dt 0.4 the timer reads 0.6, 0.2, -0.2 and
// the third tick is due; from then on it restarts at WATER_REPEAT_S, dropping the overshoot.
void water_timer(float& timer, bool hurts, float delay, float per_hit, float dt, Harm& harm) {
  if (!hurts) {
    timer = delay;
    return;
  }
  timer -= dt;
  if (timer < 0) {
    harm = {true, per_hit};
    timer = WATER_REPEAT_S;
  }
}

// The oldest source loses dt of its time left; one that runs out goes and passes the excess to the next.
void age_sources(std::vector<sim::SourceEntry>& sources, float dt) {
  // With weights 0.2 and 0.5 and dt 0.3, the first goes, 0.1 is left over and the second drops to
  // 0.4.
  float left = dt;
  size_t gone = 0;
  while (gone < sources.size()) {
    sources[gone].weight -= left;
    if (!(sources[gone].weight < 0)) break;
    left = -sources[gone].weight;
    gone += 1;
  }
  sources.erase(sources.begin(), sources.begin() + static_cast<std::ptrdiff_t>(gone));
}

// Puts a wreck back at full hit points. A maximum at or below DESTROYED_AT can't revive anything,
// so such an object stays destroyed and critical.
void restore(sim::Armour& a) {
  const float n = a.max_hit_points > DESTROYED_AT ? a.max_hit_points : 0.0f;
  if (n <= DESTROYED_AT) {
    a.destroyed = true;
    a.critical = true;
  } else {
    a.destroyed = false;
    a.critical = n <= a.values.criticaldamage;
  }
  a.hit_points = n;
  a.max_hit_points = std::max(a.max_hit_points, n);
  a.time_to_live_after_death = a.values.timetoliveafterdeath;
  // Clearing this is what stops the wreck timer in environment_step.
  a.died_this_tick = false;
  a.collided_while_dead = false;
}

}  // namespace

EnvironmentHarm environment_check(sim::Armour& a, float dt, float water_level, bool skip_condition,
                                  const Surroundings& around) {
  const sim::ArmorTemplate& v = a.values;
  EnvironmentHarm harm;
  const float y = around.position.y;
  // At water level 20 and deepwaterlevel 1, an object is submerged below y 21. Minus infinity
  // makes the test fail at every height.
  a.submerged = water_level > y - v.deepwaterlevel;
  const bool alive = !a.destroyed;
  if (a.submerged) {
    Harm water, deep;
    water_timer(a.water_damage_delay, v.damagefromwater, v.waterdamagedelay, v.hplostwhiledamagefromwater, dt, water);
    water_timer(a.deep_water_damage_delay, v.damagefromdeepwater, v.deepwaterdamagedelay,
                v.hplostwhiledamagefromdeepwater, dt, deep);
    // The timers run on for a wreck too; only their harm is dropped.
    if (alive) {
      harm.water = water;
      harm.deep_water = deep;
    }
  } else {
    // Leaving the water restores both full delays, so separate short dips don't add up.
    a.water_damage_delay = v.waterdamagedelay;
    a.deep_water_damage_delay = v.deepwaterdamagedelay;
  }
  a.second_accumulator += dt;
  if (a.second_accumulator >= 1.0f) {
    // Losses are rates per second, scaled by the time really gathered: ticks of 0.3 s come due at
    // 1.2, and a rate of 5 then costs 6. Nothing is lost by the reset to 0 below.
    const float m = a.second_accumulator;
    if (!skip_condition && alive && a.hit_points <= v.criticaldamage && v.hplostwhilecriticaldamage != 0) {
      harm.condition = {true, v.hplostwhilecriticaldamage * m};
    }
    if (!skip_condition && alive && v.hplostwhileupsidedown > UPSIDE_DOWN_MIN &&
        (around.at_rest || a.collided_this_tick) && around.ground > y - 2.0f * around.radius) {
      // On or near the ground, uprightness is measured against the slope, so a vehicle standing
      // square on a steep hillside isn't upside down.
      const float t = a.last_contact_value >= around.ground + ALOFT_CLEARANCE ? around.up.y
                                                                               : dot(around.up, around.normal);
      if (t < UPRIGHT_LIMIT) harm.upside_down = {true, m * v.hplostwhileupsidedown};
    }
    a.second_accumulator = 0;
  }
  age_sources(a.recent_contacts, dt);
  // Between touches this holds the greatest height reached.
  if (!a.collided_this_tick) a.last_contact_value = std::max(a.last_contact_value, y);
  return harm;
}

void environment_step(sim::Sim& sim, float dt) {
  const world::World& world = sim.level.world;
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    const sim::ObjectRow row(r);
    if (sim.control_objects[row].removed || !sim.control_objects[row].armour) continue;
    {
      sim::ControlObject& o = sim.control_objects[row];
      const sim::BodyState& b = o.mover.body;
      Surroundings around{.at_rest = b.rest_counter <= 0, .position = b.position,
                          .up = {b.orientation[3], b.orientation[4], b.orientation[5]}, .radius = o.mover.radius};
      if (auto h = terrain::height_at(world, b.position.x, b.position.z)) {
        around.ground = static_cast<float>(h->height_m);
        around.normal = terrain::slope_normal(world, *h);
      } else {
        const terrain::WrappedHeight w = terrain::height_normal_wrapped(world, b.position.x, b.position.z);
        around.ground = static_cast<float>(w.height_m);
        around.normal = w.normal;
      }
      const float water = o.in_vehicle ? -std::numeric_limits<float>::infinity()
                                       : static_cast<float>(world.water_level);
      const EnvironmentHarm harm = environment_check(*o.armour, dt, water, sim::has_soldier_body(o.mover), around);
      // All the harms were settled before the first is dealt, so a death by burning doesn't cancel
      // the later calls here.
      if (harm.condition.due) damage_soldier(sim, row, harm.condition.amount, CAUSE_CRITICAL);
      if (harm.upside_down.due) damage_soldier(sim, row, harm.upside_down.amount, CAUSE_UPSIDE_DOWN);
      if (harm.water.due) damage_soldier(sim, row, harm.water.amount, CAUSE_WATER);
      if (harm.deep_water.due) damage_soldier(sim, row, harm.deep_water.amount, CAUSE_WATER);
    }
    // The damage calls get the whole Sim, so the row is looked up and tested again.
    sim::ControlObject& o = sim.control_objects[row];
    if (o.removed || !o.armour) continue;
    sim::Armour& a = *o.armour;
    a.submerged = a.submerged || o.mover.body.immersion > 0;
    // Cleared only after environment_check has read it.
    a.collided_this_tick = false;
    if (a.destroyed) a.wreck_state = a.submerged ? -1 : 0;
    if (!a.died_this_tick || a.values.stayasdestroyed) continue;
    // The first pass after death only sets this mark; the countdown starts on the next one.
    if (!a.collided_while_dead) {
      a.collided_while_dead = true;
      continue;
    }
    // Only a time that was negative from the start gets here, and it removes the object even when
    // resetwhenremoved is set.
    if (a.time_to_live_after_death < 0) {
      o.removed = true;
      continue;
    }
    a.time_to_live_after_death -= dt;
    if (a.time_to_live_after_death > 0) continue;
    if (a.values.resetwhenremoved) {
      restore(a);
    } else {
      // The row is only marked, not erased, so row numbers stay valid during the loop.
      o.removed = true;
    }
  }
}

}  // namespace damage
