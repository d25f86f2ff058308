// The split's phases in order: urgent help, defence, the guard of the front flag, the choice of targets with their
// weights, and the share by cost. Units and flags are a few dozen: every count is a linear pass, every order one of
// the split's total orders, so the result never depends on the sorting method.
#include "bots/team/split.h"

#include <algorithm>
#include <cmath>

#include "bots/plans/split_lists.h"

namespace split {

namespace {

using bots::FlagInfo;
using bots::VehicleKind;

// A squad's head count is the number of its positions, so each entry there stands for one person
// in every need, quota and share below.
float people_of(const SplitUnit& unit) { return static_cast<float>(unit.positions.size()); }

// The people of the units already sent (or sent urgently) to the flag.
float people_on(std::span<const Assignment> assigned, std::span<const SplitUnit> units, uint64_t flag) {
  // The two spans run in parallel, one entry per unit. People are summed as integers and turned
  // into a float once, at the end.
  uint64_t people = 0;
  for (size_t u = 0; u < assigned.size(); ++u)
    if (assigned[u].kind != AssignmentKind::None && assigned[u].flag == flag) people += units[u].positions.size();
  return static_cast<float>(people);
}

size_t contacts_near(std::span<const bots::Contact> contacts, double now, double younger_s, bots::Vec3 at,
                     float within_m) {
  // Both limits are strict: a sighting exactly younger_s old, or exactly within_m away, is not
  // counted.
  size_t n = 0;
  for (const bots::Contact& c : contacts)
    if (now - c.time < younger_s && ground_distance(c.position, at) < within_m) ++n;
  return n;
}

// Hands the candidates, in order, the flag until its people reach the need.
void call_units(std::span<const uint64_t> candidates, uint64_t flag, float need, AssignmentKind kind,
                std::span<const SplitUnit> units, std::vector<Assignment>& out) {
  for (uint64_t u : candidates) {
    // The need is tested before each unit, so the last one may overshoot it: for a need of 3, two
    // squads of two people both go. People sent to this flag by an earlier phase count too.
    if (people_on(out, units, flag) >= need) return;
    out[u] = Assignment{.flag = flag, .kind = kind};
  }
}

bool urgent(const SplitInput& in, uint64_t f, size_t seen) {
  const FlagInfo& flag = in.flags[f];
  if (seen > 0 && flag.owner == in.team) return true;
  // The lost list may be shorter than the flag list, so the index is checked before it is read.
  // Only a flag that nobody holds (owner 0) gets past this line.
  if (flag.owner != 0 || f >= in.lost.size() || !in.lost[f]) return false;
  return in.now - *in.lost[f] < LOST_URGENT_S;
}

// Flags are served in the order of s.in_play, and the free units are gathered again for each one,
// so a unit taken for an earlier flag is not offered to a later one.
void urgent_phase(const SplitInput& in, SplitScratch& s, std::vector<Assignment>& out) {
  const params::BotParams& p = *in.params;
  for (uint64_t f : s.in_play) {
    const FlagInfo& flag = in.flags[f];
    const size_t seen = contacts_near(in.contacts, in.now, URGENT_SEEN_S, flag.position, flag.radius + URGENT_REACH_M);
    if (!urgent(in, f, seen)) continue;
    free_units(out, in.units, s.candidates);
    near_units(s.candidates, in.units, flag.position, p.urgency_m);
    urgent_order(s.candidates, in.units, flag.position);
    // One more person than the enemies seen, up to urgency_most: three sightings ask for four
    // people. A flag lost moments ago with no sighting still asks for one.
    const float need = static_cast<float>(std::min<uint64_t>(seen + 1, p.urgency_most));
    call_units(s.candidates, f, need, AssignmentKind::Urgent, in.units, out);
  }
}

void defence_phase(const SplitInput& in, SplitScratch& s, std::vector<Assignment>& out) {
  const params::BotParams& p = *in.params;
  for (uint64_t f : s.own) {
    const FlagInfo& flag = in.flags[f];
    const size_t seen = contacts_near(in.contacts, in.now, p.report_s, flag.position, p.threat_m);
    if (seen == 0) continue;
    free_units(out, in.units, s.candidates);
    near_units_first(s.candidates, in.units, flag.position, p.defend_m);
    defend_order(s.candidates, in.units, f, in.flags);
    // The need equals the sightings, without the extra person of the urgent phase. Units already
    // sent urgently to this flag count towards it, so this phase only tops them up.
    const float need = static_cast<float>(std::min<uint64_t>(seen, p.defend_most));
    call_units(s.candidates, f, need, AssignmentKind::Sent, in.units, out);
  }
}

// The own flag nearest the open targets; the lower index on equal distances. NaN distances lose to any number.
uint64_t front_flag(const SplitInput& in, const SplitScratch& s) {
  // The caller must make sure that s.own is not empty; split_team calls this only when the side
  // has both own and open flags.
  uint64_t best = s.own.front();
  float best_d = flags_distance(in.flags, s.open, in.flags[best].position);
  for (size_t n = 1; n < s.own.size(); ++n) {
    const float d = flags_distance(in.flags, s.open, in.flags[s.own[n]].position);
    if (!std::isnan(d) && (std::isnan(best_d) || d < best_d)) {
      best = s.own[n];
      best_d = d;
    }
  }
  return best;
}

void leave_guard(const SplitInput& in, SplitScratch& s, float total, uint64_t front, std::vector<Assignment>& out) {
  const params::BotParams& p = *in.params;
  // Anyone the earlier phases sent to the front flag already serves as its guard, so no second one
  // is left.
  if (!in.guard || !(total >= GUARD_MIN_SIDE) || people_on(out, in.units, front) != 0.0f) return;
  // The guard may hold at most this many people. The floor of 1 lets a one-person squad qualify on
  // a small side: with a guard_share of 0.1, six people would give 0.6.
  const float most = std::max(total * p.guard_share, 1.0f);
  const bots::Vec3 at = in.flags[front].position;
  s.candidates.clear();
  for (uint64_t u : s.free)
    if (people_of(in.units[u]) <= most && first_distance(in.units[u], at) < p.guard_m) s.candidates.push_back(u);
  if (s.candidates.empty()) return;
  defend_order(s.candidates, in.units, front, in.flags);
  const uint64_t guard = s.candidates.front();
  out[guard] = Assignment{.flag = front, .kind = AssignmentKind::Sent};
  // The guard must leave the free list, because share writes an assignment for every unit still in
  // it and would send the guard elsewhere.
  std::erase(s.free, guard);
}

float free_people(const SplitInput& in, const SplitScratch& s) {
  uint64_t people = 0;
  for (uint64_t u : s.free) people += in.units[u].positions.size();
  return static_cast<float>(people);
}

// The caller fills s.points first: the places from which target_order ranks the open flags.
void attack_targets(const SplitInput& in, SplitScratch& s) {
  const params::BotParams& p = *in.params;
  s.targets.assign(s.open.begin(), s.open.end());
  target_order(s.targets, in.flags, s.points);
  uint64_t k = in.targets;
  // Three targets need both enough free people and at least three free units; otherwise two are
  // chosen.
  if (k == 0)
    k = free_people(in, s) >= static_cast<float>(p.attack_three_people) && s.free.size() >= 3 ? 3 : 2;
  s.targets.resize(std::min<size_t>(k, s.targets.size()));
  s.weights.clear();
  // The weights follow the number of targets really left after the cut, not the number asked for.
  // They need not add up to 1, since share divides by their sum.
  switch (s.targets.size()) {
    case 1: s.weights.push_back(1.0f); break;
    case 2: s.weights.insert(s.weights.end(), {0.6f, p.attack_w2_second}); break;
    case 3: s.weights.insert(s.weights.end(), {0.45f, p.attack_w3_second, p.attack_w3_third}); break;
    default:
      for (size_t i = 0; i < s.targets.size(); ++i) s.weights.push_back(1.0f / static_cast<float>(i + 1));
  }
}

void hold_targets(const SplitInput& in, SplitScratch& s) {
  s.targets.assign(s.own.begin(), s.own.end());
  own_flag_order(s.targets, in.flags, s.enemy);
  bool unreachable_enemy = false;
  for (uint64_t f : s.in_play) {
    const FlagInfo& flag = in.flags[f];
    if (flag.owner != 0 && flag.owner != in.team && flag.reachable != 1) unreachable_enemy = true;
  }
  // With an enemy flag in play that cannot be reached, up to four own flags are held with equal
  // weights; otherwise up to three, weighted 1, 1/2 and 1/3.
  const size_t k = unreachable_enemy ? 4 : 3;
  s.targets.resize(std::min(k, s.targets.size()));
  s.weights.clear();
  for (size_t i = 0; i < s.targets.size(); ++i)
    s.weights.push_back(unreachable_enemy ? 1.0f : 1.0f / static_cast<float>(i + 1));
}

// The reachable enemy flags nearest the free units; false when there is none.
bool last_resort_targets(const SplitInput& in, SplitScratch& s) {
  // The candidates come from s.enemy, which is built from all flags and not just those in play.
  reachable_flags(s.enemy, in.flags, s.targets);
  unit_points(s.free, in.units, s.points);
  target_order(s.targets, in.flags, s.points);
  s.weights.clear();
  if (s.targets.size() >= 2) {
    s.targets.resize(2);
    s.weights.insert(s.weights.end(), {0.6f, 0.4f});
  } else if (s.targets.size() == 1) {
    s.weights.push_back(1.0f);
  }
  return !s.targets.empty();
}

bool listed(std::span<const uint64_t> list, uint64_t value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

void share(const SplitInput& in, SplitScratch& s, std::vector<Assignment>& out) {
  float total_weight = 0;
  for (float w : s.weights) total_weight += w;
  const float people = free_people(in, s);
  s.quotas.clear();
  // Counts start at zero: people sent by the earlier phases do not use up a target's quota.
  s.counts.assign(s.targets.size(), 0.0f);
  // Ten free people under weights 0.6 and 0.4 give quotas of 6 and 4. The floor of one person also
  // keeps share_cost from dividing by zero.
  for (float w : s.weights) s.quotas.push_back(std::max(w / total_weight * people, 1.0f));
  // The order matters: each unit takes its cheapest target at once, and its people raise the cost
  // of that target for the units after it.
  share_order(s.free, in.units, in.flags, s.targets);
  for (uint64_t u : s.free) {
    const SplitUnit& unit = in.units[u];
    size_t best = 0;
    float best_cost = 0;
    for (size_t i = 0; i < s.targets.size(); ++i) {
      const uint64_t f = s.targets[i];
      const float d = first_distance(unit, in.flags[f].position);
      const float cost = share_cost(d, s.counts[i], people_of(unit), s.quotas[i], unit.prev_flag == f,
                                    listed(unit.barred, f), *in.params);
      // The first target is the best so far; a later one replaces it only when strictly cheaper, and a NaN
      // cost never wins over a number.
      if (i == 0 || (!std::isnan(cost) && (std::isnan(best_cost) || cost < best_cost))) {
        best = i;
        best_cost = cost;
      }
    }
    // Every free unit gets a target, even when all of them are barred for it: the same penalty
    // then falls on each, and the cheapest still wins.
    out[u] = Assignment{.flag = s.targets[best], .kind = AssignmentKind::Sent};
    s.counts[best] += people_of(unit);
  }
}

}  // namespace

float share_cost(float d, float count, float people, float quota, bool previous, bool barred,
                 const params::BotParams& params) {
  // Going over quota costs metres in proportion: with 5 people there, a unit of 4 and a quota of
  // 6, 9 / 6 - 1 = 0.5, so half of quota_over_m is added. Up to the quota nothing is added.
  const float over = params.quota_over_m * std::max((count + people) / quota - 1.0f, 0.0f);
  const float keep = previous ? params.keep_flag_m : 0.0f;
  return ((d + over) - keep) + (barred ? BARRED_COST : 0.0f);
}

bool air_transport(std::span<const bots::VehicleRecord> vehicles) {
  for (const bots::VehicleRecord& v : vehicles) {
    // Written as a negated comparison so that a NaN health is rejected as well.
    if (!(v.health > 0.5f) || !bots::driver_seat_open(v)) continue;
    const bool rotor = v.kind == VehicleKind::Helicopter || v.kind == VehicleKind::Airship;
    // The open seats include the driver's, so a rotor craft needs at least two more free, while a
    // plane needs one.
    if (rotor && v.open_seats.size() > 2) return true;
    if (v.kind == VehicleKind::Plane && v.view_byte == 0 && v.open_seats.size() > 1) return true;
  }
  return false;
}

namespace {

// Room for the largest list each may become, so that a later think of as many flags and units allocates nothing.
void reserve(const SplitInput& in, SplitScratch& s) {
  for (std::vector<uint64_t>* list : {&s.in_play, &s.own, &s.open, &s.enemy, &s.targets}) list->reserve(in.flags.size());
  s.candidates.reserve(in.units.size());
  s.free.reserve(in.units.size());
  s.points.reserve(std::max(in.flags.size(), in.units.size()));
  for (std::vector<float>* list : {&s.weights, &s.quotas, &s.counts}) list->reserve(in.flags.size());
}

}  // namespace

void split_team(const SplitInput& in, SplitScratch& s, std::vector<Assignment>& out) {
  reserve(in, s);
  out.assign(in.units.size(), Assignment{});
  float total = 0;
  {
    // This total covers the whole side, sent or not, and sets the guard's limits; free_people
    // counts only the units still to be shared out.
    uint64_t people = 0;
    for (const SplitUnit& unit : in.units) people += unit.positions.size();
    total = static_cast<float>(people);
  }
  in_play_flags(in.flags, s.in_play);
  own_flags(s.in_play, in.flags, in.team, s.own);
  open_flags(s.in_play, in.flags, in.team, s.open);
  enemy_flags(in.flags, in.team, s.enemy);
  // With air transport, flags otherwise not open become targets, which leads to the attack branch
  // below instead of holding own flags.
  if (s.open.empty() && air_transport(in.vehicles)) other_flags(s.in_play, in.flags, in.team, s.open);

  // Both phases read the flag lists filled above. Urgent help runs first and so has first pick of
  // the units.
  urgent_phase(in, s, out);
  defence_phase(in, s, out);

  free_units(out, in.units, s.free);
  if (s.free.empty()) return;

  if (!s.open.empty() && !s.own.empty()) {
    // The guard is chosen before the targets because it leaves s.free, and the people left there
    // help decide between two and three targets.
    leave_guard(in, s, total, front_flag(in, s), out);
    flag_points(s.own, in.flags, s.points);
    attack_targets(in, s);
  } else if (!s.open.empty()) {
    // Without an own flag to measure from, the targets are ranked from the free units themselves.
    unit_points(s.free, in.units, s.points);
    attack_targets(in, s);
  } else if (!s.own.empty()) {
    hold_targets(in, s);
  } else if (!last_resort_targets(in, s)) {
    return;
  }
  // The guard may have been the only free unit.
  if (s.free.empty() || s.targets.empty()) return;
  // At least one target is certain here, which share relies on when it indexes the target list.
  share(in, s, out);
}

}  // namespace split
