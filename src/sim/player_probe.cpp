// The bots' player probe and the per-tick table of it (player_probe.h).
#include "sim/player_probe.h"

#include <algorithm>

namespace sim {

// Turns a player row into the view bots read, and collects those views into one table. A player
// without a soldier, or whose soldier's row is absent or marked removed, yields nothing. The table
// skips vacated and empty results, so an index in it is not a player row.
std::optional<PlayerView> probe_player(const Sim& sim, PlayerRow row) {
  const Player& p = sim.players[row];
  if (!p.soldier || !sim.control_objects.contains(*p.soldier)) return std::nullopt;
  const ControlObject& s = sim.control_objects[*p.soldier];
  if (s.removed) return std::nullopt;
  PlayerView v{.kit = p.kit, .player = row, .team = p.team, .position = s.mover.body.position};
  v.in_vehicle = s.in_vehicle && sim.control_objects.contains(*s.in_vehicle);
  if (v.in_vehicle) {
    const ControlObject& car = sim.control_objects[*s.in_vehicle];
    v.vehicle = *s.in_vehicle;
    v.position = car.mover.body.position;
    if (s.seat < car.seats.size() && car.seats[s.seat].animation) v.gun_position = s.mover.body.position;
  }
  // A maximum that is not above zero never reaches the division and counts as full health; 30 of
  // 120 points gives 0.25.
  v.health = !s.armour || !(s.armour->max_hit_points > 0)
                 ? 1.0f
                 : std::clamp(s.armour->hit_points / s.armour->max_hit_points, 0.0f, 1.0f);
  return v;
}

void fill_player_table(const Sim& sim, std::vector<PlayerView>& table) {
  table.clear();
  for (uint64_t r = 0; r < sim.players.size(); ++r) {
    const PlayerRow row(r);
    if (!active(sim.players[row])) continue;
    if (const std::optional<PlayerView> v = probe_player(sim, row)) table.push_back(*v);
  }
}

}  // namespace sim
