// Team think and the squad step run their selections at every think and must allocate nothing once their kept
// lists are warm: the squad's ride keep test and people on foot, the wing's candidates and trace list, the heat
// points, reports, copies and leg heads, the regroup selections, and the pruning of every timed map. This program
// counts the allocations.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "bots/plans/parked.h"
#include "bots/plans/squad_plans.h"
#include "bots/plans/think_lists.h"
#include "bots/plans/timed_maps.h"
#include "bots/plans/wing.h"
#include "support/counting_new.h"

namespace {

using bots::Mate;
using bots::Vec3;
using bots::VehicleKind;
using bots::VehicleRecord;

// Gives the same answer everywhere: points are connected and open above, the ground at 10 lies
// over the water at 0, and no route has a cost. route() only clears the list it is given, so this
// world adds no allocation of its own to the count.
class FlatWorld final : public bots::WorldView {
 public:
  bots::Connected nav_connected(Vec3, Vec3, float) const override { return bots::Connected::Yes; }
  bool crosses_water(Vec3, Vec3) const override { return false; }
  float ground(float, float) const override { return 10; }
  float water_level() const override { return 0; }
  bool open_above(float, float, float) const override { return true; }
  std::optional<float> route_cost(Vec3, Vec3, float) const override { return std::nullopt; }
  void route(Vec3, Vec3, float, float, std::vector<Vec3>& way) const override { way.clear(); }
};

// The leader is kept apart from the members, so a selection over the whole squad has to be given
// both.
struct TestSquad {
  uint64_t leader = 0;
  std::vector<uint64_t> members;
  bots::Goal goal;
};

TEST(SelectionAllocations, AWarmThinkOfTheSelectionsAllocatesNothing) {
  std::vector<Mate> mates;
  // The vehicle number is set for people on foot too: player 5 rides in 101, while player 6
  // carries 102 with in_vehicle 0. Only 5, 10, 15 and 20 ride.
  for (uint64_t p = 1; p <= 24; ++p)
    mates.push_back({.in_vehicle = p % 5 == 0 ? 1u : 0u, .vehicle = 100 + p % 4, .player = p,
                     .position = {float(p) * 20, 10, float(p % 7) * 30}});
  std::vector<VehicleRecord> vehicles;
  // Rows run against the list order, from 107 at index 0 down to 100 at index 7, so an index
  // cannot pass for a row. Odd indices are planes, which puts the planes on the even rows.
  for (uint64_t v = 0; v < 8; ++v)
    vehicles.push_back({.open_seats = {0, 1, 2}, .row = 107 - v, .seats = 3, .seat_count = 3,
                        .position = {float(v) * 50, 10, 0}, .health = 0.9f,
                        .kind = v % 2 ? VehicleKind::Plane : VehicleKind::Car});
  std::vector<TestSquad> squads;
  // Six squads of four cover players 1 to 24 once each. The goals repeat after three, so flag 0
  // belongs to squads 0 and 3.
  for (uint64_t s = 0; s < 6; ++s)
    squads.push_back({.leader = 1 + s * 4, .members = {2 + s * 4, 3 + s * 4, 4 + s * 4},
                      .goal = bots::flag_goal(s % 3)});
  const std::vector<bots::FlagInfo> flags = {{.position = {0, 0, 0}, .owner = 1}, {.position = {400, 0, 0}},
                                             {.position = {300, 0, 200}, .owner = 2}};
  std::vector<bots::Contact> reports;
  for (int r = 0; r < 12; ++r) reports.push_back({.time = 90.0 + r, .position = {float(r) * 9, 0, 10}});
  think::Cells fixed_cells;
  // c / 2 rounds toward zero, so c = -1, 0 and 1 share the second part 0; the keys still differ by
  // c, which leaves twelve cells.
  for (int32_t c = -6; c < 6; ++c) fixed_cells[{c, c / 2}] = {0.1f * float(c + 7), 0.05f};
  std::map<uint64_t, Vec3> points = {{1, {10, 0, 10}}, {5, {20, 0, 20}}, {9, {30, 0, 30}}};
  const std::map<uint64_t, double> marks = {{1, 10}, {2, 350}, {3, 390}};
  const std::map<uint64_t, uint64_t> goal_of = {{1, 0}, {2, 1}, {3, 0}, {4, 2}};
  std::map<uint64_t, Vec3> position_of;
  for (const Mate& m : mates) position_of[m.player] = m.position;
  const std::map<uint64_t, uint64_t> kits = {{1, 0}, {2, 1}, {3, 2}};
  const std::set<uint64_t> held = {104}, in_trips = {105};
  trip::Trip trip = trip::new_trip(1, {400, 0, 0}, 0);
  const FlatWorld world;

  // These lists live outside think_once so that the capacity gained in the first run is still
  // there in the second. Several calls share ids, ids2, picked and at, and each such list must
  // have grown to its largest use.
  std::vector<squad::Ride> rides;
  std::vector<uint64_t> ids, ids2;
  std::vector<const VehicleRecord*> picked;
  std::vector<think::FootNear> near;
  std::vector<think::HeatPoint> heat;
  std::vector<Vec3> at;
  std::vector<std::pair<uint64_t, Vec3>> paired;
  std::vector<std::pair<uint64_t, double>> recent;
  std::vector<think::HolderAt> holders;
  std::vector<VehicleRecord> copies;
  std::vector<trip::LegKind> legs;
  std::vector<squad::Avoid> avoid;
  think::Cells cells;
  think::TimeLists lists;
  team::Claims claims, pilots;
  parked::Rallies rallies;

  // What one think starts from: maps that fill at other times of the game, rebuilt outside the count.
  const auto refill = [&] {
    // The rides end at 95, before the 100 that think_once passes to keep_plans, and the second is
    // moved to vehicle 104, which is in held.
    rides.assign(4, squad::Ride{.riders = {{2, 1}, {3, 2}}, .vehicle = 107, .driver = 1, .until = 95});
    rides[1].vehicle = 104;
    cells = fixed_cells;
    lists = {{1, {10, 250, 390}}, {2, {1, 2}}, {3, {}}};
    claims = {{1, {7, 10}}, {2, {7, 98}}, {3, {7, 1}}};
    pilots = {{107, {1, 200}}, {101, {2, 50}}, {103, {99, 200}}};
    // Key 7 lies past the three flags, whose indices end at 2.
    rallies = {{0, {}}, {1, {.released = 10}}, {2, {}}, {7, {}}};
    avoid = {{1, 10}, {2, 20}, {1, 30}};
  };
  const auto think_once = [&] {
    squad::keep_plans(rides, mates, vehicles, 100, squad::leg_vehicle(trip), held);
    squad::on_foot_ids(squads[1].members, mates, ids);
    squad::on_foot_with_leader(squads[1].leader, squads[1].members, mates, ids);
    squad::vehicle_candidates(std::span<const VehicleRecord>(vehicles),
                              [](const VehicleRecord& v) { return v.kind == VehicleKind::Car; }, picked);
    // Works on pilots in place, ahead of wing_candidates, which reads the same map.
    think::prune_aircraft_claims(pilots, mates, vehicles, 100, kits);
    think::wing_candidates(vehicles, world, in_trips, held, pilots, picked);
    think::foot_near_aircraft(mates, vehicles[1], [](uint64_t) { return std::optional<bots::Role>{}; }, near);
    think::prune_time_lists(lists, 400);
    think::decay_cells(cells, 0.7f);
    think::heat_points(cells, {0, 0, 0}, mates, world, heat);
    think::recent_report_points(reports, 100, 10, at);
    think::forget_given_up(avoid, 1);
    think::copy_vehicles(vehicles, copies);
    think::leg_heads(trip, legs);
    team::prune_claims(claims, 1, 100, team::BOMB_CLAIM_S);
    team::prune_claims(claims, 1, 100, team::SHORT_CLAIM_S);
    const std::span<const TestSquad> all(squads);
    parked::prune_rallies(rallies, flags, 1, 100, 60);
    // The order matters from here: ids feeds the next three calls, and the ids2 left by
    // rallying_squads is what members_with_points reads. The calls after that overwrite ids2.
    parked::squads_for_flag(all, 0, squads.size(), 0, ids);
    parked::approaching_leaders(all, ids, mates, flags[0].position, 125, 30, 350, at);
    parked::present_members(all, ids, mates, ids2);
    parked::rallying_squads(all, ids, points, mates, ids2);
    parked::members_with_points(all, ids2, points, mates, paired);
    parked::mates_of(squads[0].leader, squads[0].members, 3, ids2);
    parked::present_ids(squads[0].leader, squads[0].members, mates, ids2);
    parked::own_flag_points(flags, 1, at);
    parked::reports_near(reports, 100, {50, 0, 0}, at);
    parked::recent_marks(marks, 400, recent);
    think::holders(goal_of, 0, ids);
    think::holders_at(position_of, goal_of, 0, holders);
  };
  refill();
  think_once();
  // A selection that found nothing would pass the count without needing any storage, so three of
  // the results must hold something after the warming run.
  EXPECT_FALSE(heat.empty());
  EXPECT_FALSE(paired.empty());
  EXPECT_FALSE(holders.empty());
  // think_once prunes its maps in place. Without this second filling, the counted run would start
  // from already pruned maps and do less work than the first.
  refill();
  EXPECT_EQ(counting_new::allocations_of(think_once), 0u);
}

}  // namespace
