// The steady steps of a running server game, counted one by one. A step in which an object is made (a soldier
// spawns, a spawner makes a vehicle, a grenade flies off on a body of its own) or a bot boards or leaves a vehicle
// is no steady step (the object or the body is made from its template, the seat poses the skeleton anew): such a
// step and the next are left out and as many further steps counted instead. A new row of the object table is table growth: each capture of the server's ring makes
// its entry once, so the steps until the ring has been written over are left out too.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>

#include "server/game.h"
#include "sim/sim.h"
#include "support/counting_new.h"

namespace steady_steps {

// The objects made so far, the players' soldiers and the soldiers seated in vehicles, as one sum of their serials,
// rows and seats: it changes when an object is made (a soldier spawns, a spawner makes a vehicle), when a soldier
// dies, and when one boards or leaves.
inline uint64_t seating(const sim::Sim& sim) {
  uint64_t sum = static_cast<uint64_t>(sim.object_counter) * 104729;
  for (uint64_t r = 0; r < sim.players.size(); ++r) {
    const std::optional<sim::ObjectRow>& soldier = sim.players[sim::PlayerRow(r)].soldier;
    sum += (r + 1) * 7919 * (soldier ? soldier->value + 1 : 0);
  }
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) {
    const sim::ControlObject& o = sim.control_objects[sim::ObjectRow(r)];
    if (o.in_vehicle) sum += (r + 1) * 1000003 + o.in_vehicle->value * 31 + o.seat;
  }
  return sum;
}

// The projectiles flying on a body of their own, as one sum of their rows and generations: it changes when one is
// thrown (its body made from its template, as an object's is) and when one ends.
inline uint64_t bodies(const sim::Sim& sim) {
  uint64_t sum = 0;
  for (uint64_t r = 0; r < sim.projectiles.size(); ++r) {
    const sim::Projectile& p = sim.projectiles[sim::ProjectileRow(r)];
    if (p.body) sum += (r + 1) * 7919 + p.generation;
  }
  return sum;
}

struct Counts {
  uint64_t counted = 0;       // steady steps counted
  uint64_t left_out = 0;      // steps of spawns, boardings and new rows left out
  uint64_t in_tick = 0;       // allocations in the inputs, the tick and the radio
  uint64_t in_tick_max = 0;   // the most of those in one step ...
  uint64_t worst_step = 0;    // ... at this tick
  uint64_t outside_tick = 0;  // allocations in the capture and the snapshots
};

// Steps the game until `steps` steady steps are counted or `left_out_room` steps have been left out.
inline Counts count(server::ServerGame& game, uint64_t steps, uint64_t left_out_room) {
  Counts c;
  uint64_t changing = 0;
  while (c.counted < steps && c.left_out < left_out_room) {
    const uint64_t seated = seating(game.sim);
    const uint64_t thrown = bodies(game.sim);
    const uint64_t rows = game.sim.control_objects.size();
    const uint64_t step_tick = counting_new::allocations_of([&] { server::advance(game); });
    const uint64_t step_out = counting_new::allocations_of([&] { server::snapshots(game); });
    if (seating(game.sim) != seated || bodies(game.sim) != thrown) changing = std::max<uint64_t>(changing, 2);
    if (game.sim.control_objects.size() != rows) changing = server::CAPTURE_RING * game.snapshot_interval + 1;
    if (changing > 0) {
      changing -= 1;
      c.left_out += 1;
      continue;
    }
    c.counted += 1;
    c.in_tick += step_tick;
    if (step_tick > c.in_tick_max) {
      c.in_tick_max = step_tick;
      c.worst_step = game.sim.tick;
    }
    c.outside_tick += step_out;
  }
  return c;
}

}  // namespace steady_steps
