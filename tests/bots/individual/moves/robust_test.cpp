// The move step on broken input stays bounded and answers a list: a view whose position is not a number, a round
// without flags, a goal flag past the flag list, a leader and a boarded vehicle that are gone, a member without a
// body world (no navigation data), each for a few seconds of ticks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "member_fixture.h"

namespace {

using moves_test::Bot;
using moves_test::ViewGame;

// One four-bot game is built at the first call and shared by the tests below. Views are copies but
// still read this Sim, so a test that changes it has to put it back.
ViewGame& game() {
  static ViewGame g;
  return g;
}

struct BrokenCase {
  std::string name;
  // A plain function pointer, so the cases' lambdas cannot capture. It runs once, after the
  // default goal is set and before the first step, so what it writes overrides the defaults.
  void (*spoil)(sim::BotView& view, moves::StepContext& context, Bot& bot);
  bool world;
};

TEST(MovesRobust, BrokenViewsAndOrdersKeepTheStepBounded) {
  const std::vector<BrokenCase> cases = {
      {"a position that is not a number",
       [](sim::BotView& v, moves::StepContext&, Bot&) {
         v.position = {std::numeric_limits<float>::quiet_NaN(), v.position.y, std::numeric_limits<float>::infinity()};
       },
       true},
      {"a goal flag past the list",
       [](sim::BotView&, moves::StepContext& c, Bot&) { c.orders.goal = bots::flag_goal(1000); },
       true},
      {"a leader that is no player",
       [](sim::BotView&, moves::StepContext& c, Bot&) {
         c.orders.role = bots::Role{.tag = bots::RoleTag::Follow, .id = 5000};
       },
       true},
      {"a crew vehicle and claims that are gone",
       [](sim::BotView&, moves::StepContext& c, Bot& b) {
         // Three stale references at once: the crew order's vehicle, a claimed ride and the life's
         // own board order.
         c.orders.role = bots::Role{.tag = bots::RoleTag::Passenger, .id = 123456, .seat = 3};
         c.ride_vehicles[0] = 999999;
         b.life->board = life::BoardOrder{.row = 777777, .point = 1};
       },
       true},
      {"a soldier gone from the view", [](sim::BotView& v, moves::StepContext&, Bot&) { v.soldier.reset(); }, true},
      {"no body world", [](sim::BotView&, moves::StepContext&, Bot&) {}, false},
      {"not-a-number health and time",
       [](sim::BotView& v, moves::StepContext&, Bot&) {
         v.health = std::numeric_limits<float>::quiet_NaN();
       },
       true},
      {"every order at once",
       [](sim::BotView&, moves::StepContext& c, Bot&) {
         c.retasked = 1;
         c.medic_answer = 4000;
         c.repair_answer = 999999;
         c.leg_in_vehicle = 1;
         c.leg_vehicle = 888888;
         c.aircraft = 777777;
         c.landing_1 = sim::Vec3{1, 2, 3};
         c.landing_2 = sim::Vec3{std::numeric_limits<float>::quiet_NaN(), 0, 0};
         c.bomb_target = sim::Vec3{5, 5, 5};
         c.death_spots[0] = body::GroundPoint{std::numeric_limits<float>::quiet_NaN(), 0};
         c.follower = -5;
         // All 64 bits set, so the mask names passengers far beyond the four bots of the game.
         c.passengers = ~uint64_t{0};
         moves::add_player(c.medics, 1);
         moves::add_player(c.medics, 500);
       },
       true},
  };
  for (const BrokenCase& c : cases) {
    // A new Bot for each case keeps the step state, marks and life of one broken input from
    // reaching the next.
    Bot b(0, c.world ? game().world() : nullptr);
    sim::BotView v = game().view(0);
    moves::StepContext context;
    context.orders.goal = bots::flag_goal(0);
    c.spoil(v, context, b);
    std::vector<sim::ControlInput> out;
    const double t0 = v.time;
    // Ninety steps 1/30 s apart cover three seconds; the last runs at t0 + 89/30, about 2.97 s.
    for (int i = 0; i < 90; ++i) {
      v.time = t0 + i / 30.0;
      v.view_cache = {};
      moves::step(out, b.member(), v, context);
      // The list is not cleared between steps, so the limit also catches a step that appends: one
      // input left over per step would reach 65 on the 65th.
      EXPECT_LE(out.size(), 64u) << c.name;
    }
  }
}

TEST(MovesRobust, ARoundWithoutFlagsLeavesTheMemberWithoutAGoal) {
  Bot b(0, game().world());
  sim::BotView v = game().view(0);
  moves::StepContext context;
  context.orders.role = bots::Role{.tag = bots::RoleTag::Leader};
  context.orders.goal = bots::flag_goal(2);
  sim::Sim& s = *game().sim;
  // The view reads the live Sim, so the conquest data is taken out for this one step. It goes back
  // before the checks, since other tests share the game.
  auto conquest = std::move(s.conquest);
  std::vector<sim::ControlInput> out;
  moves::step(out, b.member(), v, context);
  s.conquest = std::move(conquest);
  EXPECT_EQ(b.life->ordered_kind, life::GoalKind::None);
  EXPECT_FALSE(b.life->move_target) << "a flag goal sets no movement target";
}

TEST(MovesRobust, AFreeMemberPlaysAloneWithItsOrdersCleared) {
  Bot b(0, game().world());
  sim::BotView v = game().view(0);
  // Leftovers of earlier team orders: a heal order, crew duty and a movement target. The default
  // context must wipe them in a single step.
  b.life->supply.heal_order = 1;
  b.life->crew = true;
  b.life->move_target = life::MoveTarget{.point = v.position, .radius = 3};
  moves::StepContext context;  // Free, Point(0, 0)
  std::vector<sim::ControlInput> out;
  moves::step(out, b.member(), v, context);
  EXPECT_EQ(b.life->supply.heal_order, 0u);
  EXPECT_FALSE(b.life->crew);
  EXPECT_FALSE(b.life->move_target);
  EXPECT_EQ(b.life->walker.team_walk, 0);
  EXPECT_EQ(b.life->combat.reaction_time, 0.6f);
  EXPECT_EQ(b.state.kind, moves::MoveKind::GoToGoal) << "no choice runs";
}

}  // namespace
