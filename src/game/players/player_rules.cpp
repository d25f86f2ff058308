// Joining, team choice, retiring, score events and the spawn and area tests. Team choice draws from the Sim's
// random state only when both comparisons tie, so the same history gives the same teams.
#include <algorithm>
#include "game/players/player_rules.h"

#include <cmath>

#include "game/entry/entry.h"
#include "sim/level.h"
#include "world/terrain.h"

namespace players {
namespace {

// Keeps the player table and answers the tick's questions about single players. Each way in
// settles the side first, because the soldier template and a bot's name depend on it, then fills a
// vacated row or appends one. Leaving only marks the row, so row numbers stay valid. The vacated
// mark is the state these steps share: the team count skips such rows, while joining humans and
// added bots look for them. The spawn and area tests read the level and the control objects and
// change nothing.
constexpr uint8_t OUT_OF_BOUNDS_MATERIAL = 7;
constexpr float BOT_SEAT_SEARCH_M = 15.0f;
constexpr float HUMAN_SEAT_SEARCH_M = 5.0f;

// Edges count as inside: min_x 100 with extent_x 400 covers 100 to 500. Without a combat area the
// square from 0 to world_size stands in. A NaN coordinate fails the comparisons and so counts as
// outside.
bool in_area(const sim::Level& level, float x, float z) {
  if (const auto& area = level.world.combat_area) {
    return x >= area->min_x && x <= area->min_x + area->extent_x && z >= area->min_z &&
           z <= area->min_z + area->extent_z;
  }
  return x >= 0 && x <= level.world.world_size && z >= 0 && z <= level.world.world_size;
}

}  // namespace

std::string_view soldier_template(Side team) { return team == Side::One ? "GermanSoldier" : "USSoldier"; }

Side auto_team(sim::Sim& sim) {
  // Doubles matter here: with nobody counted, k is 0 and the shares become NaN instead of an
  // integer division by zero. Both comparisons of d1 and d2 are then false and the choice falls
  // through to e1 and e2.
  double k1 = 0;
  double k2 = 0;
  for (const sim::Player& p : sim.players) {
    if (p.vacated) continue;
    if (p.team == Side::One) k1 += 1;
    if (p.team == Side::Two) k2 += 1;
  }
  const double w1 = sim.team_weights[0];
  const double w2 = sim.team_weights[1];
  const double k = k1 + k2;
  const double t1 = w1 / (w1 + w2);
  const double t2 = w2 / (w1 + w2);
  // How far each side is above its target share. With equal weights and 3 against 2 players, d1 is
  // 0.6 - 0.5 = 0.1 and d2 is -0.1, so the newcomer goes to side 2.
  const double d1 = k1 / k - t1;
  const double d2 = k2 / k - t2;
  if (d1 > d2) return Side::Two;
  if (d2 > d1) return Side::One;
  // The imbalance left if the newcomer joined side 1 (e1) or side 2 (e2). On an empty table with
  // weights 2 and 1, e1 is 2/3 and e2 is 4/3, so side 1 is chosen; with equal weights both are 1
  // and the draw decides.
  const double e1 = std::fabs((k1 + 1) / (k + 1) - t1 + t2 - k2 / (k + 1));
  const double e2 = std::fabs(k1 / (k + 1) - t1 + t2 - (k2 + 1) / (k + 1));
  if (e1 > e2) return Side::Two;
  if (e2 > e1) return Side::One;
  return (sim::random(sim) & 1u) ? Side::Two : Side::One;
}

PlayerRow add_player(sim::Sim& sim, Side team, bool is_bot) {
  if (team == Side::None) team = auto_team(sim);
  std::string name = is_bot ? bot_name(sim, team) : std::string();
  return sim.players.push_back(sim::Player{.name = std::move(name),
                                           .soldier_template = std::string(soldier_template(team)),
                                           .team = team,
                                           .is_bot = is_bot});
}

PlayerRow join(sim::Sim& sim, Side team) {
  if (team == Side::None) team = auto_team(sim);
  for (uint64_t r = 0; r < sim.players.size(); ++r) {
    sim::Player& p = sim.players[PlayerRow(r)];
    if (!p.vacated || p.is_bot) continue;
    // The whole row is replaced, so fields not named here return to their defaults and nothing of
    // the departed player's score carries over.
    p = sim::Player{.soldier_template = std::string(soldier_template(team)), .team = team};
    return PlayerRow(r);
  }
  return add_player(sim, team, false);
}

PlayerRow add_bot(sim::Sim& sim) {
  for (uint64_t r = 0; r < sim.players.size(); ++r) {
    const sim::Player& p = sim.players[PlayerRow(r)];
    // The negated comparison also passes over a row whose rest time is NaN.
    if (!p.vacated || !p.is_bot || !(sim.time - p.vacated_at >= BOT_ROW_REST_S)) continue;
    const Side team = auto_team(sim);
    // The row is still vacated while the name is drawn, so its former name counts as free and may
    // come up again.
    std::string name = bot_name(sim, team);
    sim.players[PlayerRow(r)] = sim::Player{.name = std::move(name),
                                            .soldier_template = std::string(soldier_template(team)),
                                            .team = team,
                                            .is_bot = true};
    return PlayerRow(r);
  }
  return add_player(sim, Side::None, true);
}

void retire(sim::Sim& sim, PlayerRow row) {
  if (!sim.players.contains(row)) return;
  sim::Player& p = sim.players[row];
  // Retiring a row that is already vacated sets vacated_at anew, which restarts a bot row's rest.
  p.in_play = false;
  p.vacated = true;
  p.vacated_at = sim.time;
  const std::optional<sim::ObjectRow> soldier = p.soldier;
  p.soldier.reset();
  if (!soldier) return;
  // A soldier who leaves the game goes to the ground, never into the seat he was ejected from: a seat taken by a
  // removed soldier would stay taken for good.
  sim.control_objects[*soldier].switch_on_exit.reset();
  if (const std::optional<sim::ObjectRow> vehicle = sim.control_objects[*soldier].in_vehicle) {
    entry::exit_vehicle(sim, *soldier, *vehicle);
  }
  sim.control_objects[*soldier].removed = true;
}

uint64_t clamp_kit(const sim::Sim& sim, Side team, uint64_t asked) {
  const std::optional<size_t> side = base::side_index(team);
  if (!sim.conquest || !side) return 0;
  const size_t n = sim.conquest->kits[*side].size();
  // The test for 0 comes first because n - 1 is unsigned and would wrap. With 5 kits, asking for 9
  // gives 4.
  return n == 0 ? 0 : std::min<uint64_t>(asked, n - 1);
}

std::string_view name(ScoreEvent event) {
  switch (event) {
    case ScoreEvent::Kill: return "kill";
    case ScoreEvent::Death: return "death";
    case ScoreEvent::TeamKill: return "tk";
    case ScoreEvent::Attack: return "attack";
    case ScoreEvent::Defence: return "defence";
    case ScoreEvent::Capture: return "capture";
    case ScoreEvent::Objective: return "objective";
    case ScoreEvent::ObjectiveTeamKill: return "objectivetk";
  }
  return "?";
}

void score_event(sim::Sim& sim, PlayerRow row, ScoreEvent event) {
  if (!sim.players.contains(row)) return;
  sim::Player& p = sim.players[row];
  if (p.team != Side::One && p.team != Side::Two) return;
  if (sim.conquest && sim.conquest->round_over) return;
  const sim::ScoreManagerSettings& v = sim.score_settings;
  switch (event) {
    case ScoreEvent::Kill:
      p.score += v.kill;
      p.kills += 1;
      break;
    case ScoreEvent::Death: p.score += v.death; break;
    case ScoreEvent::TeamKill:
      p.score += v.team_kill;
      p.team_kills += 1;
      break;
    case ScoreEvent::Attack:
      p.score += v.attack;
      // Attack and Capture both raise the same captures counter; only their points differ.
      p.captures += 1;
      break;
    case ScoreEvent::Defence: p.score += v.defence; break;
    case ScoreEvent::Capture:
      p.score += v.capture;
      p.captures += 1;
      break;
    case ScoreEvent::Objective: p.score += v.objective; break;
    case ScoreEvent::ObjectiveTeamKill: p.score += v.objective_team_kill; break;
  }
}

bool spawn_point_usable(const sim::Sim& sim, const sim::SpawnPoint& point, Side team, bool is_bot) {
  const sim::Level& level = sim.level;
  if (const auto& area = level.world.combat_area) {
    const float x = point.position.x;
    const float z = point.position.z;
    // Written as a negated "inside" test so that a NaN position is refused. Without a combat area
    // no bounds are tested here, unlike in in_area.
    if (!(x >= area->min_x && x <= area->min_x + area->extent_x && z >= area->min_z &&
          z <= area->min_z + area->extent_z)) {
      return false;
    }
  }
  if (point.min_spawn_height != -1.0f) {
    // Off the heightmap there is no ground: the height counts as 0 (the wrapped sampler would read some other
    // place of the map).
    const auto ground = terrain::height_at(level.world, point.position.x, point.position.z);
    float g = ground ? static_cast<float>(ground->height_m) : 0.0f;
    if (!std::isfinite(g)) g = 0;
    // Clearance is measured from the higher of ground and water. Ground at 20, water at 25 and a
    // point at 30 leave 5 m, so a min_spawn_height of 6 refuses the point.
    g = std::fmax(g, level.world.water_level_m());
    if (point.min_spawn_height > point.position.y - g) return false;
  }
  // A point with only ai_enter_on_spawn seats bots alone; a human may use it without a free seat.
  const bool seats = (point.ai_enter_on_spawn && is_bot) || point.enter_on_spawn;
  if (!seats) return true;
  const float radius = is_bot ? BOT_SEAT_SEARCH_M : HUMAN_SEAT_SEARCH_M;
  return entry::nearest_free_seat(sim.control_objects, point.position, team, radius, false).has_value();
}

bool out_of_area(const sim::Sim& sim, PlayerRow row) {
  if (!sim.players.contains(row)) return false;
  const sim::Player& p = sim.players[row];
  if (!p.in_play || !p.soldier) return false;
  sim::Vec3 at = sim.control_objects[*p.soldier].mover.body.position;
  // A seated soldier is judged by the position of the object that lists him as an occupant, so his
  // own body's position counts only when none does.
  for (const sim::ControlObject& o : sim.control_objects) {
    bool holds = false;
    for (const auto& occupant : o.occupants) holds = holds || occupant == *p.soldier;
    if (holds) {
      at = o.mover.body.position;
      break;
    }
  }
  if (!in_area(sim.level, at.x, at.z)) return true;
  return world::material_at(sim.level.world, at.x, at.z) == OUT_OF_BOUNDS_MATERIAL;
}

}  // namespace players
