// The empty forms of the side's records of attacks, deaths, calls, claims and air targets and of the spawn choice,
// the think input, and the interim think that pairs the mates until team think lands.
#include "bots/team/interim.h"

#include <algorithm>
#include <cmath>

#include "bots/api/kit_role.h"
#include "bots/api/views.h"
#include "bots/plans/team_lists.h"
#include "bots/plans/view_lists.h"
#include "sim/sim.h"

namespace team {

std::optional<bots::DamageRecord> last_damage(const life::Life& /*life*/) { return std::nullopt; }

void note_member(bots::Team& team, const sim::BotView& view, std::optional<bots::DamageRecord> attacker) {
  // Written on every call, so a change of kit shows at once, whether or not there is an attacker
  // to report.
  team.kits[view.player.value] = view.kit;
  // A kit's role is read once: the item names are texts made for the call.
  if (!view.weapons.empty() && !team.kit_roles.contains(view.kit))
    team.kit_roles[view.kit] = static_cast<uint8_t>(bot_api::kit_role(view.weapons));
  if (!attacker) return;
  bots::ThreatKind kind = bots::ThreatKind::Foot;
  uint8_t in_vehicle = 0;
  for (const sim::PlayerView& p : bot_api::player_views(view)) {
    // An attacker who is not among the viewed players, or is seen on foot, matches nothing here
    // and stays a Foot threat.
    if (p.player.value != attacker->attacker || !p.in_vehicle) continue;
    in_vehicle = 1;
    kind = bots::ThreatKind::Vehicle;
    // He is known to ride but not in what, so the plain Vehicle threat set above stands. The same
    // holds when the vehicle has no view or is of a kind not named below.
    if (!p.vehicle_known) break;
    if (const auto vehicle = bot_api::soldier_view(view, p.vehicle)) {
      const craft::VehicleKind k = vehicle->kind;
      if (k == craft::VehicleKind::Plane || k == craft::VehicleKind::Helicopter || k == craft::VehicleKind::Airship)
        kind = bots::ThreatKind::Air;
      else if (k == craft::VehicleKind::Tank || k == craft::VehicleKind::Walker)
        kind = bots::ThreatKind::Armour;
    }
    break;
  }
  picture::note_event(team.picture, view.time, attacker->attacker, attacker->position, kind);
  // One contact is kept per attacker: a known one is refreshed in place, and a new entry is added
  // only when the loop finds none.
  for (bots::Contact& c : team.contacts) {
    if (c.id != attacker->attacker) continue;
    c.time = view.time;
    c.position = attacker->position;
    c.in_vehicle = in_vehicle;
    return;
  }
  team.contacts.push_back(bots::Contact{.time = view.time, .id = attacker->attacker, .position = attacker->position,
                                        .in_vehicle = in_vehicle});
}

std::optional<std::pair<uint64_t, bots::Vec3>> bomb_target(bots::Team& /*team*/, double /*now*/, uint64_t /*player*/,
                                                           bots::Vec3 /*vehicle*/,
                                                           std::span<const bots::Vec3> /*flags*/,
                                                           const sim::BotView& /*view*/) {
  return std::nullopt;
}

std::optional<bots::Vec3> ground_target(bots::Team& /*team*/, double /*now*/, bots::Vec3 /*vehicle*/,
                                        const sim::BotView& /*view*/) {
  return std::nullopt;
}

void update_calls(bots::Team& /*team*/, uint64_t /*player*/, double /*now*/, bool /*aboard*/) {}

std::optional<uint64_t> piloted_aircraft(const bots::Team& /*team*/, uint64_t /*player*/) { return std::nullopt; }

std::array<uint64_t, 8> ride_vehicles(const bots::Team& /*team*/, uint64_t /*player*/) {
  std::array<uint64_t, 8> slots{};
  // Marks all eight slots as unused; left at zero they would read as vehicle id 0.
  slots.fill(bots::EMPTY_SLOT);
  return slots;
}

std::optional<float> nearest_follower(const bots::Team& /*team*/, uint64_t /*player*/, bots::Vec3 /*vehicle*/,
                                      std::span<const sim::PlayerView> /*players*/) {
  return std::nullopt;
}

bool open_call(bots::Team& /*team*/, double /*now*/, uint64_t /*vehicle*/, std::span<const uint64_t> /*seats*/,
               std::span<const uint64_t> /*candidates*/) {
  return false;
}

bool claim_medic(bots::Team& /*team*/, double /*now*/, uint64_t /*requester*/,
                 std::span<const uint64_t> /*candidates*/) {
  return false;
}

std::optional<uint8_t> kit_role_of(const bots::Team& team, uint64_t player) {
  // Goes from player to kit and from kit to role, so a gap in either of the maps that
  // `note_member` fills gives none.
  return bots::kit_role_of(player, team.kits, team.kit_roles);
}

sim::SpawnChoice choose_spawn(bots::Team& /*team*/, const sim::SpawnView& /*view*/) {
  return sim::SpawnChoice{.tag = sim::SpawnChoiceTag::NoChoice};
}

void think_input(const sim::BotView& view, bots::ThinkInput& input, std::vector<bot_api::SoldierView>& objects,
                 std::vector<bot_api::FlagView>& flags) {
  // The buffers belong to the caller and are reused: each list is emptied or refilled here, so
  // nothing from the last think carries over.
  input.team = static_cast<int32_t>(view.team);
  input.mates.clear();
  // The viewing member is entered by hand from its own view, and the loop below adds its
  // team-mates. While it is seated, the seat supplies both the vehicle and the position.
  input.mates.push_back(bots::Mate{.in_vehicle = view.seat ? 1u : 0u,
                                   .vehicle = view.seat ? view.seat->vehicle.value : bots::NO_VEHICLE,
                                   .player = view.player.value,
                                   .position = view.seat ? view.seat->position : view.position});
  for (const sim::PlayerView& p : bot_api::player_views(view)) {
    // Only the side's own players become mates; the view lists opponents too.
    if (p.team != view.team) continue;
    input.mates.push_back(bots::Mate{.in_vehicle = p.in_vehicle ? 1u : 0u,
                                     .vehicle = p.in_vehicle ? p.vehicle.value : bots::NO_VEHICLE,
                                     .player = p.player.value,
                                     .position = p.position});
  }
  // Player indices are distinct, so any sort gives one order; std::sort needs no buffer.
  std::sort(input.mates.begin(), input.mates.end(),
            [](const bots::Mate& a, const bots::Mate& b) { return a.player < b.player; });
  // Flags keep the order they are delivered in, because `goal_flag` answers with an index into
  // this list and the goal is built from that index.
  bot_api::flag_views(view, flags);
  input.flags.clear();
  for (const bot_api::FlagView& f : flags) {
    // Every flag is entered as reachable; no path is tested here.
    input.flags.push_back(bots::FlagInfo{.position = f.position,
                                         .owner = static_cast<int32_t>(f.owner),
                                         .radius = f.radius,
                                         .in_play = f.can_change ? uint8_t{1} : uint8_t{0},
                                         .reachable = 1});
  }
  // The range runs from 0 to the size of the control object list, so every object is considered
  // before `collect_views` fills the vehicles.
  bot_api::soldier_views(view, 0, view.sim->control_objects.size(), objects);
  bots::collect_views(view, objects, input.vehicles);
}

}  // namespace team

namespace picture {

void note_deaths(bots::Team& /*team*/, const sim::BotView& /*view*/) {}

// The empty braces give four slots that each hold no point.
std::array<std::optional<body::GroundPoint>, 4> death_spots(const bots::Team& /*team*/, double /*now*/) { return {}; }

void note_event(bots::Picture& /*picture*/, double /*time*/, uint64_t /*id*/, bots::Vec3 /*position*/,
                bots::ThreatKind /*kind*/) {}

}  // namespace picture

namespace think {
namespace {

// The nearest flag whose owner is not the side, else the nearest; none without flags.
std::optional<uint64_t> goal_flag(const bots::ThinkInput& input, bots::Vec3 from) {
  std::optional<uint64_t> best;
  float best_d = 0;
  bool best_foreign = false;
  for (uint64_t i = 0; i < input.flags.size(); ++i) {
    const bots::FlagInfo& f = input.flags[i];
    // Distance is measured over x and z only, so a flag on a hill is no farther than one at its
    // foot.
    const float d = std::hypot(f.position.x - from.x, f.position.z - from.z);
    const bool foreign = f.owner != input.team;
    // A flag the side does not hold beats one it holds at any distance; distance decides only
    // between two of the same sort. Given an own flag at 20 m, then foreign ones at 80 m and 50 m,
    // the choice moves to the 80 m flag, then to the 50 m one, and an own flag at 5 m after that
    // changes nothing. On a tie the earlier flag stays.
    if (!best || (foreign && !best_foreign) || (foreign == best_foreign && d < best_d)) {
      best = i;
      best_d = d;
      best_foreign = foreign;
    }
  }
  return best;
}

}  // namespace

void team_think(bots::Team& team, double now, const bots::ThinkInput& input, const bots::WorldView& /*world*/) {
  // Sets when the next think is due, one split period from now; the caller has to hold to it, as
  // nothing here checks the time.
  team.next_think = now + team.params.split_period_s;
  std::optional<uint64_t> leader;
  bots::Goal goal;
  // Pairs come from the order of the mates, which `think_input` sorts by player, so the same mates
  // are paired alike on each think. Players 2, 5, 7, 9 and 12 give 2 leading 5, 7 leading 9, and
  // 12 leading nobody.
  for (const bots::Mate& mate : input.mates) {
    // Creates the entry for a mate without orders. For one who has them only role, goal and kit
    // are rewritten below; the other fields stay.
    bots::Orders& orders = team.orders[mate.player];
    if (!leader) {
      leader = mate.player;
      const std::optional<uint64_t> flag = goal_flag(input, mate.position);
      // Without flags the pair's goal is the spot where its leader stands now.
      goal = flag ? bots::flag_goal(*flag) : bots::point_goal(mate.position.x, mate.position.z);
      orders.role = bots::Role{.tag = bots::RoleTag::Leader};
    } else {
      orders.role = bots::Role{.tag = bots::RoleTag::Follow, .id = *leader};
      // Clearing the leader closes the pair, so the next mate starts a new one.
      leader.reset();
    }
    // `goal` lives outside the loop, so a follower gets the goal chosen from his leader's
    // position, not from his own.
    orders.goal = goal;
    // Looked up with `find` so that asking does not add a kit entry; a mate whose kit is not
    // registered yet gets 0.
    const auto kit = team.kits.find(mate.player);
    orders.kit = kit == team.kits.end() ? 0 : kit->second;
  }
}

}  // namespace think
