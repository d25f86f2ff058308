// The shared world's own lists and choices, on the world a game with bots gets: route fields flooded once per
// cell and radius key and at most 64 kept, the escape hints' limits, the sides' mine lists of the running round,
// the walk slot's side tolls, the swim search's fallbacks to the drive slot, no way without graphs, and the graph
// cells forced by the warm-up and four more threads at once, each built once.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "bots/attach/stand_in.h"
#include "bots/body/world.h"
#include "game/round_end.h"
#include "gamemaker/level_world.h"
#include "game_fixture.h"
#include "server/game.h"

namespace {

using base::Side;
using body::GroundPoint;
using body::WayResult;

constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// The view carries a pointer to a sim, so the game must live as long as the view is used. Holding
// the game by unique_ptr keeps the sim at one address when a Game is returned or moved.
struct Game {
  std::unique_ptr<server::ServerGame> game;
  std::shared_ptr<body::BodyWorld> world;
  sim::BotView view;  // a bot's view as the bot phase last built it
};

// Runs an eight-bot game for at most 600 ticks, 20 s at 30 ticks a second, and stops at the first
// bot of the side that is on foot. If none appears the test is marked failed, but the caller still
// gets the game with a default view; ADD_FAILURE is used because gtest's fatal assertions need a
// function returning void.
Game game_with_a_view(Side side) {
  Game g{.game = server::testing::demo_game(8)};
  g.game->sim.start_countdown = 0;
  g.game->sim.round_running = true;
  g.world = bots::shared_world(*g.game->sim.factories.at(Side::One));
  for (int t = 0; t < 600; ++t) {
    server::advance(*g.game);
    for (const auto& [row, slot] : g.game->sim.bot_slots) {
      if (slot.view.team == side && slot.view.soldier && !slot.view.seat && slot.view.sim) {
        g.view = slot.view;
        return g;
      }
    }
  }
  ADD_FAILURE() << "no bot of the side came into play";
  return g;
}

// Whether a search ran in the slot's grid part.
bool grid_searched(const body::WayWorkspace& slot) {
  return slot.grid.first.generation > 0 || slot.grid.second.generation > 0;
}

TEST(BodyWorldKeys, CellsAndRadiiAsTheCacheKeysThem) {
  // Cells are 2 m wide and round down, not towards zero: -0.1 belongs to cell -1, while truncation
  // would put it in cell 0 beside 1.99. NaN goes to 0 and values out of range stop at the integer
  // limits, since casting such a float straight to an integer is undefined in C++.
  const struct {
    float v;
    int32_t cell;
  } cells[] = {{0.0f, 0}, {1.99f, 0}, {2.0f, 1}, {-0.1f, -1}, {-2.0f, -1}, {-2.01f, -2}, {NaN, 0},
               {INF, std::numeric_limits<int32_t>::max()}, {-INF, std::numeric_limits<int32_t>::min()},
               {1e30f, std::numeric_limits<int32_t>::max()}};
  for (const auto& c : cells) EXPECT_EQ(body::route_cell(c.v), c.cell) << c.v;
  // Radii round to the nearest metre, so 29.6 and 30.4 share key 30 while 30.5 gets 31. Negative
  // values and NaN become 0, and too large ones stop at the largest key.
  const struct {
    float r;
    uint32_t key;
  } radii[] = {{29.6f, 30}, {30.4f, 30}, {30.5f, 31}, {0.49f, 0}, {-3.0f, 0}, {NaN, 0}, {-INF, 0},
               {INF, std::numeric_limits<uint32_t>::max()}, {1e20f, std::numeric_limits<uint32_t>::max()}};
  for (const auto& c : radii) EXPECT_EQ(body::radius_key(c.r), c.key) << c.r;
}

TEST(BodyWorldLists, RouteFieldsAreFloodedOncePerCellAndRadiusKeyAndAtMost64Kept) {
  Game g = game_with_a_view(Side::One);
  ASSERT_TRUE(g.world);
  body::BodyWorld& w = *g.world;
  // The side's team think has asked for ways of its own while the game ran; the cache starts empty here.
  w.routes.clear();
  // Both points fall in cell 520 on each axis: 1040.2 / 2 is 520.1 and 1040.7 / 2 is 520.35.
  const GroundPoint village{1040.2f, 1040.2f}, near{1040.7f, 1040.7f};  // one 2 m cell
  const GroundPoint from{700, 900};
  const auto cost = body::route_cost(w, g.view, from, village, 29.6f);
  ASSERT_TRUE(cost);
  EXPECT_GT(*cost, 300.0f);
  const auto first = body::route_field(w, g.view, village, 29.6f);
  EXPECT_EQ(body::route_field(w, g.view, near, 30.4f), first) << "same cell, same radius key: one field";
  EXPECT_EQ(w.routes.size(), 1u);
  EXPECT_EQ(body::route_cost(w, g.view, from, near, 30.4f), cost);
  EXPECT_FALSE(body::route(w, g.view, from, village, 29.6f, 1.0f)) << "the mesh graph never descends";
  EXPECT_NE(body::route_field(w, g.view, village, 30.5f), first) << "another radius key";
  // Both radii have key 0, so this adds one field, the third after the village's keys 30 and 31.
  // The loop below then adds 61 more, each 4 m and so two cells from the last.
  EXPECT_EQ(body::route_field(w, g.view, village, -3.0f), body::route_field(w, g.view, village, NaN));
  // Fill the cache to 64 with other cells: all kept; the 65th drops the oldest, the village's.
  for (int i = 0; w.routes.size() < body::MAX_ROUTE_FIELDS; ++i) {
    body::route_field(w, g.view, {900.0f + 4.0f * float(i), 900.0f}, 5.0f);
  }
  EXPECT_EQ(body::route_field(w, g.view, village, 29.6f), first) << "below the limit every field stays";
  const auto second = body::route_field(w, g.view, village, 30.5f);
  // This 65th key pushes out the village's key 30 although it was asked for two lines earlier.
  // Fields therefore leave in the order they were flooded, and a hit doesn't renew them: by last
  // use, the key 0 field would have gone instead.
  body::route_field(w, g.view, {700, 700}, 5.0f);
  EXPECT_EQ(w.routes.size(), body::MAX_ROUTE_FIELDS);
  EXPECT_NE(body::route_field(w, g.view, village, 29.6f), first) << "the oldest went and is flooded anew";
  EXPECT_EQ(w.routes.size(), body::MAX_ROUTE_FIELDS);
  // Flooding key 30 anew put it at the young end and pushed out key 31, the next oldest, so this
  // request gets a new field too.
  EXPECT_NE(body::route_field(w, g.view, village, 30.5f), second) << "it was the oldest after that";
}

TEST(BodyWorldLists, EscapeHintsKeepTheirSpacingAndLimit) {
  const auto s = server::new_game(server::testing::demo_level(), 2);
  const auto world = bots::shared_world(*s.factories.at(Side::One));
  ASSERT_TRUE(world);
  body::BodyWorld& w = *world;
  body::add_escape_hint(w, {100, 100}, {110, 100});
  // Closer than 2 m to a stored hint, the new one is dropped and the old one keeps its own escape
  // point. Exactly 2.0 m, as in the next call, is far enough to be stored.
  body::add_escape_hint(w, {101.9f, 100}, {0, 0});  // 1.9 m from the first
  EXPECT_EQ(w.hints.size(), 1u);
  body::add_escape_hint(w, {100, 98}, {100, 90});  // 2.0 m
  EXPECT_EQ(w.hints.size(), 2u);
  // Two at equal distance from (100, 99): the earlier wins; one exactly at the radius is not returned.
  const auto hint = body::nearest_escape_hint(w, {100, 99}, 5.0f);
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->escape, (GroundPoint{110, 100}));
  // The nearest stuck point, (100, 100), is exactly 3 m away and the radius is exclusive, so 3.0
  // finds nothing and 3.01 finds it. No distance compares as less than NaN, so that radius finds
  // nothing either.
  EXPECT_FALSE(body::nearest_escape_hint(w, {100, 103}, 3.0f));
  EXPECT_TRUE(body::nearest_escape_hint(w, {100, 103}, 3.01f));
  EXPECT_FALSE(body::nearest_escape_hint(w, {100, 99}, NaN));
  // Two hints are stored already, so 62 of these fit, i = 0 to 61. A full list turns new hints
  // away, unlike the route fields, which drop their oldest.
  for (int i = 0; i < 100; ++i) body::add_escape_hint(w, {200.0f + 3.0f * float(i), 0}, {0, 0});
  EXPECT_EQ(w.hints.size(), body::MAX_ESCAPE_HINTS);
  EXPECT_EQ(w.hints.back().stuck, (GroundPoint{200.0f + 3.0f * 61, 0})) << "the 65th is not stored";
}

TEST(BodyWorldLists, MineListsHoldTheRunningRoundsMinesPerSide) {
  Game g = game_with_a_view(Side::One);
  ASSERT_TRUE(g.world);
  body::BodyWorld& w = *g.world;
  // Side numbers 0 and 1 share the first list, and 2 and 7 land in the second. The same holds for
  // reading, and each read replaces what the vector held: appending would give four mines for side
  // 0 below.
  body::add_side_mine(w, g.view, 0, {1, 1});
  body::add_side_mine(w, g.view, 1, {2, 2});
  body::add_side_mine(w, g.view, 2, {3, 3});
  body::add_side_mine(w, g.view, 7, {4, 4});
  std::vector<GroundPoint> mines;
  body::side_mines(w, g.view, 1, mines);
  EXPECT_EQ(mines, (std::vector<GroundPoint>{{1, 1}, {2, 2}}));
  body::side_mines(w, g.view, 0, mines);
  EXPECT_EQ(mines.size(), 2u);
  body::side_mines(w, g.view, 2, mines);
  EXPECT_EQ(mines, (std::vector<GroundPoint>{{3, 3}, {4, 4}}));
  // A new round: the old mines went with the old round's objects.
  for (int t = 0; t < 30; ++t) server::advance(*g.game);
  sim::end_round(g.game->sim);
  sim::restart_round(g.game->sim);
  // The new round needs a start time other than zero to be told from the first. The view used
  // below is still the one taken before the restart.
  ASSERT_GT(g.game->sim.round_started_at, 0.0);
  body::side_mines(w, g.view, 2, mines);
  EXPECT_TRUE(mines.empty());
  body::add_side_mine(w, g.view, 1, {5, 5});
  body::side_mines(w, g.view, 1, mines);
  EXPECT_EQ(mines, (std::vector<GroundPoint>{{5, 5}}));
}

TEST(BodyWorldLists, WalkWaysCarryTheSideTollsOnlyOnceTheScaleIsSet) {
  Game g = game_with_a_view(Side::One);
  ASSERT_TRUE(g.world);
  body::BodyWorld& w = *g.world;
  std::vector<body::WorldPoint> way;
  body::walk_way(w, g.view, {1040, 1040}, {}, {}, false, way);
  EXPECT_FALSE(w.walk.nav.tolls) << "the game never sets the toll scale";
  // A cell keeps the result of the first builder it is given. This only takes effect because the
  // walk above left the scale unset; had it filled the cell, 300 would be ignored.
  w.toll_scale.get([] { return 300.0f; });  // as a team factory configured for tolls would
  g.view.time += g.view.dt;
  body::walk_way(w, g.view, {1040, 1040}, {}, {}, false, way);
  // peek takes no builder and so can't load anything: a result here means that the memory was
  // loaded before this line.
  const memory::MemoryTolls* tolls = w.memory.peek();
  ASSERT_TRUE(tolls);
  ASSERT_TRUE(tolls->sides[0]) << "the demo memory file tolls side 1";
  EXPECT_EQ(w.walk.nav.tolls, tolls->sides[0]);
  // Only the team differs from the last request. Both sides walk through the same slot, so each
  // request has to set the tolls for its own side, or clear them, or one side would walk by the
  // other's.
  sim::BotView other = g.view;
  other.team = Side::Two;
  body::walk_way(w, other, {1040, 1040}, {}, {}, false, way);
  EXPECT_EQ(w.walk.nav.tolls, tolls->sides[1]);
  other.team = Side::None;
  body::walk_way(w, other, {1040, 1040}, {}, {}, false, way);
  EXPECT_FALSE(w.walk.nav.tolls) << "no side, no tolls";
}

TEST(BodyWorldLists, ASwimRequestWithoutGridswimDrivesOnTheTankGrid) {
  Game g = game_with_a_view(Side::One);
  ASSERT_TRUE(g.world);
  body::BodyWorld& w = *g.world;
  const gamemaker::DemoPlacement& tanks = gamemaker::DEMO_SPAWNERS[0].at;
  const body::WorldPoint start{float(tanks.x_m), 21.0f, float(tanks.z_m)};
  std::vector<GroundPoint> way;
  WayResult r = WayResult::Pending;
  // A search may take several ticks and answers Pending until it is done, so the request is
  // repeated with the time moved on by one tick. The limit of 100 turns an endless search into a
  // failed check instead of a hang.
  for (int i = 0; i < 100 && r == WayResult::Pending; ++i) {
    r = body::drive_way_from(w, g.view, true, start, {1040, 1040}, {}, false, way);
    g.view.time += g.view.dt;
  }
  EXPECT_EQ(r, WayResult::Way);
  EXPECT_TRUE(grid_searched(w.drive));
  EXPECT_FALSE(grid_searched(w.swim));
  bool built_now = false;
  // The builder runs only if the cell is still empty, so built_now tells whether anyone filled it
  // before. The probe itself leaves a null graph in the cell and must come last.
  w.swim_grid.get([&] {
    built_now = true;
    return std::unique_ptr<body::PathGraph>();
  });
  EXPECT_TRUE(built_now) << "the swim grid is never built without gridswim";
}

// Each cell as a level without that data leaves it: none.
void leave_empty(const body::GraphCell& cell) { cell.get([] { return std::unique_ptr<body::PathGraph>(); }); }

TEST(BodyWorldLists, WithoutAGraphEverySearchHasNoWayAndWithoutATankGridVehiclesUseTheMesh) {
  const sim::Sim s = server::new_game(server::testing::demo_level(), 0);
  const sim::BotView view{.position = {230, 21, 200}, .sim = &s, .time = 10.0, .dt = 1.0f / 30};
  const GroundPoint start{230, 200}, goal{300, 260};
  std::vector<body::WorldPoint> walked;
  std::vector<GroundPoint> way;
  {
    body::BodyWorld none;
    leave_empty(none.graph), leave_empty(none.tank), leave_empty(none.swim_grid);
    EXPECT_FALSE(body::nav_graph(none, view));
    EXPECT_EQ(body::walk_way(none, view, goal, {}, {}, false, walked), WayResult::NoWay);
    EXPECT_EQ(body::drive_way(none, view, start, goal, {}, {}, way), WayResult::NoWay);
    EXPECT_EQ(body::sapper_way(none, view, start, goal, {}, false, way), WayResult::NoWay);
    EXPECT_EQ(body::drive_way_from(none, view, true, {230, 21, 200}, goal, {}, false, way), WayResult::NoWay);
    EXPECT_FALSE(body::route_field(none, view, goal, 10));
    EXPECT_FALSE(body::route_cost(none, view, start, goal, 10));
    EXPECT_FALSE(body::route(none, view, start, goal, 10, 1));
    // A request that fails for want of a graph leaves no entry in the cache.
    EXPECT_TRUE(none.routes.empty());
    EXPECT_EQ(none.walk.nav.budget_tick, 0u) << "no search ran";
    EXPECT_EQ(none.drive.nav.budget_tick, 0u);
  }
  body::BodyWorld mesh_only;
  // Only the tank grid is ruled out; the mesh cell stays unfilled, so the first search builds the
  // mesh from the view's level.
  leave_empty(mesh_only.tank);
  for (const bool sapper : {false, true}) {
    SCOPED_TRACE(sapper ? "sapper" : "driver");
    sim::BotView asking = view;
    WayResult r = WayResult::Pending;
    for (int i = 0; i < 100 && r == WayResult::Pending; ++i) {
      r = sapper ? body::sapper_way(mesh_only, asking, start, goal, {}, false, way)
                 : body::drive_way(mesh_only, asking, start, goal, {}, {}, way);
      asking.time += asking.dt;
    }
    EXPECT_EQ(r, WayResult::Way);
    EXPECT_NE(mesh_only.drive.nav.budget_tick, 0u) << "the drive slot searched the mesh";
    EXPECT_FALSE(grid_searched(mesh_only.drive));
  }
}

TEST(BodyWorldThreads, WarmUpAndFourThreadsForcingTheCellsBuildEachOnce) {
  const auto level = bot_demo::load();
  ASSERT_TRUE(level);
  const sim::Sim s = server::new_game(*level, 0);  // no bots: no world yet
  const sim::BotView view{.sim = &s, .time = 10.0, .dt = 1.0f / 30};
  body::BodyWorld world;
  std::array<std::array<const body::PathGraph*, 3>, 4> seen{};
  std::array<WayResult, 4> drives{};
  {
    std::vector<std::jthread> threads;
    threads.emplace_back([&] { body::warm_up(world, *level, true); });
    for (size_t i = 0; i < seen.size(); ++i) {
      // The index is captured by value because the loop changes its own while the threads run.
      threads.emplace_back([&, i] {
        seen[i] = {body::swim_grid(world, view), body::tank_grid(world, view), body::nav_graph(world, view)};
        std::vector<GroundPoint> way;
        drives[i] = body::drive_way(world, view, {230, 200}, {300, 260}, {}, {}, way);
      });
    }
  }
  // The empty builders only read back what the threads left. A cell that nobody had filled would
  // give null and stop the test at the assertion below.
  const body::PathGraph* nav = world.graph.get([] { return std::unique_ptr<body::PathGraph>(); }).get();
  const body::PathGraph* tank = world.tank.get([] { return std::unique_ptr<body::PathGraph>(); }).get();
  const body::PathGraph* swim = world.swim_grid.get([] { return std::unique_ptr<body::PathGraph>(); }).get();
  ASSERT_TRUE(nav && tank && swim);
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i][0], swim) << i;
    EXPECT_EQ(seen[i][1], tank) << i;
    EXPECT_EQ(seen[i][2], nav) << i;
    // Each thread asks just once, so Pending is a valid answer here; NoWay would mean that it
    // searched without a graph.
    EXPECT_NE(drives[i], WayResult::NoWay) << i;
  }
}

}  // namespace
