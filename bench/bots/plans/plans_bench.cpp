// The team plans' cost: the orders and selections of one split of 64 units over 16 flags (the lists kept from run
// to run, as team think keeps them), and the transport choice on the demo level toward its island flag, walking,
// sailing, flying by helicopter with the landing search, and by plane. The level's view answers from the terrain,
// the water and the sight test; it has no navigation graph, so connection cannot be told and no route is costed.
// Last, the position search of a bot south of the demo cottage against a threat north of it, over the body
// world's graph with the level's cover points, over the graph alone, and with ring points only.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "bots/api/probes.h"
#include "bots/body/world.h"
#include "bots/plans/cover_search.h"
#include "nav/cover/cover.h"
#include "bots/plans/split_lists.h"
#include "bots/plans/transport.h"
#include "gamemaker/demo_level.h"
#include "gamemaker/level_house.h"
#include "gamemaker/level_transports.h"
#include "support/level_world_view.h"
#include "sim/segment_queries.h"

namespace {

using testing_support::ShoreView;

using bots::FlagInfo;
using bots::Vec3;
using bots::VehicleKind;
using bots::VehicleRecord;


void BM_SplitOrders(benchmark::State& state) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> at(0, 2048);
  std::vector<FlagInfo> flags;
  for (int f = 0; f < 16; ++f)
    flags.push_back({.position = {at(rng), 20, at(rng)}, .owner = f % 3, .radius = 15, .in_play = 1,
                     .reachable = static_cast<uint8_t>(f % 5 != 0)});
  std::vector<split::SplitUnit> units(64);
  for (size_t u = 0; u < units.size(); ++u) {
    for (size_t p = 0; p < 1 + u % 4; ++p) units[u].positions.push_back({at(rng), 20, at(rng)});
    if (u % 3 == 0) units[u].prev_flag = u % 16;
  }
  const std::vector<split::Assignment> none(units.size());
  std::vector<uint64_t> in_play, own, open, enemy, free, near;
  std::vector<Vec3> points;
  for (auto _ : state) {
    split::in_play_flags(flags, in_play);
    split::own_flags(in_play, flags, 1, own);
    split::open_flags(in_play, flags, 1, open);
    split::enemy_flags(flags, 1, enemy);
    for (uint64_t f : own) {
      split::free_units(none, units, near);
      split::near_units(near, units, flags[f].position, 150);
      split::urgent_order(near, units, flags[f].position);
      split::free_units(none, units, near);
      split::near_units_first(near, units, flags[f].position, 400);
      split::defend_order(near, units, f, flags);
    }
    split::own_flag_order(own, flags, open);
    split::flag_points(own, flags, points);
    split::target_order(open, flags, points);
    split::free_units(none, units, free);
    open.resize(std::min<size_t>(open.size(), 3));
    split::share_order(free, units, flags, open);
    benchmark::DoNotOptimize(free.data());
  }
  state.SetItemsProcessed(state.iterations());  // splits per second; the time column is one split's
}
BENCHMARK(BM_SplitOrders);

VehicleRecord transport(uint64_t row, VehicleKind kind, Vec3 at, uint64_t seats, float size) {
  VehicleRecord v{.row = row, .seat_count = seats, .position = at, .health = 1, .size = size, .kind = kind};
  for (uint64_t s = 0; s < seats; ++s) v.open_seats.push_back(s);
  v.seats = seats;
  return v;
}

// The transport choice from base 1's side of the basin to the island flag: arg 0 walks, 1 sails after a failed
// walk, 2 flies by helicopter after a failed walk and sail (searching a landing spot), 3 takes the plane to the
// flag as if its sphere could not be reached from the ground.
void BM_ChooseLegs(benchmark::State& state) {
  const sim::Level& level = gamemaker::demo_level_or_stop();
  const auto ground = [&](double x, double z) {
    return bot_api::ground_height(level, static_cast<float>(x), static_cast<float>(z)).value_or(20);
  };
  using namespace gamemaker;
  const std::vector<VehicleRecord> vehicles = {
      transport(11, VehicleKind::Ship,
                {DEMO_SHORE_BOAT_X_M, static_cast<float>(level.world.water_level), DEMO_SHORE_BOAT_Z_M}, 2, 12.4f),
      transport(12, VehicleKind::Helicopter,
                {DEMO_HELICOPTER_X_M, ground(DEMO_HELICOPTER_X_M, DEMO_HELICOPTER_Z_M), DEMO_HELICOPTER_Z_M}, 3, 3),
      transport(13, VehicleKind::Plane,
                {DEMO_DIVE_BOMBER_X_M, ground(DEMO_DIVE_BOMBER_X_M, DEMO_DIVE_BOMBER_Z_M), DEMO_DIVE_BOMBER_Z_M}, 2,
                6)};
  const int branch = static_cast<int>(state.range(0));
  const FlagInfo island{.position = {DEMO_ISLAND_FLAG_X_M, ground(DEMO_ISLAND_FLAG_X_M, DEMO_ISLAND_FLAG_Z_M),
                                     DEMO_ISLAND_FLAG_Z_M},
                        .radius = branch == 3 ? 40.0f : static_cast<float>(DEMO_ISLAND_FLAG_RADIUS_M),
                        .in_play = 1,
                        .reachable = static_cast<uint8_t>(branch == 3 ? 0 : 1)};
  // The ground beside each vehicle is joined on foot to the leader's: a vehicle it is not is never offered.
  const ShoreView world(level, island.position, bots::Connected::Yes);
  std::vector<trip::Failure> failures;
  if (branch >= 1) failures.push_back({.flag = 3, .until = 1e9, .travel = trip::TravelKind::Ground});
  if (branch >= 2) failures.push_back({.flag = 3, .until = 1e9, .travel = trip::TravelKind::Boat});
  if (branch == 3) failures.clear();
  const std::vector<Vec3> reports = {{1300, 20, 700}};
  const std::vector<uint64_t> taken = branch == 3 ? std::vector<uint64_t>{12} : std::vector<uint64_t>{};
  const trip::TripQuery query{.goal = island, .vehicles = vehicles, .taken = taken, .failures = failures,
                              .reports = reports, .now = 100, .flag = 3,
                              .start = {branch == 1 ? 1060.0f : 280.0f, 20, branch == 1 ? 480.0f : 240.0f}};
  // Each case must take its branch, or it measures another.
  const trip::TravelKind first[] = {trip::TravelKind::Ground, trip::TravelKind::Boat, trip::TravelKind::Air,
                                    trip::TravelKind::Air};
  const auto probe = trip::choose_legs(query, world);
  if (!probe || probe->legs[0].travel != first[branch]) {
    state.SkipWithError("the transport choice took another branch");
    return;
  }
  uint64_t legs = 0;
  for (auto _ : state) {
    const auto trip = trip::choose_legs(query, world);
    legs += trip ? trip->legs.size() : 0;
    benchmark::DoNotOptimize(legs);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ChooseLegs)->Arg(0)->Arg(1)->Arg(2)->Arg(3);

// Arg 0: cover points and graph points and the ring; 1: graph points and the ring; 2: the ring alone.
void BM_CoverPositions(benchmark::State& state) {
  const sim::Level& level = gamemaker::demo_level_or_stop();
  static const std::shared_ptr<body::BodyWorld> world = body::new_world(level);
  const body::PathGraph* graph = state.range(0) == 2 ? nullptr : query::world_query(world->graph, level);
  const auto at = [&](double x, double z) {
    const auto h = bot_api::ground_height(level, static_cast<float>(x), static_cast<float>(z));
    return Vec3{static_cast<float>(x), h.value_or(20) + 1, static_cast<float>(z)};
  };
  const double x = gamemaker::DEMO_COTTAGE.x_m, z = gamemaker::DEMO_COTTAGE.z_m;
  const tactics::LevelSearch probes(level);
  const tactics::Seeker bot{.position = at(x, z - 9)};
  const tactics::TpsRequest request{.threat = at(x, z + 40), .use_cover = state.range(0) == 0};
  const std::vector<tactics::TpsQuery> queries = {tactics::FIRING, tactics::CORNER};
  const std::shared_ptr<const cover::CoverPoints> cover = cover::world_cover(level);
  tactics::SearchScratch scratch;
  uint64_t rays = 0;
  for (auto _ : state) {
    const auto choice = tactics::cover_positions(probes, bot, graph, cover.get(), queries, request, scratch);
    rays += choice ? choice->rays : 0;
    benchmark::DoNotOptimize(choice);
  }
  state.counters["rays"] = benchmark::Counter(static_cast<double>(rays), benchmark::Counter::kAvgIterations);
  state.SetItemsProcessed(state.iterations());  // searches per second
}
BENCHMARK(BM_CoverPositions)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
