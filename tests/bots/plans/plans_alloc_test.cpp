// Team think runs the plans every few seconds and must allocate nothing after its first think: with the lists it
// keeps, a second split's selections and orders, the transport choice of every branch, the trip watch, the flag
// goals, the member tick's selections and the position search allocate nothing. This program counts the
// allocations.
#include <gtest/gtest.h>

#include <cmath>

#include <random>
#include <set>
#include <tuple>
#include <vector>

#include "bots/api/probes.h"
#include "bots/plans/cover_search.h"
#include "bots/plans/flags.h"
#include "bots/plans/split_lists.h"
#include "bots/plans/team_lists.h"
#include "bots/plans/transport.h"
#include "bots/plans/view_lists.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "sim/sim.h"
#include "support/bot_demo.h"
#include "search_oracle.h"
#include "support/counting_new.h"

namespace {

using bots::FlagInfo;
using bots::Vec3;
using bots::VehicleKind;
using bots::VehicleRecord;

// Flat open ground at 10 m over water at 0, joined everywhere but across water.
class FlatWorld final : public bots::WorldView {
 public:
  // Ground within 100 m joins on foot (the vehicles by the start), farther ground not (the goal).
  bots::Connected nav_connected(Vec3 a, Vec3 b, float) const override {
    return std::hypot(a.x - b.x, a.z - b.z) < 100 ? bots::Connected::Yes : bots::Connected::No;
  }
  bool crosses_water(Vec3, Vec3) const override { return water; }
  float ground(float, float) const override { return 10; }
  float water_level() const override { return 0; }
  bool open_above(float, float, float) const override { return true; }
  std::optional<float> route_cost(Vec3, Vec3, float) const override { return 700.0f; }
  // These answers are given inside the counted calls, so they must not allocate themselves;
  // clear() only empties the caller's list and keeps its capacity.
  void route(Vec3, Vec3, float, float, std::vector<Vec3>& way) const override { way.clear(); }
  bool water = true;
};

TEST(PlansAllocations, ASecondSplitWithTheKeptListsAllocatesNothing) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> at(0, 2000);
  std::vector<FlagInfo> flags;
  // Owners cycle through 0, 1 and 2, so side 1 holds flags 1, 4, 7, 10 and 13 and the own, open
  // and enemy selections all have something to work on.
  for (int f = 0; f < 16; ++f)
    flags.push_back({.position = {at(rng), 0, at(rng)}, .owner = f % 3, .in_play = 1, .reachable = 1});
  std::vector<split::SplitUnit> units(64);
  // Units get one to five positions in turn: unit 0 has one, unit 4 has five, unit 5 one again.
  // None is empty.
  for (size_t u = 0; u < units.size(); ++u)
    for (size_t p = 0; p <= u % 5; ++p) units[u].positions.push_back({at(rng), 0, at(rng)});
  const std::vector<split::Assignment> none(units.size());
  std::vector<uint64_t> in_play, own, open, enemy, free, near;
  std::vector<Vec3> points;
  // The lists are captured by reference and live outside the lambda, so the capacity grown in one
  // run is still there in the next. Declaring one of them inside would make each run allocate
  // again.
  const auto split_once = [&] {
    split::in_play_flags(flags, in_play);
    split::own_flags(in_play, flags, 1, own);
    split::open_flags(in_play, flags, 1, open);
    split::enemy_flags(flags, 1, enemy);
    for (uint64_t f : own) {
      split::free_units(none, units, near);
      split::near_units(near, units, flags[f].position, 150);
      split::urgent_order(near, units, flags[f].position);
      // The first selection has worked on near in place, so it is filled with the free units again
      // before the wider 400 m selection.
      split::free_units(none, units, near);
      split::near_units_first(near, units, flags[f].position, 400);
      split::defend_order(near, units, f, flags);
    }
    // The own flags are ordered only after the loop, which iterates over that same list.
    split::own_flag_order(own, flags, enemy);
    split::flag_points(own, flags, points);
    split::target_order(open, flags, points);
    split::free_units(none, units, free);
    split::unit_points(free, units, points);
    split::share_order(free, units, flags, open);
  };
  // The uncounted run lets the lists grow to the size they need. The counted run gets the same
  // input and so needs no more room.
  split_once();
  EXPECT_EQ(counting_new::allocations_of(split_once), 0u);
}

TEST(PlansAllocations, TransportChoicesTripWatchesAndFlagGoalsAllocateNothing) {
  std::vector<VehicleRecord> vehicles;
  const std::tuple<uint64_t, VehicleKind, uint64_t> kinds[] = {
      {1, VehicleKind::Ship, 2}, {2, VehicleKind::Helicopter, 3}, {3, VehicleKind::Plane, 2}, {4, VehicleKind::Car, 4}};
  for (const auto& [row, kind, seats] : kinds) {
    VehicleRecord v{.open_seats = {0, 1, 2, 3}, .row = row, .seat_count = seats, .position = {10.0f * row, 10, 0},
                    .health = 1, .size = 10, .kind = kind};
    // Cuts the four listed seats down to the vehicle's own count, so the ship with two seats keeps
    // 0 and 1 and open_seats agrees with seat_count.
    v.open_seats.resize(seats);
    vehicles.push_back(v);
  }
  // The failure lasts until 50 and the query's time is 10, so it is still in force whenever the
  // work below hands it over.
  const std::vector<trip::Failure> failures = {{.flag = 0, .until = 50, .travel = trip::TravelKind::Boat}};
  const std::vector<Vec3> reports = {{500, 10, 500}};
  FlatWorld world;
  trip::TripQuery q{.goal = {.position = {900, 10, 900}, .radius = 40, .in_play = 1, .reachable = 1},
                    .vehicles = vehicles, .reports = reports, .now = 10, .start = {0, 10, 0}};
  const std::vector<FlagInfo> flags = {{.position = {0, 0, 0}, .owner = 1, .in_play = 1},
                                       {.position = {90, 0, 0}, .owner = 1, .in_play = 1},
                                       {.position = {500, 0, 9}, .owner = 2, .in_play = 1}};
  uint64_t stream = 9;
  size_t legs = 0;
  const auto work = [&] {
    // Each run ends with the failures set and the goal unreachable. Resetting them here makes the
    // counted run take the same branches, in the same order, as the warm-up.
    q.failures = {};
    q.goal.reachable = 1;
    world.water = true;
    legs += trip::choose_legs(q, world).value().legs.size();  // the boat
    q.failures = failures;
    // The trips are returned by value, so the zero count covers their leg lists as well as the
    // search that fills them.
    legs += trip::choose_legs(q, world).value().legs.size();  // the helicopter, with the landing search
    q.goal.reachable = 0;
    legs += trip::choose_legs(q, world).value().legs.size();
    trip::Trip t = trip::choose_legs(q, world).value();
    // The leader never leaves the start while the time goes from 10 to 198 in steps of 4, so one
    // trip is watched 48 times.
    for (double now = 10; now < 200; now += 4)
      trip::plan_trip(t, trip::TripWatch{.now = now, .leader = 3, .leader_pos = {0, 10, 0}});
    // The stream is not rewound between runs, so the counted run draws other numbers than the
    // warm-up; twenty calls give the attack and defend branches a chance to come up.
    for (int i = 0; i < 20; ++i) flags::flag_goals(flags, 1, {}, 0.9f, 0.15f, stream);
  };
  work();
  EXPECT_EQ(counting_new::allocations_of(work), 0u);
  // Shows that the choices produced legs; a zero count from work that did nothing would prove
  // nothing.
  EXPECT_GT(legs, 0u);
}

TEST(PlansAllocations, TheMemberTicksSelectionsIntoKeptListsAllocateNothing) {
  const std::vector<bots::Call> calls = {{.responders = {{5, 1}}, .vehicle = 7, .until = 30}};
  const std::set<uint64_t> retasked = {4};
  const std::vector<uint64_t> ids = {1, 2, 3, 5}, seats = {0, 1, 2};
  std::vector<bots::Candidate> candidates;
  std::vector<std::pair<uint64_t, uint64_t>> pairs;
  std::vector<bots::Mate> mates = {{.in_vehicle = 1, .player = 1, .position = {1, 0, 0}}, {.player = 2}};
  const std::vector<VehicleRecord> vehicles = {{.row = 9, .position = {1, 0, 0}}};
  const auto work = [&] {
    // The candidates are filtered in place, so each run must start from the full list again. After
    // the first run assign fits into the capacity already there.
    candidates.assign({{10, 1}, {50, 2}, {5, 3}, {1, 4}});
    bots::keep_free_candidates(candidates, retasked, calls, [](uint64_t) { return std::optional<uint64_t>(1); });
    bots::pair_free(ids, seats, calls, pairs);
    bots::mark_known(mates, vehicles);
  };
  work();
  EXPECT_EQ(counting_new::allocations_of(work), 0u);
}

TEST(PlansAllocations, TheSelectionsOverTheBotsViewsIntoKeptListsAllocateNothing) {
  sim::Sim game = sim::Sim::create(bot_demo::level(), 1.0 / 30);
  game.round_running = true;
  sim::start_round(game);
  const sim::PlayerRow one = players::join(game, sim::Side::One), two = players::join(game, sim::Side::Two);
  // Ticks until both players have a soldier, for at most 300 ticks, which is 10 s at 30 ticks a
  // second.
  for (int i = 0; i < 300 && !(game.players[one].soldier && game.players[two].soldier); ++i) sim::tick(game);
  // The lines below dereference the first player's soldier, so the test must stop here if either
  // one is still absent.
  ASSERT_TRUE(game.players[one].soldier && game.players[two].soldier);
  const Vec3 at = game.control_objects[*game.players[one].soldier].mover.body.position;
  const sim::BotView view{.player = one, .team = sim::Side::One, .soldier = game.players[one].soldier,
                          .position = at, .eye = at + Vec3{0, 0.6f, 0}, .sim = &game, .time = game.time};
  std::vector<bot_api::SoldierView> objects;
  std::vector<bot_api::FlagView> flag_list;
  std::vector<VehicleRecord> records;
  std::vector<Vec3> points;
  std::vector<uint64_t> ids;
  std::vector<bots::Candidate> candidates;
  std::vector<const sim::PlayerView*> own;
  const std::map<uint64_t, uint64_t> kits = {{0, 3}, {1, 3}};
  const std::map<uint64_t, uint8_t> roles = {{3, bots::MEDIC_ROLE}};
  const std::set<uint64_t> retasked;
  const std::vector<uint64_t> seats = {0, 4, 0, 9};
  const auto work = [&] {
    // Bound by reference because a copy of the player list would itself allocate and be counted.
    const std::vector<sim::PlayerView>& players = bot_api::player_views(view);
    bot_api::soldier_views(view, 0, game.control_objects.size(), objects);
    bot_api::flag_views(view, flag_list);
    bots::collect_views(view, objects, records);
    bots::contested_own_flags(view, flag_list, points);
    bots::visible_enemies(view, players, points);
    bots::occupants(seats, ids);
    // Reads points as the enemies, and players as the list to choose from, so it has to come after
    // visible_enemies has written the points.
    bots::answer_candidates({.players = players, .kits = kits, .kit_roles = roles, .retasked = retasked,
                             .mate = at, .enemies = points, .self = std::pair<uint64_t, Vec3>{one.value, at}},
                            candidates);
    bots::own_side_views(view, players, own);
  };
  work();
  // Checks that the views reached the level's vehicles, so that the zero below is not the result
  // of empty lists.
  EXPECT_FALSE(records.empty());
  EXPECT_EQ(counting_new::allocations_of(work), 0u);
}

TEST(PlansAllocations, APositionSearchWithItsKeptScratchAllocatesNothing) {
  // On the demo level's own sight and segment tests and terrain (the segment test once made a list each call),
  // with table cover and graph points in the lists, and without a graph.
  const sim::Level& level = bot_demo::level();
  const tactics::LevelSearch world(level);
  // Puts a position 1 m above the terrain at x and z; where the level gives no ground height, 0
  // stands in for it.
  const auto at = [&](float x, float z) { return Vec3{x, bot_api::ground_height(level, x, z).value_or(0) + 1, z}; };
  search_oracle::TableGraph graph;
  for (int i = 0; i < 40; ++i) graph.nodes.push_back({830.0f + i * 0.5f, 20, 590});
  // With all eight bits of low set, the cover sector test cannot drop this point whichever way the
  // threat lies.
  graph.covers = {cover::CoverPoint{.pos = {840, 20, 603}, .low = 0xff}};
  const cover::CoverPoints points;
  const std::vector<Vec3> claims = {at(842, 590)}, mates = {at(838, 588)};
  const tactics::TpsRequest request{.claims = claims, .mates = mates, .has_goal = true, .goal = at(900, 560),
                                    .threat = at(840, 640), .use_cover = true, .straight_way = true};
  // The request carries what these three need: a goal for the directness filter of FIRING_ADVANCE
  // and a mate for COVER_MATE, which without mates fails every candidate before any ray.
  const std::vector<tactics::TpsQuery> queries = {tactics::FIRING_ADVANCE, tactics::CORNER, tactics::COVER_MATE};
  tactics::SearchScratch scratch;
  uint32_t rays = 0;
  const auto search = [&] {
    const body::PathGraph* with = &graph;
    // The cast gives both list elements the same pointer type, without which the loop's
    // initializer list could not be deduced. Both searches share one scratch, so the warm-up
    // leaves it large enough for either.
    for (const body::PathGraph* g : {with, static_cast<const body::PathGraph*>(nullptr)}) {
      const auto choice = tactics::cover_positions(world, tactics::Seeker{.position = at(840, 591)}, g, &points,
                                                   queries, request, scratch);
      rays += choice ? choice->rays : 1;
    }
  };
  search();
  EXPECT_EQ(counting_new::allocations_of(search), 0u);
  EXPECT_GT(rays, 0u);
}

}  // namespace
