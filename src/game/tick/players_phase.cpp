// The players' phase of a running round: bots giving way are retired, the bot count is kept up one bot per tick,
// soldiers outside the combat area are hurt, placed objects follow their carriers, the spawn waves run, the deaths
// of the tick are scored (kills, team kills and their punishment, tickets, flags, kits) and given their respawn
// delay, and at most one waiting player comes back per spawn pass, a pass every third tick.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "game/entry/entry.h"
#include "game/kit/kit.h"
#include "game/modes/ctf_setup.h"
#include "game/players/player_rules.h"
#include "game/tick/tick.h"
#include "sim/bot_view.h"
#include "sim/create/object_factory.h"
#include "sim/frames.h"
#include "sim/spawn.h"
#include "weapons/damage.h"

namespace sim {
namespace {

bool is_dead(const ControlObject& o) { return o.armour && o.armour->destroyed; }

uint64_t players_present(const Sim& sim) {
  return static_cast<uint64_t>(std::count_if(sim.players.begin(), sim.players.end(), [](const Player& p) {
    return !p.vacated;
  }));
}

// Bots on the removal list that are dead and waiting leave for good; entries past the table go too.
void retire_bots(Sim& sim) {
  std::vector<PlayerRow> kept;
  std::vector<PlayerRow> leaving;
  for (PlayerRow r : sim.removal_list) {
    if (sim.players.contains(r) && sim.players[r].in_play) {
      kept.push_back(r);
    } else if (sim.players.contains(r) && std::find(leaving.begin(), leaving.end(), r) == leaving.end()) {
      leaving.push_back(r);
    }
  }
  sim.removal_list = std::move(kept);
  for (PlayerRow r : leaving) players::retire(sim, r);
}

// One bot per tick while fewer players than the bot target are present; bots are dealt kits 0, 0, 1, 1, ... 4, 4.
void keep_bot_count(Sim& sim) {
  if (players_present(sim) >= sim.bot_target) return;
  const PlayerRow row = players::add_bot(sim);
  const auto bots = static_cast<uint64_t>(std::count_if(sim.players.begin(), sim.players.end(), [](const Player& p) {
    return p.is_bot && !p.vacated;
  }));
  sim.players[row].kit = ((bots - 1) / 2) % BOT_KIT_COUNT;
}

void out_of_area(Sim& sim, float dt) {
  for (uint64_t r = 0; r < sim.players.size(); ++r) {
    const PlayerRow row(r);
    if (!players::out_of_area(sim, row)) {
      sim.players[row].out_of_area_s = 0;
      continue;
    }
    Player& p = sim.players[row];
    p.out_of_area_s += dt;
    if (p.out_of_area_s <= OUT_OF_AREA_GRACE_S) continue;
    p.out_of_area_s = OUT_OF_AREA_GRACE_S;
    if (!p.soldier) continue;
    const ObjectRow soldier = *p.soldier;
    const std::optional<ObjectRow> source = std::exchange(sim.damage_source, std::nullopt);
    damage::damage_soldier(sim, soldier, OUT_OF_AREA_DAMAGE_PER_S * dt, CAUSE_OUT_OF_AREA);
    sim.damage_source = source;
  }
}

void placed_objects(Sim& sim) {
  for (PlacedObject& o : sim.placed_objects) {
    if (o.gone) continue;
    if (o.carrier) {
      const ControlObject& c = sim.control_objects[*o.carrier];
      o.position = c.mover.body.position;
      o.rotation = c.mover.body.orientation;
    } else if (o.vanish_tick && sim.tick >= *o.vanish_tick) {
      o.gone = true;
    }
  }
}

void spawn_waves(Sim& sim, float dt) {
  SpawnWaves& w = sim.waves;
  if (w.open > 0) {
    w.open = std::max(0.0f, w.open - dt);
    return;
  }
  w.next -= dt;
  if (w.next <= 0) {
    w.open = w.length;
    w.next = w.gap;
  }
}

// The seconds until a player who dies now may spawn: the coming wave when more than a pause is left before it,
// else the wave after it, plus one wave period per punished team kill since his last death.
float respawn_delay(Sim& sim, Player& p) {
  const SpawnWaves& w = sim.waves;
  const float penalty = std::nearbyint(static_cast<float>(p.tk_penalty) * sim.tk_penalty_s);
  p.tk_penalty = 0;
  const float wait = std::max(0.0f, w.gap < w.open ? w.open : w.next + w.length + w.open);
  return std::min(RESPAWN_DELAY_MAX_S, std::max(0.0f, (w.gap + w.length) * penalty + wait));
}

// Takes a dead or removed soldier out of the world: his kit is dropped and his seat freed.
void take_out_soldier(Sim& sim, ObjectRow soldier) {
  const ControlObject& before = sim.control_objects[soldier];
  const std::optional<PlacedRow> kit_object = before.soldier_anim ? before.soldier_anim->kit_object : std::nullopt;
  const bool seated = before.in_vehicle.has_value();
  kit::step(sim, soldier, true);
  if (seated && kit_object && sim.placed_objects.contains(*kit_object)) sim.placed_objects[*kit_object].gone = true;
  ControlObject& o = sim.control_objects[soldier];
  if (o.removed) return;
  if (o.in_vehicle) {
    const ObjectRow vehicle = *o.in_vehicle;
    const uint64_t seat = o.seat;
    const ControlObject& v = sim.control_objects[vehicle];
    if (seat < v.occupants.size() && v.occupants[seat] == soldier) {
      entry::clear_seat(sim.control_objects, vehicle, seat);
    }
  }
  ControlObject& s = sim.control_objects[soldier];
  s.in_vehicle.reset();
  s.seat_request.reset();
  s.removed = true;
}

// The player answerable for the death: the first whose soldier is the last attacker or sits in it.
std::optional<PlayerRow> killer_of(const Sim& sim, ObjectRow attacker) {
  for (uint64_t r = 0; r < sim.players.size(); ++r) {
    const Player& p = sim.players[PlayerRow(r)];
    if (!p.soldier || !sim.control_objects.contains(*p.soldier)) continue;
    if (*p.soldier == attacker || sim.control_objects[*p.soldier].in_vehicle == attacker) return PlayerRow(r);
  }
  return std::nullopt;
}

bool round_decided(const Sim& sim) { return sim.conquest && sim.conquest->round_over; }

void score_kill(Sim& sim, PlayerRow victim, PlayerRow killer) {
  const Player& k = sim.players[killer];
  if (!side_index(k.team) || round_decided(sim)) return;
  const Player& v = sim.players[victim];
  if (k.team != v.team) {
    players::score_event(sim, killer, players::ScoreEvent::Kill);
    return;
  }
  players::score_event(sim, killer, players::ScoreEvent::TeamKill);
  if (killer == victim || k.is_bot || v.is_bot) return;
  Player& km = sim.players[killer];
  km.tk_penalty += 1;
  km.tk_total += 1;
  sim.player_events.entries.push_back(
      PlayerEvent{.tick = sim.tick, .player = killer, .kind = PlayerEventKind::TeamKill, .other = victim});
  if (static_cast<float>(km.tk_total) >= sim.tk_limit && !km.vacated) {
    sim.player_events.entries.push_back(
        PlayerEvent{.tick = sim.tick, .player = killer, .kind = PlayerEventKind::Kicked, .other = victim});
    players::retire(sim, killer);
  }
}

void take_ticket(Sim& sim, const Player& p) {
  if (!sim.conquest || !sim.conquest->tickets_active) return;
  const std::optional<size_t> i = side_index(p.team);
  if (!i || (sim.objective && sim.objective->defender == p.team)) return;
  ConquestState& c = *sim.conquest;
  if (c.pinned_tickets) {
    (*c.pinned_tickets)[*i] -= 1;
  } else if (p.is_bot && c.tickets_left[*i] <= 1) {
    c.tickets_left[*i] = 0;
  } else {
    c.tickets_left[*i] -= 1;
  }
}

void die(Sim& sim, PlayerRow row) {
  const std::optional<ObjectRow> soldier_row = sim.players[row].soldier;
  const bool has_soldier = soldier_row && sim.control_objects.contains(*soldier_row);
  if (has_soldier && sim.ctf) ctf::drop_flags(sim, row, sim.control_objects[*soldier_row].mover.body.position);
  std::optional<ObjectRow> attacker;
  if (has_soldier) {
    const ControlObject& s = sim.control_objects[*soldier_row];
    if (s.armour) attacker = s.armour->last_attacker;
    take_out_soldier(sim, *soldier_row);
  }
  if (attacker) {
    if (const std::optional<PlayerRow> killer = killer_of(sim, *attacker)) score_kill(sim, row, *killer);
  }
  if (!round_decided(sim)) players::score_event(sim, row, players::ScoreEvent::Death);
  Player& p = sim.players[row];
  p.in_play = false;
  p.deaths += 1;
  p.respawn_in = respawn_delay(sim, p);
  if (has_soldier && sim.control_objects[*soldier_row].soldier_anim) {
    // A dead soldier's keys are let go: nothing he held drives his body any more.
    ControlObject& dead_soldier = sim.control_objects[*soldier_row];
    dead_soldier.soldier_anim->controlled = false;
    // No inputs are written into him any more: his channels go back to one aim step a tick, so his death plays.
    dead_soldier.soldier_anim->aim_queue.reset();
    if (has_soldier_body(dead_soldier.mover)) {
      dead_soldier.mover.craft.inputs.fill(0.0f);
      for (InputVector& g : dead_soldier.mover.craft.group_inputs) g.fill(0.0f);
    }
  }
  take_ticket(sim, sim.players[row]);
  sim.player_events.entries.push_back(PlayerEvent{.tick = sim.tick, .player = row, .kind = PlayerEventKind::Death,
                                                  .other = soldier_row.value_or(ObjectRow{})});
  // A bot gives way to the humans: when more players are present than the target (counting those already
  // leaving), a dead bot on a side other than the one a newcomer would get leaves once it is waiting.
  const Player& dead = sim.players[row];
  if (!dead.is_bot || sim.bot_target == 0 || sim.round_over != RoundOver::Running) return;
  if (std::find(sim.removal_list.begin(), sim.removal_list.end(), row) != sim.removal_list.end()) return;
  if (sim.bot_target + sim.removal_list.size() >= players_present(sim)) return;
  if (players::auto_team(sim) != dead.team) sim.removal_list.push_back(row);
}

void deaths_and_delays(Sim& sim, float dt) {
  for (uint64_t r = 0; r < sim.players.size(); ++r) {
    const PlayerRow row(r);
    const Player& p = sim.players[row];
    if (p.in_play) {
      const bool alive = p.soldier && sim.control_objects.contains(*p.soldier) &&
                         !sim.control_objects[*p.soldier].removed && !is_dead(sim.control_objects[*p.soldier]);
      if (!alive) die(sim, row);
    } else if (!p.vacated) {
      sim.players[row].respawn_in = std::max(0.0f, p.respawn_in - dt);
    }
  }
}

}  // namespace

void players_phase(Sim& sim) {
  const float dt = static_cast<float>(sim.dt);
  if (sim.bot_target != 0) retire_bots(sim);
  if (sim.bot_target != 0 && sim.round_over == RoundOver::Running) keep_bot_count(sim);
  if (sim.round_running) out_of_area(sim, dt);
  placed_objects(sim);
  spawn_waves(sim, dt);
  deaths_and_delays(sim, dt);
  spawn_pass(sim);
}

}  // namespace sim
