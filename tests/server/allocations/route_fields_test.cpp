// The shared world's route fields on the demo level: once the first route question has given the cache its room,
// questions toward 200 new destination cells (the cache dropping its oldest field again and again) allocate nothing
// and answer as the mesh graph's own flood does; a field a reader still holds when the cache drops it keeps its
// values while later destinations are flooded.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "../game_fixture.h"
#include "bots/attach/stand_in.h"
#include "bots/body/world.h"
#include "server/game.h"
#include "support/counting_new.h"

namespace {

using body::GroundPoint;

struct Question {
  GroundPoint to{};
  float radius = 0;
};

// A bot's view from the bot phase of a game with 8 bots, and the game's shared world.
struct Asker {
  std::unique_ptr<server::ServerGame> game;
  std::shared_ptr<body::BodyWorld> world;
  sim::BotView view;
};

Asker asker() {
  Asker a{.game = server::testing::demo_game(8)};
  a.game->sim.start_countdown = 0;
  a.game->sim.round_running = true;
  a.world = bots::shared_world(*a.game->sim.factories.at(base::Side::One));
  for (int t = 0; t < 600 && !a.view.sim; ++t) {
    server::advance(*a.game);
    for (const auto& [row, slot] : a.game->sim.bot_slots) {
      if (slot.view.soldier && slot.view.sim) a.view = slot.view;
    }
  }
  return a;
}

// 200 destinations in distinct 2 m cells across the level, with radii of three keys.
std::vector<Question> questions() {
  std::vector<Question> out;
  for (int i = 0; i < 200; ++i) {
    out.push_back({.to = {150.0f + 87.0f * float(i % 20), 150.0f + 171.0f * float(i / 20)},
                   .radius = 10.0f + 10.0f * float(i % 3)});
  }
  return out;
}

constexpr GroundPoint FROM{230, 200};  // base 1

// A game whose bots are in play, its world and the world's navigation graph.
class RouteFields : public testing::Test {
 protected:
  void SetUp() override {
    a = asker();
    ASSERT_TRUE(a.world);
    ASSERT_TRUE(a.view.sim) << "no bot came into play";
    graph = body::nav_graph(*a.world, a.view);
    ASSERT_TRUE(graph);
  }
  Asker a;
  const body::PathGraph* graph = nullptr;
};

TEST_F(RouteFields, QuestionsTowardNewCellsAllocateNothingOnceWarmAndAnswerAsAFreshFlood) {
  body::BodyWorld& w = *a.world;
  (void)body::route_cost(w, a.view, FROM, {1040, 1040}, 30.0f);  // the first question gives the cache its room
  const std::vector<Question> asked = questions();
  std::vector<std::optional<float>> costs(asked.size());
  const uint64_t allocations = counting_new::allocations_of([&] {
    for (size_t i = 0; i < asked.size(); ++i) {
      costs[i] = body::route_cost(w, a.view, FROM, asked[i].to, asked[i].radius);
    }
  });
  EXPECT_EQ(allocations, 0u);
  EXPECT_EQ(w.routes.size(), body::MAX_ROUTE_FIELDS);
  int answered = 0;
  for (size_t i = 0; i < asked.size(); ++i) {
    const body::DistanceField fresh = graph->flood_from(asked[i].to[0], asked[i].to[1], asked[i].radius);
    EXPECT_EQ(costs[i], graph->field_value(fresh, FROM[0], FROM[1])) << i;
    answered += costs[i] ? 1 : 0;
  }
  EXPECT_GT(answered, 100) << "most destinations lie on the island";
  // The cache's fields are the floods of its last 64 destinations, oldest first.
  for (size_t k = 0; k < w.routes.size(); ++k) {
    const Question& q = asked[asked.size() - body::MAX_ROUTE_FIELDS + k];
    EXPECT_EQ(w.routes[k].cell_x, body::route_cell(q.to[0])) << k;
    EXPECT_EQ(*w.routes[k].field, graph->flood_from(q.to[0], q.to[1], q.radius)) << k;
  }
}

TEST_F(RouteFields, AFieldStillHeldWhenTheCacheDropsItKeepsItsValues) {
  body::BodyWorld& w = *a.world;
  const GroundPoint village{1040, 1040};
  const auto held = body::route_field(w, a.view, village, 30.0f);
  ASSERT_TRUE(held);
  const body::DistanceField flooded = graph->flood_from(village[0], village[1], 30.0f);
  ASSERT_EQ(*held, flooded);
  for (const Question& q : questions()) (void)body::route_field(w, a.view, q.to, q.radius);
  EXPECT_EQ(*held, flooded) << "the cache dropped it long ago; no later flood wrote into it";
  const auto again = body::route_field(w, a.view, village, 30.0f);
  EXPECT_NE(again, held) << "flooded anew";
  EXPECT_EQ(*again, flooded);
}

}  // namespace
