// A 64-player conquest match on the demo level, played as clients play it, for the benchmarks of the tick and of
// the soldier step: 64 humans join by the automatic side choice with the kits in turn, the game spawns them at
// their sides' spawn groups and brings the dead back, and every tick each soldier in play gets his client's inputs
// through the server's input path (`replica::apply_inputs`). A client runs to his own spot around the nearest point
// his side does not hold, turns to an enemy who comes within range and fires at him when no mate is in the line,
// and reloads an empty magazine. The sides meet at the village about 190 s into the round.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_level.h"
#include "physics/anim/soldier_motion.h"
#include "physics/soldier/view.h"
#include "replica/capture.h"
#include "sim/firearms/firearm_template.h"

namespace match_64 {

inline constexpr uint64_t PLAYERS = 64;
inline constexpr uint64_t KITS = 5;                // kits asked for in turn: 0, 0, 1, 1, ... 4, 4
inline constexpr uint64_t WARM_UP_TICKS = 6000;    // 200 s: everyone spawned, and the sides have met
inline constexpr uint64_t TIMED_TICKS = 3000;      // 100 s of the fight that follows, deaths and respawns in it
inline constexpr float ENGAGE_M = 150.0f;          // an enemy this near is fought
inline constexpr float FIRE_CONE_DEG = 4.0f;       // and fired at once the aim is this close
inline constexpr float MATE_CLEARANCE_M = 1.5f;    // nor while a mate stands nearer than this to the line
inline constexpr float CLOSE_M = 25.0f;            // nearer than this the soldier stops running and strafes
inline constexpr float SPREAD_M = 30.0f;           // the players' spots lie up to this far around a point
inline constexpr uint64_t RELOAD_KEY = 24;         // c_PIReload
inline constexpr uint64_t TRIM_EVERY_TICKS = 300;  // the server trims the history logs this often ...
inline constexpr uint64_t TRIM_KEEP_ENTRIES = 4096;  // ... to this many entries
inline constexpr float RAD_TO_DEG = 57.29578f;

inline float length2(sim::Vec3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

// Degrees from `from` to `to` about the vertical, in the sense in which the look input turns a soldier
// (-180 to 180).
inline float heading_error_deg(sim::Vec3 from, sim::Vec3 to) {
  float d = (std::atan2(to.x, to.z) - std::atan2(from.x, from.z)) * RAD_TO_DEG;
  while (d > 180.0f) d -= 360.0f;
  while (d < -180.0f) d += 360.0f;
  return d;
}

// What the 64 players have done so far.
struct Tally {
  uint64_t deaths = 0;  // soldiers that left play: died (or were taken out by a round's restart)
  uint64_t spawns = 0;  // soldiers that came into play
  uint64_t shots = 0;
  uint64_t soldier_ticks = 0;  // soldiers in play summed over the ticks
};

struct Match {
  sim::Sim sim = sim::Sim::create(gamemaker::demo_level_or_stop(), 1.0 / 30);
  std::vector<sim::PlayerRow> rows;
  std::vector<std::vector<sim::ControlInput>> inputs = std::vector<std::vector<sim::ControlInput>>(PLAYERS);
  std::vector<bool> was_in_play = std::vector<bool>(PLAYERS);
  Tally tally;
  uint64_t noted_tick = 0;

  Match() {
    sim.round_running = true;
    sim::start_round(sim);
    for (uint64_t i = 0; i < PLAYERS; ++i) {
      const sim::PlayerRow row = players::join(sim, sim::Side::None);
      sim.players[row].kit = players::clamp_kit(sim, sim.players[row].team, i / 2 % KITS);
      rows.push_back(row);
    }
  }

  // The clients decide, the server writes their inputs and steps the game: `ticks` times.
  void play(uint64_t ticks) {
    for (uint64_t i = 0; i < ticks; ++i) {
      decide();
      step();
      note();
    }
  }

  // Every client's inputs of the next tick, from the game as his snapshots show it.
  void decide() {
    for (size_t i = 0; i < rows.size(); ++i) client_inputs(i);
  }

  // The server's share of a step: the inputs written into the soldiers, the tick, and the logs trimmed.
  void step() {
    write_inputs();
    advance();
  }
  void write_inputs() {
    for (size_t i = 0; i < rows.size(); ++i) replica::apply_inputs(sim, rows[i].value, inputs[i]);
  }
  void advance() {
    sim::tick(sim, false);
    if (sim.tick % TRIM_EVERY_TICKS == 0) sim::trim_history(sim, TRIM_KEEP_ENTRIES);
  }

  // Counts what the last tick did to the players; once per tick.
  void note() {
    if (noted_tick == sim.tick) return;
    noted_tick = sim.tick;
    for (size_t i = 0; i < rows.size(); ++i) {
      const bool now = sim.players[rows[i]].in_play;
      if (now != was_in_play[i]) (now ? tally.spawns : tally.deaths) += 1;
      tally.soldier_ticks += now ? 1 : 0;
      was_in_play[i] = now;
    }
    tally.shots = sim.spawn_log.base + sim.spawn_log.entries.size();
  }

 private:
  // The living enemy soldier nearest to `at`, when one is within `range_m`.
  std::optional<sim::ObjectRow> nearest_enemy(sim::Side side, sim::Vec3 at, float range_m) const {
    std::optional<sim::ObjectRow> best;
    float best_d2 = range_m * range_m;
    for (const sim::Player& p : sim.players) {
      if (!p.in_play || !p.soldier || p.team == side) continue;
      const float d2 = length2(sim.control_objects[*p.soldier].mover.body.position - at);
      if (d2 < best_d2) {
        best_d2 = d2;
        best = *p.soldier;
      }
    }
    return best;
  }

  // Whether a living soldier of `side` other than `self` stands at the muzzle or in the line of fire from `eye`
  // along `to`, nearer than its end.
  bool mate_in_line(sim::Side side, sim::ObjectRow self, sim::Vec3 eye, sim::Vec3 to) const {
    const float to2 = length2(to);
    for (const sim::Player& p : sim.players) {
      if (!p.in_play || !p.soldier || p.team != side || *p.soldier == self) continue;
      const sim::Vec3 d = sim.control_objects[*p.soldier].mover.body.position - eye;
      if (length2(d) < MATE_CLEARANCE_M * MATE_CLEARANCE_M) return true;
      const float along = d.x * to.x + d.y * to.y + d.z * to.z;
      if (along <= 0 || along >= to2) continue;
      if (length2(d - to * (along / to2)) < MATE_CLEARANCE_M * MATE_CLEARANCE_M) return true;
    }
    return false;
  }

  // Where player `i` of `side` heads when no enemy is near: his own spot around the nearest point his side does not
  // hold, so that the players spread around it as people do.
  std::optional<sim::Vec3> objective(sim::Side side, sim::Vec3 at, size_t i) const {
    if (!sim.conquest) return std::nullopt;
    std::optional<sim::Vec3> best;
    float best_d2 = 0;
    for (const sim::ControlPointState& c : sim.conquest->control_points) {
      if (c.owner == side) continue;
      const sim::Vec3 d = c.position - at;
      const float d2 = d.x * d.x + d.z * d.z;
      if (!best || d2 < best_d2) {
        best_d2 = d2;
        best = c.position;
      }
    }
    if (!best) return best;
    const float angle = static_cast<float>(i) * (6.2831853f / static_cast<float>(PLAYERS));
    const float radius = SPREAD_M * static_cast<float>(1 + i % 3) / 3.0f;
    return *best + sim::Vec3{std::cos(angle) * radius, 0, std::sin(angle) * radius};
  }

  // The inputs of player `i`'s client for the next tick.
  void client_inputs(size_t i) {
    std::vector<sim::ControlInput>& out = inputs[i];
    out.clear();
    const sim::Player& p = sim.players[rows[i]];
    if (!p.in_play || !p.soldier || !sim.control_objects[*p.soldier].soldier_anim) return;
    const sim::ControlObject& me = sim.control_objects[*p.soldier];
    const sim::SoldierAnim& anim = *me.soldier_anim;
    const soldier::EyeFrame eye = soldier::eye_frame(anim, me.mover.body);
    const sim::Vec3 forward{eye.axes[6], eye.axes[7], eye.axes[8]};
    const std::optional<sim::ObjectRow> enemy = nearest_enemy(p.team, me.mover.body.position, ENGAGE_M);
    const std::optional<sim::Vec3> goal =
        enemy ? sim.control_objects[*enemy].mover.body.position : objective(p.team, me.mover.body.position, i);
    if (!goal) return;
    const sim::Vec3 to = *goal - eye.position;
    const float flat = std::sqrt(to.x * to.x + to.z * to.z);
    const float yaw_error = heading_error_deg(forward, to);
    out.push_back({anim::INPUT_LOOK_X, std::clamp(yaw_error / 3.0f, -2.0f, 2.0f)});
    if (enemy) {
      // Aimed a metre above his body's origin.
      const float pitch_error =
          (std::atan2(to.y + 1.0f, flat) - std::asin(std::clamp(forward.y, -1.0f, 1.0f))) * RAD_TO_DEG;
      out.push_back({anim::INPUT_LOOK_Y, std::clamp(-pitch_error / 3.0f, -2.0f, 2.0f)});
    }
    out.push_back({anim::INPUT_THROTTLE, flat > CLOSE_M ? 1.0f : 0.0f});
    if (flat <= CLOSE_M) out.push_back({anim::INPUT_YAW, sim.tick / 45 % 2 == 0 ? 1.0f : -1.0f});
    const bool empty =
        anim.active_weapon && !anim.active_weapon->magazines.empty() && anim.active_weapon->magazines[0] == 0;
    if (empty) {
      out.push_back({RELOAD_KEY, 1.0f});
    } else if (enemy && std::fabs(yaw_error) < FIRE_CONE_DEG && sim.tick % 4 < 2 &&
               !mate_in_line(p.team, *p.soldier, eye.position, to)) {
      // Pressed two ticks and released two, so that a semi-automatic weapon fires as well.
      out.push_back({firearms::INPUT_FIRE, 1.0f});
    }
  }
};

}  // namespace match_64
