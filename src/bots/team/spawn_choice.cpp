// The spawn choice. Distances are horizontal; "nearest" is the smallest distance under the floats' total order,
// the smaller group id between equal ones. The kit rule looks only at the member's squad mates in play: a medic
// first, then an engineer for a squad of three or more, anti-tank when enemy vehicles pile up, and a plain kit in
// place of a second medic or engineer.
#include "bots/team/spawn_choice.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>

#include "bots/api/kit_role.h"
#include "bots/team/match_helpers.h"

namespace team {
namespace {

using bots::RoleTag;
using bot_api::KitRole;

// A position on the ground plane; height is dropped because the distances here are horizontal.
struct Flat {
  float x = 0;
  float z = 0;
};

// An empty result means the player has no row in the input's players. Callers use that as the test
// for being in play, not just to get a position.
std::optional<Flat> view_of(const sim::SpawnInput& in, uint64_t player) {
  for (const sim::PlayerView& v : in.players) {
    if (v.player.value == player) return Flat{v.position.x, v.position.z};
  }
  return std::nullopt;
}

// The nearest group passing `keep` (and less than `limit` away when there is one); none without one.
template <class Keep>
std::optional<uint64_t> nearest_point(std::span<const sim::SpawnPointView> points, Flat at,
                                      std::optional<float> limit, Keep keep) {
  std::optional<uint64_t> best;
  float best_d = 0;
  for (const sim::SpawnPointView& p : points) {
    if (!keep(p)) continue;
    const float d = flat_distance(p.position.x, p.position.z, at.x, at.z);
    // Written as a negated less-than so that a point exactly at the limit, or at a NaN distance,
    // is rejected.
    if (limit && !(d < *limit)) continue;
    // best_d means nothing until best is set, hence the first test. The last test settles ties
    // without regard to list order: groups 7 and 3 both 40 m away give 3.
    if (!best || total_less(d, best_d) || (!total_less(best_d, d) && p.id < *best)) {
      best = p.id;
      best_d = d;
    }
  }
  return best;
}

// Looks only at whether a point is open; marked points count here, unlike in the choice of a point
// near the squad or goal.
bool open_within(std::span<const sim::SpawnPointView> points, Flat at, float limit) {
  return nearest_point(points, at, limit, [](const sim::SpawnPointView& p) { return p.open == 1; }).has_value();
}

const bots::Squad* squad_of(const bots::Team& team, uint64_t player) {
  for (const bots::Squad& s : team.squads) {
    if (s.leader == player || std::find(s.members.begin(), s.members.end(), player) != s.members.end()) return &s;
  }
  return nullptr;
}

// The aircraft the member is to fly: the one the pilots list gives it, or an unmanned one it is sent to now.
std::optional<Flat> aircraft(bots::Team& team, const sim::SpawnInput& in, RoleTag role) {
  const uint64_t player = in.player.value;
  for (const auto& [row, claim] : team.pilots) {
    // A member who already holds a claim gets that aircraft or nothing: if its row is no longer
    // among the objects, he is not given a second one.
    if (claim.id != player) continue;
    for (const sim::SpawnObjectView& o : in.objects) {
      if (o.row.value == row) return Flat{o.position.x, o.position.z};
    }
    return std::nullopt;
  }
  // New claims go only to members with the Follow role, and only while the side has fewer claims
  // than its quota.
  if (role != RoleTag::Follow || team.pilots.size() >= team.pilot_quota) return std::nullopt;
  for (const auto& [row, position] : team.unmanned_aircraft) {
    if (team.pilots.contains(row)) continue;
    const Flat at{position.x, position.z};
    // Checked before claiming, so that an aircraft with no open spawn point in reach is not
    // reserved for a member who could not spawn near it.
    if (!open_within(in.points, at, AIRCRAFT_SPAWN_M)) continue;
    // This changes the Team during what looks like a query, so the caller must hold its lock. The
    // next member to choose then sees the aircraft taken and the quota count one higher. The
    // claim's time is set ahead of now by two boarding periods and one flight period.
    team.pilots[row] = Claim{.id = player, .time = in.time + PILOT_BOARD_S + PILOT_BOARD_S + PILOT_FLIGHT_S};
    return at;
  }
  return std::nullopt;
}

// The leader comes first, then the first member in list order who is in play, not the nearest. A
// player who leads the squad goes straight to its members.
std::optional<Flat> squad_target(const bots::Squad& squad, const sim::SpawnInput& in) {
  const uint64_t player = in.player.value;
  if (squad.leader != player) {
    if (auto at = view_of(in, squad.leader)) return at;
  }
  for (uint64_t m : squad.members) {
    if (m == player) continue;
    if (auto at = view_of(in, m)) return at;
  }
  return std::nullopt;
}

// A flag goal holds for every role, but its index may lie past the input's flags and then gives no
// target. A goal that is a bare point is ignored for a Free member.
std::optional<Flat> goal_target(const std::optional<bots::Goal>& goal, RoleTag role, const sim::SpawnInput& in) {
  if (!goal) return std::nullopt;
  if (goal->tag == bots::GoalTag::Flag) {
    if (goal->flag < in.flags.size()) return Flat{in.flags[goal->flag].x, in.flags[goal->flag].z};
    return std::nullopt;
  }
  if (role != RoleTag::Free) return Flat{goal->x, goal->z};
  return std::nullopt;
}

uint8_t role_byte(KitRole r) { return static_cast<uint8_t>(r); }

std::optional<KitRole> wanted_role(const bots::Team& team, const bots::Squad& squad, const sim::SpawnInput& in,
                                   uint64_t current_kit) {
  const uint64_t player = in.player.value;
  uint64_t m = 0;
  bool medic = false;
  bool engineer = false;
  uint64_t anti_tank = 0;
  std::array<bool, 5> present{};
  // Mates not in play are left out. One whose kit or kit role is unknown still adds to m, so he
  // counts towards the squad's size but fills no role.
  auto count = [&](uint64_t mate) {
    if (mate == player || !view_of(in, mate)) return;
    m += 1;
    const auto kit = team.kits.find(mate);
    if (kit == team.kits.end()) return;
    const auto role = team.kit_roles.find(kit->second);
    if (role == team.kit_roles.end()) return;
    if (role->second < present.size()) present[role->second] = true;
    medic = medic || role->second == role_byte(KitRole::Medic);
    engineer = engineer || role->second == role_byte(KitRole::Engineer);
    if (role->second == role_byte(KitRole::AntiTank)) anti_tank += 1;
  };
  count(squad.leader);
  for (uint64_t mate : squad.members) count(mate);
  if (!medic) return KitRole::Medic;
  // m leaves out the player himself, so two mates make a squad of three.
  if (!engineer && m >= 2) return KitRole::Engineer;
  const auto vehicles = std::count_if(team.contacts.begin(), team.contacts.end(), [&](const bots::Contact& c) {
    return c.in_vehicle == 1 && in.time - c.time < CONTACT_VEHICLES_S;
  });
  // Allows about one anti-tank kit per three mates: with m = 2 and one such kit, 3 <= 2 fails,
  // while with m = 3 a second is asked for.
  if (vehicles >= 2 && 3 * anti_tank <= m) return KitRole::AntiTank;
  // present holds only the mates' roles, so this is true when the player's own medic or engineer
  // kit would double a mate's. An empty result leaves his kit as it is.
  const auto own = team.kit_roles.find(current_kit);
  if (own != team.kit_roles.end() && own->second < present.size() && present[own->second] &&
      (own->second == role_byte(KitRole::Medic) || own->second == role_byte(KitRole::Engineer))) {
    return KitRole::Other;
  }
  return std::nullopt;
}

}  // namespace

sim::SpawnChoice choose_spawn(bots::Team& team, const sim::SpawnInput& in) {
  const uint64_t player = in.player.value;
  const auto kit = team.kits.find(player);
  // With the switch off or no kit recorded for the player, the default choice is returned and no
  // aircraft is claimed.
  if (!team.team_switches[2] || kit == team.kits.end()) return sim::SpawnChoice{};
  const uint64_t current_kit = kit->second;

  RoleTag role = RoleTag::Free;
  std::optional<bots::Goal> goal;
  if (const auto o = team.orders.find(player); o != team.orders.end()) {
    role = o->second.role.tag;
    goal = o->second.goal;
  }
  // A member answering a call becomes a Passenger, which keeps him from claiming a new aircraft
  // below but still lets a point goal guide him.
  if (role != RoleTag::Free && bots::responding(team.calls, player)) role = RoleTag::Passenger;

  const std::optional<Flat> plane = team.team_switches[6] ? aircraft(team, in, role) : std::nullopt;
  const bots::Squad* squad = squad_of(team, player);
  std::optional<Flat> target = squad ? squad_target(*squad, in) : std::nullopt;
  // The goal is used only when no squad mate is in play to spawn near.
  if (!target) target = goal_target(goal, role, in);

  sim::SpawnChoice choice{.tag = sim::SpawnChoiceTag::NoPoint, .kit = current_kit};
  if (target) {
    const auto point = nearest_point(in.points, *target, std::nullopt, [](const sim::SpawnPointView& p) {
      return p.open == 1 && p.marked == 0;
    });
    if (point) {
      choice.tag = sim::SpawnChoiceTag::AtPoint;
      choice.spawn_group = *point;
    }
  }
  // Runs after the squad or goal target so that the aircraft's point replaces it. If no open point
  // lies within reach of the aircraft, the earlier choice stands.
  if (plane) {
    const auto point = nearest_point(in.points, *plane, AIRCRAFT_SPAWN_M,
                                     [](const sim::SpawnPointView& p) { return p.open == 1; });
    if (point) {
      choice.tag = sim::SpawnChoiceTag::AtPoint;
      choice.spawn_group = *point;
    }
  }
  if (squad) {
    if (const std::optional<KitRole> want = wanted_role(team, *squad, in, current_kit)) {
      for (const auto& [k, r] : team.kit_roles) {
        // Only the first kit with the wanted role is tried. If its index is not below kit_count
        // the loop still ends, and the player keeps his current kit.
        if (r != role_byte(*want)) continue;
        if (k < in.kit_count) choice.kit = k;
        break;
      }
    }
  }
  return choice;
}

}  // namespace team
