// Sixteen walking bots of a server game allocate nothing once warm: the walker keeps its way, dead ends and
// headings, the inputs and the soldier views keep their room, and the bot phase keeps each bot's view and list.
// Every heap allocation of the program goes through the counting operator new (tests/support/counting_new.cpp); those
// made inside the mesh graph's own operations are counted apart (its queries return new lists today).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "bots/attach/stand_in.h"
#include "game/tick/tick.h"
#include "server/game.h"
#include "support/bot_demo.h"
#include "support/counting_new.h"
#include "support/walking_controller.h"
#include "watched_graph.h"

namespace {

using walk_tests::WalkGoal;

TEST(WalkAllocations, SixteenWalkingBotsAllocateNothingOnceWarm) {
  sim::Sim s = server::new_game(bot_demo::level(), 16);
  s.start_countdown = 0;
  s.round_running = true;
  auto plan = std::make_shared<walk_tests::WalkPlan>();
  // A world of their own whose mesh graph is the level's, watched: what its operations allocate is the graph's.
  const std::shared_ptr<body::BodyWorld> attached = bots::shared_world(*s.factories.at(sim::Side::One));
  const body::PathGraph* mesh = query::world_query(attached->graph, s.level);
  ASSERT_NE(mesh, nullptr);
  walk_tests::allocation_counter = &counting_new::allocations;
  const walk_tests::WatchedGraph* watched = nullptr;
  plan->world = std::make_shared<body::BodyWorld>();
  plan->world->graph.get([&]() -> std::unique_ptr<body::PathGraph> {
    auto g = std::make_unique<walk_tests::WatchedGraph>(*mesh);
    watched = g.get();
    return g;
  });
  plan->team_walk = 1;
  // Side 1 to the walking course's west side, where it arrives after some 190 s and keeps picking new spots; side 2
  // toward the village, still on its long way.
  plan->by_side[sim::Side::One] = {WalkGoal{.point = {888, 20, 702}, .radius = 12}};
  plan->by_side[sim::Side::Two] = {WalkGoal{.point = {1024, 35, 1024}, .radius = 10}};
  walk_tests::install_walkers(s, plan);
  for (int t = 0; t < 200 * 30; ++t) sim::tick(s, false);
  uint64_t total = 0;
  const uint64_t graph_before = watched->allocations, searches_before = watched->searches;
  const uint64_t links_before = watched->links, link_allocations_before = watched->link_allocations;
  watched->goals.reserve(watched->goals.size() + 16 * 60 * 30);  // the watcher's own list: at most a search a tick
  for (int t = 0; t < 60 * 30; ++t) total += counting_new::allocations_of([&] { sim::tick(s, false); });
  const uint64_t graph = watched->allocations - graph_before;
  std::printf("allocations in 1800 ticks of 16 walking bots: %llu, of them %llu inside the mesh graph's operations "
              "(%llu way searches)\n",
              static_cast<unsigned long long>(total), static_cast<unsigned long long>(graph),
              static_cast<unsigned long long>(watched->searches - searches_before));
  EXPECT_EQ(total - graph, 0u) << "the walkers, their inputs and the rest of the tick";
  EXPECT_GT(watched->searches, searches_before) << "the counted ticks searched new ways";
  EXPECT_GT(watched->links, links_before) << "the walking inputs asked for jump links";
  EXPECT_EQ(watched->link_allocations - link_allocations_before, 0u) << "a warm link question allocates nothing";
}

}  // namespace
