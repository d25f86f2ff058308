// The life of a projectile in the Sim's table: the row it takes (a row freed 10 s before, else a new one), the end
// stamps at the start of every tick, and its flight (gravity, drag stronger under water, an engine's push) and
// ageing, stepped once per tick.
#pragma once

#include <optional>
#include <string_view>

#include "sim/projectile.h"
#include "sim/rows.h"
#include "weapons/projectile_hits.h"

namespace sim {
struct Sim;
}

namespace projectile {

// Seconds a freed row waits before it takes a new projectile.
inline constexpr double REUSE_AFTER_S = 10.0;
// Gravity on projectiles, m/s^2 along y.
inline constexpr float GRAVITY = -14.73f;

// Stamps every ended projectile without an end time with the simulation time and queues its row for reuse, in
// table order. The first step of every tick.
void release_ended(sim::Sim& sim);

// Puts a new projectile into the table: into the row at the front of the reuse queue when it was freed at least
// 10 s before and no placed-charge record lists it (a listed row goes to the back of the queue), else into a new
// row. A reused row's carried depots leave the depot list, and the new projectile's generation is the old one's + 1.
sim::ProjectileRow place(sim::Sim& sim, sim::Projectile p);

// The projectile now in `row` (which must be in the table) as a reference that outlives ticks.
sim::ProjectileRef reference(const sim::Sim& sim, sim::ProjectileRow row);

// The projectile `ref` names, while its row still holds it: none once the row is past the table (the round's
// projectiles are gone) or has been handed to a later projectile.
sim::Projectile* find(sim::Sim& sim, sim::ProjectileRef ref);

// Reads every projectile template of the level into the Sim's projectile kinds, in name order, so that a weapon
// first fired minutes into the round finds its projectile's kind read already instead of reading its template
// trees then. Called when a game starts; a name asked for later that is no projectile template is still added
// then.
void read_kinds(sim::Sim& sim);

// Makes a projectile of the named template and places it; none (and nothing changes) when no projectile template
// of that name exists.
std::optional<sim::ProjectileRow> spawn(sim::Sim& sim, std::string_view name, const sim::Mat3& rotation,
                                        sim::Vec3 position, sim::Vec3 velocity, sim::Vec3 spin);

// One flight step of a point projectile: drag (linear in the velocity, 25 times stronger fully under water) and the
// acceleration of the last step over four sub-steps; afterwards the acceleration is gravity.
void flight(sim::Projectile& p, float dt, float gravity);

// Ages one flying projectile and, while its time lasts, moves it: a body by its settle step, a point by its flight.
// A projectile whose time ran out ends as Expired, with its effect when its template asks for one, before it moves.
// A point projectile's step is then tested for hits against the world and the hit applied.
void advance(sim::Projectile& p, const HitWorld& world, float dt, float gravity);

// What the Sim's point projectiles are tested against this tick.
HitWorld hit_world(sim::Sim& sim);

// The vehicle physics of every flying projectile's body; a point projectile's engine body adds the engine's push
// to the projectile's acceleration for its next flight step.
void sync_bodies(sim::Sim& sim, float dt);

// The projectile phase of the tick. Every flying projectile in table order is set off by its proximity fuse or
// advances; its hits and its explosion go to the work list (sim.projectile_work, kept until the next step), which
// is then handed to the damage code in order. Then the bodies meet what they touch, and the carried shapes are
// rebuilt.
void step(sim::Sim& sim, float dt, bool late_sync);

// One entry of the work list: a hit to the damage code, with a copy of its projectile as it stands; an explosion
// to `explode`.
void hand_over(sim::Sim& sim, const sim::ProjectileWork& entry);

// The explosion of an ended projectile at its position, for the explosive damage types (1 and 4) only: its
// owner blamed, its template's radius, explosion material with that material's damage, push and vertical weight.
void explode(sim::Sim& sim, sim::ProjectileRow row);

// Places the shapes of every flying projectile of projectile_pairs into the world as sim.projectile_shapes, each
// tagged with its projectile; pairs of projectiles that no longer fly are dropped, order kept.
void rebuild_obstacles(sim::Sim& sim);

// The contacts of every flying projectile's body (in table order) with the obstacles, the objects, the ground
// and the water; each contact is a hit of the projectile, and a hit that ends it goes to the damage code.
void body_contacts_step(sim::Sim& sim, float dt);

}  // namespace projectile
