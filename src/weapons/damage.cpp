// Damage applied to a control object's hit points: the critical condition, destruction with its riders and its
// explosion, the damage log and kickback onto a team-killing player; and the object's list of the distinct sources
// that hurt it.
#include "weapons/damage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/list_room.h"
#include "physics/anim/soldier_reactions.h"
#include "sim/seat_records.h"
#include "weapons/explosion.h"

namespace damage {
namespace {

constexpr float WRECK_SPRING_SHARE = 0.25f;

bool in_play(const sim::Sim& sim, sim::ObjectRow row) {
  if (!sim.control_objects.contains(row)) return false;
  const sim::ControlObject& o = sim.control_objects[row];
  // Killer kind NoDamage goes with a missing armour; the armour is what is read.
  return !o.removed && o.armour;
}

// The soldier of a player that is `row` or sits in `row`.
bool rides_or_is(const sim::Sim& sim, sim::ObjectRow soldier, sim::ObjectRow row) {
  if (soldier == row) return true;
  return sim.control_objects.contains(soldier) && sim.control_objects[soldier].in_vehicle == row;
}

// A rider leaves a dying vehicle alive only into the free seat of an intact carrier it is linked to.
bool escapes_to_carrier(const sim::Sim& sim, sim::ObjectRow rider, sim::ObjectRow vehicle) {
  const sim::ControlObject& o = sim.control_objects[rider];
  if (!o.switch_on_exit) return false;
  const sim::ObjectRow carrier = o.switch_on_exit->vehicle;
  if (carrier == vehicle || !sim.control_objects.contains(carrier)) return false;
  const sim::ControlObject& c = sim.control_objects[carrier];
  if (c.removed || c.in_vehicle) return false;
  if (c.armour && c.armour->destroyed && c.killer.kind != sim::KillerKind::NoDamage) return false;
  const uint64_t seat = o.switch_on_exit->seat;
  return seat < c.occupants.size() && !c.occupants[seat];
}

// Whether some vehicle's seat holds the row.
bool seated_anywhere(const sim::Sim& sim, sim::ObjectRow row) {
  for (const sim::ControlObject& v : sim.control_objects) {
    for (const std::optional<sim::ObjectRow>& o : v.occupants) {
      if (o == row) return true;
    }
  }
  return false;
}

// A soldier dies, or flinches from a harm that leaves him alive while the round runs (a soldier on a ladder is
// stood up first).
void play_damage(sim::Sim& sim, sim::ObjectRow row, float amount, int8_t change) {
  sim::ControlObject& o = sim.control_objects[row];
  if (!o.soldier_anim) return;
  sim::SoldierAnim& s = *o.soldier_anim;
  if (change == CHANGE_DESTROYED) {
    anim::death(s, o.mover.body.orientation, seated_anywhere(sim, row));
    return;
  }
  if (!(amount > 0) || !sim.round_running || !(o.armour->hit_points > 0)) return;
  if (s.on_ladder) anim::reset_to_stand(s, o.mover.body);
  anim::hit_reaction(s, o.mover.body.orientation);
}

void destroy_riders(sim::Sim& sim, sim::ObjectRow vehicle) {
  // The seats as they were are pushed on the Sim's kept stack and read by position: the damage done to a rider
  // below may destroy another vehicle, which pushes its own seats above these and pops them again.
  std::vector<std::optional<sim::ObjectRow>>& stack = sim.riders_scratch;
  const size_t first = stack.size();
  const std::vector<std::optional<sim::ObjectRow>>& occupants = sim.control_objects[vehicle].occupants;
  stack.insert(stack.end(), occupants.begin(), occupants.end());
  const size_t seats = stack.size() - first;
  for (uint64_t seat = 0; seat < seats; ++seat) {
    const std::optional<sim::ObjectRow> riding = sim.riders_scratch[first + seat];
    if (!riding || !sim.control_objects.contains(*riding)) continue;
    const sim::ObjectRow rider = *riding;
    if (escapes_to_carrier(sim, rider, vehicle)) {
      // The seat rules take him out into the carrier once this phase's damage is done.
      sim.carrier_escapes.push_back(sim::CarrierEscape{.rider = rider, .vehicle = vehicle});
      continue;
    }
    entry::clear_seat(sim.control_objects, vehicle, seat);
    sim::ControlObject& r = sim.control_objects[rider];
    r.in_vehicle.reset();
    r.switch_on_exit.reset();
    damage_soldier(sim, rider, RIDER_DAMAGE, CAUSE_RIDER);
    sim.control_objects[rider].removed = true;
  }
  sim.riders_scratch.resize(first);
}

}  // namespace

Condition condition(float before, float after, float critical_at, bool critical) {
  if (after <= critical_at && (critical_at <= before || before <= DESTROYED_AT)) return {true, CHANGE_CRITICAL};
  if (after > critical_at && (before <= critical_at || before <= DESTROYED_AT)) return {false, CHANGE_RECOVERED};
  return {critical, CHANGE_NONE};
}

std::optional<std::pair<sim::ObjectRow, float>> kickback(const sim::Sim& sim, sim::ObjectRow row, float amount,
                                                         uint8_t cause) {
  if (!sim.damage_source) return std::nullopt;
  const sim::ObjectRow attacker = *sim.damage_source;
  std::optional<sim::PlayerRow> by;
  for (uint64_t p = 0; p < sim.players.size() && !by; ++p) {
    const sim::Player& player = sim.players[sim::PlayerRow(p)];
    if (player.soldier && rides_or_is(sim, *player.soldier, attacker)) by = sim::PlayerRow(p);
  }
  if (!by || !in_play(sim, row) || sim.control_objects[row].armour->destroyed) return std::nullopt;
  const sim::Player& killer = sim.players[*by];
  bool mate = false;
  for (uint64_t p = 0; p < sim.players.size() && !mate; ++p) {
    const sim::Player& other = sim.players[sim::PlayerRow(p)];
    mate = sim::PlayerRow(p) != *by && other.team == killer.team && other.soldier &&
           rides_or_is(sim, *other.soldier, row);
  }
  if (!mate) return std::nullopt;
  float factor = 0;
  if (cause == CAUSE_PROJECTILE || cause == CAUSE_COLLISION) {
    factor = sim.server_settings.kickback;
  } else if (cause == CAUSE_SPLASH) {
    factor = sim.server_settings.kickback_on_splash;
  } else {
    return std::nullopt;
  }
  const float reflected = amount * factor;
  if (!(reflected > 0.01f)) return std::nullopt;
  return std::pair{*killer.soldier, reflected};
}

void damage_soldier(sim::Sim& sim, sim::ObjectRow row, float amount, uint8_t cause) {
  // An amount that is not a number (a "nan" armour or material value) would leave the hit points NaN, and such an
  // object could never be destroyed; it changes nothing instead.
  if (std::isnan(amount)) return;
  if (sim.start_countdown > 0 || sim.round_over != sim::RoundOver::Running) return;
  const std::optional<std::pair<sim::ObjectRow, float>> k = kickback(sim, row, amount, cause);
  if (!in_play(sim, row)) return;
  sim::ControlObject& o = sim.control_objects[row];
  sim::Armour& a = *o.armour;
  const float before = a.hit_points;
  int8_t change = CHANGE_ALREADY_DESTROYED;
  if (!a.destroyed) {
    float n = before - amount;
    if (amount <= 0 && !std::isnan(a.max_hit_points)) n = std::min(n, a.max_hit_points);
    if (n <= DESTROYED_AT) {
      a.destroyed = true;
      a.critical = true;
      a.died_this_tick = true;
      a.hit_points = 0;
      if (sim.damage_source) a.last_attacker = sim.damage_source;
      o.killer = sim.damage_source ? sim::Killer{sim::KillerKind::Row, *sim.damage_source} : sim::Killer{};
      // A wreck's sprung parts sag: their springs keep a quarter of their strength and damping.
      for (sim::MoverPart& part : o.mover.parts) {
        if (!part.spring) continue;
        part.spring->strength *= WRECK_SPRING_SHARE;
        part.spring->damping *= WRECK_SPRING_SHARE;
      }
      change = CHANGE_DESTROYED;
    } else {
      a.hit_points = n;
      const Condition c = condition(before, n, a.values.criticaldamage, a.critical);
      a.critical = c.critical;
      change = c.change;
      if (amount > 0 && sim.damage_source) a.last_attacker = sim.damage_source;
    }
  }
  sim.damage_log.entries.push_back(sim::DamageEntry{.tick = sim.tick, .source = sim.damage_source, .target = row,
                                                    .amount = amount, .hit_points_after = a.hit_points,
                                                    .change = change, .cause = cause});
  play_damage(sim, row, amount, change);
  if (change == CHANGE_DESTROYED) {
    const sim::Vec3 centre = o.mover.body.position;
    const sim::ArmorTemplate values = a.values;
    destroy_riders(sim, row);
    if (values.explosiondamage > DESTROYED_AT) {
      explosion(sim,
                         sim::Explosion{.attacker = sim.damage_source, .position = centre,
                                        .radius = values.explosionradius,
                                        .material = static_cast<int32_t>(values.explosionmaterial),
                                        .damage = values.explosiondamage, .force = values.explosionforce,
                                        .vertical_weight = 1.0f},
                         std::nullopt);
    }
  }
  if (k) {
    const std::optional<sim::ObjectRow> attacker = std::exchange(sim.damage_source, std::nullopt);
    damage_soldier(sim, k->first, k->second, CAUSE_KICKBACK);
    sim.damage_source = attacker;
  }
}

namespace {

// Kind 2 keys match on both identities, kind 1 on the first; every kind 0 key is the same source.
bool same_source(const sim::DamageSource& a, const sim::DamageSource& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case 0: return true;
    case 1: return a.first == b.first;
    default: return a.first == b.first && a.second == b.second;
  }
}

}  // namespace

bool note_source(std::vector<sim::SourceEntry>& sources, const sim::DamageSource& source) {
  for (const sim::SourceEntry& e : sources) {
    if (same_source(e.source, source)) return false;
  }
  float taken = 0;
  for (const sim::SourceEntry& e : sources) taken += e.weight;
  float weight = 1.0f - taken;
  if (!(weight > 0)) weight = 1.0f;
  if (sources.size() >= sim::RECENT_SOURCES) sources.erase(sources.begin());
  base::ensure_room(sources, sim::RECENT_SOURCES);  // bounded: its whole room at once
  sources.push_back(sim::SourceEntry{.source = source, .weight = weight});
  return true;
}

}  // namespace damage
