// The flag rules of a tick. The state is taken out of the Sim for the step and put back at its end; the players
// are read once at the start, in row order. Distances are straight lines in three dimensions and every reach is
// strict: a player exactly at the radius does not count.
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "game/modes/ctf_setup.h"
#include "game/players/player_rules.h"
#include "sim/level.h"
#include "sim/sim.h"
#include "world/terrain.h"

namespace ctf {
namespace {

constexpr float DROP_HEIGHT_M = 1.5f;  // a dropped flag lies this far above the ground

// NoSoldier also covers a player whose soldier exists but who is not active or not in play;
// player_spots leaves the position at its default then, so the stance must be tested before the
// position is used.
enum class Stance : uint8_t { InVehicle, OnFoot, NoSoldier };

// The index of a spot in the list equals the row value of its player; nearest and both flag passes
// turn one into the other.
struct PlayerSpot {
  sim::Side team = sim::Side::None;
  sim::Vec3 position{};
  Stance stance = Stance::NoSoldier;
};

// Scores are noted here and applied at the end of step, because score_event takes the whole Sim
// while its flag state is moved out.
struct ScoreNote {
  sim::PlayerRow player;
  players::ScoreEvent event;
};

std::vector<PlayerSpot> player_spots(const sim::Sim& sim) {
  std::vector<PlayerSpot> spots;
  spots.reserve(sim.players.size());
  for (uint64_t r = 0; r < sim.players.size(); ++r) {
    const sim::Player& p = sim.players[sim::PlayerRow(r)];
    PlayerSpot spot{.team = p.team};
    if (p.soldier && sim.control_objects.contains(*p.soldier) && sim::active(p) && p.in_play) {
      const sim::ControlObject& soldier = sim.control_objects[*p.soldier];
      spot.position = soldier.mover.body.position;
      spot.stance = soldier.in_vehicle ? Stance::InVehicle : Stance::OnFoot;
    }
    // Pushed even for a player without a usable soldier; skipping one would shift the rows of
    // those after him.
    spots.push_back(spot);
  }
  return spots;
}

float distance(sim::Vec3 a, sim::Vec3 b) {
  const sim::Vec3 d = a - b;
  return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

// The nearest player on foot within `radius` of `at` whose team is (or is not) `team`; the first of equals.
std::optional<sim::PlayerRow> nearest(const std::vector<PlayerSpot>& spots, sim::Vec3 at, float radius,
                                      sim::Side team, bool same_team) {
  std::optional<sim::PlayerRow> best;
  float best_d = std::numeric_limits<float>::infinity();
  for (size_t i = 0; i < spots.size(); ++i) {
    const PlayerSpot& s = spots[i];
    // With same_team true this drops the other teams, with false it drops `team` itself, so a
    // player of side None counts as foreign to side 1.
    if (s.stance != Stance::OnFoot || (s.team == team) != same_team) continue;
    const float d = distance(s.position, at);
    // Strict on both sides: a radius of 0 finds nobody, and of two players at equal distance the
    // lower row stays.
    if (d < radius && d < best_d) {
      best = sim::PlayerRow(i);
      best_d = d;
    }
  }
  return best;
}

// Clears the carrier together with setting at_home, so that a flag at home has no carrier, and
// refills the timer for the next time it lies dropped.
void go_home(sim::CtfFlag& f) {
  f.position = f.base_position + f.flag_offset;
  f.at_home = true;
  f.carrier.reset();
  f.return_timer = f.time_to_respawn;
}

void log(sim::CtfState& c, uint64_t tick, size_t flag, sim::CtfEventKind kind,
         std::optional<sim::PlayerRow> player) {
  c.events.push_back(sim::CtfEvent{.tick = tick, .flag = flag, .kind = kind, .player = player});
}

// Captures come before taking at each base, and only a base whose own flag is at home allows
// either. A captured flag with a higher index is at home again when the loop reaches it, so it can
// be taken in the same pass.
void flags_at_home(sim::CtfState& c, const std::vector<PlayerSpot>& spots, uint64_t tick,
                   std::vector<ScoreNote>& scores) {
  for (size_t i = 0; i < c.flags.size(); ++i) {
    if (!c.flags[i].at_home) continue;
    const sim::Side base_team = c.flags[i].base_team;
    const sim::Vec3 base = c.flags[i].base_position;
    const float reach = c.flags[i].base_radius;
    for (size_t r = 0; r < spots.size(); ++r) {
      const PlayerSpot& s = spots[r];
      if (s.stance != Stance::OnFoot || s.team != base_team || !(distance(s.position, base) < reach)) continue;
      const sim::PlayerRow row(r);
      for (size_t j = 0; j < c.flags.size(); ++j) {
        if (c.flags[j].carrier != row) continue;
        go_home(c.flags[j]);
        // A base team without a side index adds to no capture count, yet the flag still goes home
        // and the event and score are still recorded.
        if (const auto side = base::side_index(base_team)) c.captures[*side] += 1;
        log(c, tick, j, sim::CtfEventKind::Captured, row);
        scores.push_back({row, players::ScoreEvent::Capture});
        // One capture per player and base in a pass: a carrier of two flags standing at his only
        // base scores one this tick and the other on the next.
        break;
      }
    }
    if (const auto taker = nearest(spots, base, reach, base_team, false)) {
      // flags_away runs after this in the same step, so the flag already moves to its taker this
      // tick.
      c.flags[i].at_home = false;
      c.flags[i].carrier = *taker;
      log(c, tick, i, sim::CtfEventKind::Taken, *taker);
      scores.push_back({*taker, players::ScoreEvent::Attack});
    }
  }
}

void flags_away(sim::CtfState& c, const std::vector<PlayerSpot>& spots, uint64_t tick, float dt,
                std::vector<ScoreNote>& scores) {
  for (size_t i = 0; i < c.flags.size(); ++i) {
    sim::CtfFlag& f = c.flags[i];
    if (f.at_home) continue;
    if (f.carrier) {
      // Refilled while carried, so the countdown starts from the full time once the flag lies
      // free.
      f.return_timer = f.time_to_respawn;
      const uint64_t r = f.carrier->value;
      // A carrier in a vehicle still moves the flag. Without a usable soldier the flag keeps its
      // last position and stays carried.
      if (r < spots.size() && spots[r].stance != Stance::NoSoldier) f.position = spots[r].position;
      continue;
    }
    f.return_timer -= dt;
    // Time is tested before touch, so a flag that runs out this tick is logged as returned by
    // timer even with a player beside it. The test is strict: with 0.5 left and a dt of 0.25 the
    // timer reads 0.25, then 0, and the flag goes home on the third tick at -0.25.
    if (f.return_timer < 0) {
      go_home(f);
      log(c, tick, i, sim::CtfEventKind::ReturnedByTimer, std::nullopt);
    } else if (const auto keeper = nearest(spots, f.position, f.radius, f.team, true)) {
      // A team mate in reach wins over a foreign player, even one standing closer.
      go_home(f);
      log(c, tick, i, sim::CtfEventKind::Returned, *keeper);
      scores.push_back({*keeper, players::ScoreEvent::Defence});
    } else if (const auto taker = nearest(spots, f.position, f.radius, f.team, false)) {
      // The position follows the new carrier from the next tick on, as the carried branch was
      // already passed for this flag.
      f.carrier = *taker;
      log(c, tick, i, sim::CtfEventKind::Taken, *taker);
      scores.push_back({*taker, players::ScoreEvent::Attack});
    }
  }
}

}  // namespace

void step(sim::Sim& sim, float dt) {
  if (!sim.ctf) return;
  // Until the state is put back, sim.ctf holds a moved-from value, so nothing called in between
  // may read or change it.
  sim::CtfState c = std::move(*sim.ctf);
  const std::vector<PlayerSpot> spots = player_spots(sim);
  std::vector<ScoreNote> scores;
  // Because homes go first, a flag returned in flags_away opens its base for captures only on the
  // next tick.
  flags_at_home(c, spots, sim.tick, scores);
  flags_away(c, spots, sim.tick, dt, scores);
  *sim.ctf = std::move(c);
  // score_event itself does nothing once the round is decided.
  for (const ScoreNote& s : scores) players::score_event(sim, s.player, s.event);
}

// Works on sim.ctf in place, so it must not run while step holds the state. The loop goes on after
// a match because one player can carry several flags.
void drop_flags(sim::Sim& sim, sim::PlayerRow player, sim::Vec3 soldier_position) {
  if (!sim.ctf) return;
  sim::CtfState& c = *sim.ctf;
  for (size_t i = 0; i < c.flags.size(); ++i) {
    sim::CtfFlag& f = c.flags[i];
    if (f.carrier != player) continue;
    f.carrier.reset();
    const auto ground = terrain::height_at(sim.level.world, soldier_position.x, soldier_position.z);
    // Where ground is found the soldier's own height is ignored: over ground at 40 m the flag lies
    // at 41.5 m, even if he stood on something higher.
    const float y = ground ? static_cast<float>(ground->height_m) + DROP_HEIGHT_M : soldier_position.y;
    f.position = sim::Vec3{soldier_position.x, y, soldier_position.z};
    f.return_timer = f.time_to_respawn;
    log(c, sim.tick, i, sim::CtfEventKind::Dropped, std::nullopt);
  }
}

}  // namespace ctf
