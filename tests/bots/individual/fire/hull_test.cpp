// A vehicle's hull in the line of fire, on the demo level: a shooter of side 1 and an enemy 10 m apart, and the
// demo's armoured car made by the object factory and left to settle between them through the game's ticks. The
// line through the hull is no line for the target choice and holds fire; the target's own vehicle and the
// shooter's own do not count, nor a vehicle beside the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "bots/api/hull_line.h"
#include "bots/api/views.h"
#include "bots/individual/aim.h"
#include "bots/individual/fire.h"
#include "bots/individual/targets.h"
#include "game/entry/entry.h"
#include "sim/create/object_factory.h"
#include "fire_game.h"

namespace {

using fire_test::Vec3;
using life::FireState;

inline constexpr float APART_M = 10.0f;  // shooter to enemy, along the shooter's forward axis

// Player 0: the shooter (assault kit, the MP40); 1: the enemy, straight ahead of him.
struct HullInLine : ::testing::Test {
  fire_test::Game g{{{sim::Side::One, 0}, {sim::Side::Two, 0}}};
  sim::BotView view;
  Vec3 base{};
  Vec3 ahead{};

  void SetUp() override {
    view = g.view(0);
    base = view.position;
    ahead = life::forward_of(view.axes);
    ahead.y = 0;
    ahead = ahead * (1.0f / std::sqrt(base::dot(ahead, ahead)));
    g.place(1, base.x + ahead.x * APART_M, base.z + ahead.z * APART_M);
    settle();
  }
  // A few ticks of the game, then the shooter's view of them.
  void settle() {
    for (int i = 0; i < 90; ++i) sim::tick(g.sim);
    view = g.view(0);
  }
  const std::vector<sim::PlayerView>& views() {
    view.view_cache.filled = false;
    return bot_api::player_views(view);
  }
  sim::ObjectRow park_car(Vec3 at) {
    auto made = create::create_object(g.sim, "Puma", at + Vec3{0, 1.0f, 0}, sim::Mat3{1, 0, 0, 0, 1, 0, 0, 0, 1});
    EXPECT_TRUE(made);
    return std::get<sim::ObjectRow>(*made);
  }
  // A fresh target choice and, when it took the enemy, the line-of-fire check at his point.
  FireState choose_and_check() {
    FireState state;
    life::RandomStream random{.state = 5};
    life::choose_target(state, view, random, view.eye, 150, views());
    if (state.has_target) life::fire_check(state, view, true, state.target_point, views());
    return state;
  }
};

TEST_F(HullInLine, AParkedCarBetweenHidesTheEnemyAndHoldsFire) {
  const FireState open = choose_and_check();
  ASSERT_TRUE(open.has_target) << "the open ground between them";
  EXPECT_EQ(open.target_row, g.players[1]);
  EXPECT_FALSE(open.reason_held);

  const sim::ObjectRow car = park_car(base + ahead * (0.5f * APART_M));
  settle();
  ASSERT_FALSE(g.sim.control_objects[car].removed);
  // The target choice sees the enemy no more.
  const FireState hidden = choose_and_check();
  EXPECT_FALSE(hidden.has_target);
  // A target held from the last choice, between two choices: the check holds fire, the trigger stays up.
  FireState held = open;
  held.react_until = 0;
  life::fire_check(held, view, true, held.target_point, views());
  EXPECT_TRUE(held.reason_held);
  EXPECT_EQ(held.held_reason, life::reason::WALL_GUN);
  EXPECT_TRUE(held.blocked_since);
  life::RandomStream random{.state = 5};
  bool toggle = false;
  std::vector<sim::ControlInput> out;
  life::fire_at_target(held, view, random, toggle, out, weapons::ItemClass::Repeating, held.target_distance, true,
                       150);
  EXPECT_EQ(held.reason, life::reason::WALL_GUN);
  EXPECT_FALSE(std::any_of(out.begin(), out.end(), [](const sim::ControlInput& c) {
    return c.input == life::INPUT_FIRE;
  })) << "no round into the hull";

  // The enemy in the car's seat: the car is his own, the shot at it the one wanted.
  entry::enter_seat(g.sim, *g.sim.players[g.players[1]].soldier, car, 0);
  ASSERT_TRUE(g.soldier(1).in_vehicle);
  settle();
  const FireState at_car = choose_and_check();
  ASSERT_TRUE(at_car.has_target);
  EXPECT_EQ(at_car.target_row, g.players[1]);
  EXPECT_FALSE(at_car.reason_held);
}

// The hull test itself along the shooter's line, by what it passes and where the car stands.
TEST_F(HullInLine, WhichVehiclesTheLineOfFireCounts) {
  const Vec3 to = g.soldier(1).mover.body.position + Vec3{0, life::CANDIDATE_RAISE_M, 0};
  const Vec3 side{-ahead.z, 0, ahead.x};
  const sim::ObjectRow between = park_car(base + ahead * (0.5f * APART_M));
  const sim::ObjectRow beside = park_car(base + ahead * (0.5f * APART_M) + side * 8.0f);
  settle();
  std::vector<sim::HitRecord> hits;
  struct Case {
    const char* what;
    bot_api::HullPass pass;
    bool blocked;
  } cases[] = {
      {"the car between, passing nothing", {}, true},
      {"the car between is the target's own", {.target = between}, false},
      {"the car between is the shooter's own", {.own = between}, false},
      {"only the car beside passed: the one between still blocks", {.target = beside}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bot_api::hull_in_line(g.sim, view.fire_point, to, c.pass, hits), c.blocked) << c.what;
  }
  // The car between gone: the one 8 m beside the line does not block it.
  g.sim.control_objects[between].mover.body.position = base + Vec3{-500, 0, -500};
  settle();
  EXPECT_FALSE(bot_api::hull_in_line(g.sim, view.fire_point, to, {}, hits)) << "the car beside the line";
}

}  // namespace
