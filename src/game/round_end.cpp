// Round end and restart. While a round is over the round rules do not run, so a second end cannot come before
// the restart; the world is cleared when the round ends and once more just before the next round starts.
#include "game/round_end.h"

#include <variant>

#include "game/round_start.h"

namespace sim {

void end_round(Sim& sim) {
  for (uint64_t r = 0; r < sim.control_objects.size(); ++r) sim.control_objects[ObjectRow(r)].removed = true;
  sim.projectiles.clear();
  sim.ended_projectiles.clear();
  // Depots riding on projectiles would follow whatever projectile takes their row next.
  std::erase_if(sim.supply_depots, [](const SupplyDepot& d) {
    return d.carrier && std::holds_alternative<ProjectileRow>(*d.carrier);
  });
  sim.projectile_shapes.clear();
  sim.projectile_pairs.clear();
  sim.explosives.clear();
  for (uint64_t r = 0; r < sim.players.size(); ++r) {
    Player& p = sim.players[PlayerRow(r)];
    // No player keeps a soldier through the pause: the rows were all removed above, and a soldier row left here
    // would still be read as the player's own object.
    p.soldier.reset();
    p.in_play = false;
    p.respawn_in = 0;
    p.spawn_point.reset();
    p.spawn_point_allowed = false;
  }
}

void restart_round(Sim& sim) {
  sim.round_over = RoundOver::Running;
  sim.round_started_at = sim.time;
  sim.spawners.clear();
  sim.placed_objects.clear();
  // The depots of placed objects go with them, and so do those carried by the old round's vehicles (every row
  // was removed at the round end): the new round's objects bring their own.
  std::erase_if(sim.supply_depots, [](const SupplyDepot& d) { return d.placed_by.has_value() || d.carrier; });
  start_round(sim);
  sim.waves.open = 0;
  sim.waves.next = 5;
  sim.waves.gap = 5;
  sim.controllers.clear();
  if (sim.start_delay > 0) {
    sim.start_countdown = sim.start_delay;
    sim.round_running = false;
  }
}

bool decide_round(Sim& sim) {
  if (!sim.conquest || sim.round_over == RoundOver::Over) return false;  // an ended round ends once
  ConquestState& c = *sim.conquest;
  Side winner = Side::None;
  if (!c.round_over) {
    if (!c.tickets_active) return false;
    const bool pinned = c.pinned_tickets.has_value();
    const bool out1 = !pinned && c.tickets_left[0] <= 0;
    const bool out2 = !pinned && c.tickets_left[1] <= 0;
    if (!out1 && !out2) return false;
    winner = out1 && out2 ? Side::None : (out1 ? Side::Two : Side::One);
  } else {
    winner = c.winner;
  }
  c.round_over = true;
  c.winner = winner;
  sim.rounds_played += 1;
  sim.round_over = RoundOver::Over;
  sim.restart_in = RESTART_PAUSE_S;
  end_round(sim);
  return true;
}

void restart_fresh(Sim& sim) {
  end_round(sim);
  for (uint64_t r = 0; r < sim.players.size(); ++r) clear_round_stats(sim.players[PlayerRow(r)]);
  restart_round(sim);
}

bool count_down_restart(Sim& sim, float dt) {
  if (sim.round_over != RoundOver::Over) return false;
  sim.restart_in -= dt;
  if (sim.restart_in > 0) return false;
  restart_fresh(sim);
  return true;
}

}  // namespace sim
