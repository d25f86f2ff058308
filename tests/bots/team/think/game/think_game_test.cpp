// Team think in a server game: 16 team bots on the demo conquest for three simulated minutes, each side's Team
// checked after every think (the think ran at the first tick it was due, every present member is in one squad,
// rides and drives name vehicles of the input, pilots stay within the quota, squads go to flags), a car ride and
// a manned aircraft seen, the demo's rides near the bases' spawn points, and two runs giving the same game.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bots/attach/attach.h"
#include "bots/plans/split_keys.h"
#include "bots/team/member.h"
#include "bots/team/team.h"
#include "game/tick/tick.h"
#include "server/game.h"
#include "sim/sim.h"
#include "support/bot_demo.h"
#include "support/sim_digest.h"

namespace {

using bots::Team;
using bots::VehicleKind;
using sim::Side;

constexpr size_t BOTS = 16;
constexpr uint64_t TICKS = 3 * 60 * 30;

std::unique_ptr<sim::Sim> team_game() {
  bot_api::set_team_bots(true);
  auto s = std::make_unique<sim::Sim>(server::new_game(bot_demo::level(), BOTS));
  s->start_countdown = 0;
  s->round_running = true;
  return s;
}

bots::SharedTeam& shared_team(sim::Sim& s, Side side) {
  auto* factory = dynamic_cast<bots::TeamFactory*>(s.factories.at(side).get());
  EXPECT_NE(factory, nullptr);
  return *factory->team();
}

const bots::VehicleRecord* vehicle_in(const bots::ThinkInput& input, uint64_t row) {
  for (const bots::VehicleRecord& v : input.vehicles)
    if (v.row == row) return &v;
  return nullptr;
}

bool air(VehicleKind kind) { return kind == VehicleKind::Plane || kind == VehicleKind::Helicopter; }

// A car a squad can share: of the Car kind with seats beside the driver's (the demo's jeep seats its passenger
// on a child object of its own).
bool car(const bots::VehicleRecord& v) { return v.kind == VehicleKind::Car && v.seat_count > 1; }

struct Seen {
  uint64_t thinks = 0;
  bool car_ride = false;
  bool manned_aircraft = false;
  uint64_t quota = 0;                 // the pilot quota of the last think
  std::vector<uint64_t> piloted;      // the aircraft of its pilot assignments
};

// The checks of one side's Team right after its think.
void check_think(const Team& team, Seen& seen) {
  const bots::ThinkInput& input = team.think_input;
  ++seen.thinks;
  for (const bots::Mate& mate : input.mates) {
    size_t in = 0;
    for (const bots::Squad& squad : team.squads)
      in += (squad.leader == mate.player) + std::count(squad.members.begin(), squad.members.end(), mate.player);
    EXPECT_EQ(in, 1u) << "player " << mate.player << " at think " << seen.thinks;
    const auto order = team.orders.find(mate.player);
    if (order != team.orders.end()) {
      const bots::Role& role = order->second.role;
      if (role.tag == bots::RoleTag::Drive || role.tag == bots::RoleTag::Passenger) {
        EXPECT_NE(vehicle_in(input, role.id), nullptr) << "player " << mate.player << " vehicle " << role.id;
      }
    }
    if (mate.in_vehicle == 1)
      if (const bots::VehicleRecord* v = vehicle_in(input, mate.vehicle); v && air(v->kind))
        seen.manned_aircraft = true;
  }
  // Pilots are assigned only while fewer stand than the quota in force (the last think's for a spawn choice since,
  // this think's for the air wing); a standing assignment that still holds stays when the quota drops, as it does
  // when members die.
  bool assigned = false;
  for (const auto& [aircraft, claim] : team.pilots)
    assigned |= std::find(seen.piloted.begin(), seen.piloted.end(), aircraft) == seen.piloted.end();
  if (assigned) {
    EXPECT_LE(team.pilots.size(), std::max(seen.quota, team.pilot_quota)) << "at think " << seen.thinks;
  } else {
    EXPECT_LE(team.pilots.size(), seen.piloted.size()) << "at think " << seen.thinks;
  }
  seen.quota = team.pilot_quota;
  seen.piloted.clear();
  for (const auto& [aircraft, claim] : team.pilots) seen.piloted.push_back(aircraft);
  for (const bots::Squad& squad : team.squads) {
    if (squad::present(input.mates, squad.leader)) {
      EXPECT_EQ(squad.goal.tag, bots::GoalTag::Flag) << "leader " << squad.leader;
    }
    for (const squad::Ride& ride : squad.rides)
      if (const bots::VehicleRecord* v = vehicle_in(input, ride.vehicle); v && car(*v)) seen.car_ride = true;
  }
}

using sim_digest::digest;

// Three minutes of the game, each side checked after each of its thinks.
std::string play(std::map<Side, Seen>& seen) {
  auto s = team_game();
  const bool failed_before = ::testing::Test::HasFailure();
  std::map<Side, double> next = {{Side::One, 0}, {Side::Two, 0}};  // a new Team's
  std::map<Side, bool> thought;
  for (uint64_t t = 0; t < TICKS; ++t) {
    sim::tick(*s);
    for (Side side : {Side::One, Side::Two}) {
      bots::SharedTeam::Lock lock(shared_team(*s, side));
      const Team& team = lock.team();
      if (team.next_think == next[side]) continue;
      // A think ran at this tick: the first tick at or after the time the last think set, never earlier.
      const double thought_at = team.next_think - team.params.split_period_s;
      if (thought[side]) {
        EXPECT_GE(thought_at, next[side]) << "side " << static_cast<int>(side);
        EXPECT_LT(thought_at, next[side] + 1.5 / 30) << "side " << static_cast<int>(side);
      }
      next[side] = team.next_think;
      thought[side] = true;
      check_think(team, seen[side]);
      if (!failed_before && ::testing::Test::HasFailure()) return digest(*s);
    }
  }
  return digest(*s);
}

TEST(ThinkGame, SixteenTeamBotsGoAsSquadsRideAndFlyForThreeMinutes) {
  std::map<Side, Seen> seen;
  const std::string first = play(seen);
  ASSERT_FALSE(HasFailure());
  for (Side side : {Side::One, Side::Two}) {
    // A think every 4 s for 180 s.
    EXPECT_GE(seen[side].thinks, 40u);
  }
  EXPECT_TRUE(seen[Side::One].car_ride || seen[Side::Two].car_ride);
  EXPECT_TRUE(seen[Side::One].manned_aircraft || seen[Side::Two].manned_aircraft);
  std::map<Side, Seen> again;
  EXPECT_EQ(play(again), first);
}

TEST(ThinkGame, EachSideHasACarNearASpawnAndAPlaneOnLandWithin300Metres) {
  auto s = team_game();
  for (uint64_t t = 0; t < 30 * 5; ++t) sim::tick(*s);
  for (Side side : {Side::One, Side::Two}) {
    bots::SharedTeam::Lock lock(shared_team(*s, side));
    const bots::ThinkInput& input = lock.team().think_input;
    bool near_car = false;
    bool plane = false;
    ASSERT_TRUE(s->conquest);
    for (const auto& [id, group] : s->conquest->spawn_groups) {
      if (group.team != side) continue;
      for (const sim::SpawnPoint& point : group.spawn_points)
        for (const bots::VehicleRecord& v : input.vehicles) {
          const float d = split::ground_distance(v.position, point.position);
          near_car = near_car || (car(v) && d < 50);
          plane = plane || (v.kind == VehicleKind::Plane && v.on_water == 0 && d < 300);
        }
    }
    std::ostringstream listed;
    for (const bots::VehicleRecord& v : input.vehicles)
      listed << " (" << v.row << " " << static_cast<int>(v.kind) << " " << v.position.x << " " << v.position.z << ")";
    for (const auto& [id, group] : s->conquest->spawn_groups)
      for (const sim::SpawnPoint& point : group.spawn_points)
        listed << " sp" << id << "/" << static_cast<int>(group.team) << " " << point.position.x << " " << point.position.z;
    EXPECT_TRUE(near_car) << "side " << static_cast<int>(side) << listed.str();
    EXPECT_TRUE(plane) << "side " << static_cast<int>(side);
  }
}

}  // namespace
