// The flag goal and the combat spot's tests as tables: no flags, the defended flag's period, the attacked flag
// kept, the flag floating above the terrain, the movement target, the search phase by player index, the spot's
// drop by reach without a ray and the suppress test's 2.7 m.
#include <gtest/gtest.h>

#include <vector>

#include "bots/individual/combat_spot.h"
#include "bots/individual/flag_goal.h"
#include "views.h"

namespace {

using life_test::fresh_life;
using life_test::ViewGame;

TEST(LifeGoal, ARoundWithoutFlagsHasNoGoal) {
  const sim::Sim bare = sim::Sim::create(bot_demo::level(), 1.0 / 30);  // no round started: no control points
  sim::BotView v;
  v.sim = &bare;
  auto l = life::new_life(life::LevelTuning{}, nullptr, 0, 0);
  l->ordered_kind = life::GoalKind::Own;  // an order past the list is not adopted
  const life::FlagGoal g = life::flag_goal(*l, v);
  EXPECT_EQ(g.kind, life::GoalKind::None);
  EXPECT_EQ(l->goal_point_set, 0u);
  EXPECT_EQ(l->goal_kind, life::GoalKind::None);
}

TEST(LifeGoal, ADefendedFlagIsChosenAgainAfterTheGoalPeriodAnAttackedOneKept) {
  ViewGame g;
  sim::BotView v = g.view();
  const double t0 = v.time;
  {
    // The demo's bases never change hands, so a lone bot always attacks; the move step's order gives the bot its
    // own base to defend, and once the order is gone the goal stands on its own.
    auto l = fresh_life(g);
    l->started = 1;
    l->start_time = t0;
    l->ordered_kind = life::GoalKind::Own;
    l->ordered_index = 0;
    EXPECT_EQ(life::flag_goal(*l, v).kind, life::GoalKind::Own);
    l->ordered_kind = life::GoalKind::None;
    v.time = t0 + 29.9;
    life::flag_goal(*l, v);
    EXPECT_EQ(l->marks.goal_chosen_at, -100.0) << "kept within the period";
    v.time = t0 + 30.1;
    life::flag_goal(*l, v);
    EXPECT_EQ(l->marks.goal_chosen_at, t0 + 30.1) << "chosen again after it";
  }
  {
    auto l = fresh_life(g, life::LevelTuning{.share_a = 1});
    l->started = 1;
    l->start_time = t0;
    v.time = t0;
    const life::FlagGoal first = life::flag_goal(*l, v);
    ASSERT_EQ(first.kind, life::GoalKind::Other);
    v.time = t0 + 300;
    const life::FlagGoal later = life::flag_goal(*l, v);
    EXPECT_EQ(later.flag, first.flag) << "kept while its owner stays";
    EXPECT_EQ(l->marks.goal_chosen_at, -100.0);
  }
}

TEST(LifeGoal, AFlagHighAboveTheTerrainIsNotOffered) {
  struct Case {
    float radius;
    std::optional<float> terrain;
    bool can_change;
    bool offered;
  };
  const Case cases[] = {{2, 0.0f, true, false}, {4, 0.0f, true, true}, {2, std::nullopt, true, true},
                        {4, 0.0f, false, false}};
  for (const Case& c : cases) {
    const bot_api::FlagView f{.position = {0, 5, 0}, .radius = c.radius, .can_change = c.can_change};
    EXPECT_EQ(life::offered(f, c.terrain), c.offered) << c.radius;
  }
}

TEST(LifeGoal, AMovementTargetIsGoneForAsAnOtherFlag) {
  ViewGame g;
  auto l = fresh_life(g);
  l->ordered_kind = life::GoalKind::Own;  // the move step's order and movement target
  l->ordered_index = 0;
  l->move_target = life::MoveTarget{.point = {10, 0, 20}, .radius = 7};
  const life::FlagGoal goal = life::flag_goal(*l, g.view());
  EXPECT_EQ(l->goal_kind, life::GoalKind::Own);
  EXPECT_EQ(goal.kind, life::GoalKind::Other);
  EXPECT_EQ(goal.point, (sim::Vec3{10, 0, 20}));
  EXPECT_EQ(goal.radius, 7.0f);
  EXPECT_EQ(l->goal_point, (body::GroundPoint{10, 20}));
}

TEST(LifeSpot, EachBotSearchesOnItsOwnTickOfTheSecond) {
  struct Case {
    uint64_t player;
    uint64_t tick;
    bool searches;
  };
  const Case cases[] = {{31, 1, true}, {31, 31, true}, {31, 61, true}, {31, 0, false}, {31, 30, false},
                        {0, 0, true},  {0, 30, true},  {0, 60, true},  {0, 1, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(life::search_phase(static_cast<double>(c.tick) / 30.0, c.player), c.searches)
        << "player " << c.player << " tick " << c.tick;
  }
}

TEST(LifeSpot, ASpotTheTargetIsNearerToIsDroppedForReachWithoutARay) {
  ViewGame g;
  auto l = fresh_life(g);
  const sim::BotView& v = g.view();
  const sim::Vec3 b = v.position;
  const sim::Vec3 spot{b.x + 10, b.y, b.z};
  l->combat_spots = true;
  l->marks.stand_fight = true;
  l->spot_checked_at = -10;
  l->spot_chosen_at = v.time;  // no new search this tick
  l->spot = life::CombatSpot{.label = "firing", .choice = tactics::TpsChoice{.spot = spot}};
  const sim::Vec3 target{b.x + 12, b.y, b.z};
  EXPECT_FALSE(life::combat_step(*l, v, target, {}).has_value());
  EXPECT_FALSE(l->spot.has_value()) << "dropped";
  EXPECT_EQ(l->spot_checked_at, v.time);
}

TEST(LifeSpot, SuppressingNeedsTheBotWithin2Point7MetresOfItsSpot) {
  ViewGame g;
  const sim::BotView& v = g.view();
  const sim::Vec3 b = v.position;
  for (const auto& [d, ready] : {std::pair{2.7f, true}, std::pair{2.8f, false}}) {
    auto l = fresh_life(g);
    l->suppress_point = sim::Vec3{b.x + 30, b.y, b.z};
    l->spot = life::CombatSpot{.label = "firing", .choice = tactics::TpsChoice{.spot = {b.x + d, b.y, b.z}}};
    EXPECT_EQ(life::suppress_ready(*l, v), ready) << d;
  }
}

}  // namespace
