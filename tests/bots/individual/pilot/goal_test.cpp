// The flight picture and the goal: the flag goal held for 30 to 60 s, the point 100 m ahead without flags, the
// order's point and the override goal, the nearest flag's ties, and the roll rate across the ±180 degree seam.
#include <gtest/gtest.h>

#include "bots/individual/pilot/pilot_internal.h"
#include "pilot_fixture.h"

namespace pilot_test {
namespace {

using pilot::PilotState;

// A Sim of the demo level before its round starts has no control points: the level shows no flags.
TEST(PilotGoal, WithoutFlagsTheGoalIs100mAlongTheNoseAndTheExpiryIsDrawnEveryTick) {
  sim::Sim s = sim::Sim::create(bot_demo::level(), 1.0 / 30);
  PilotState state;
  life::RandomStream random{.state = 42};
  for (int tick = 0; tick < 3; ++tick) {
    const sim::BotView view{.team = sim::Side::One, .sim = &s, .time = tick / 30.0};
    const uint64_t before = random.state;
    // The nose direction is used as it is given, not normalised: {0.6, 0.3} is about 0.67 long, so
    // the goal comes out near {160, 230}, some 67 m from {100, 200}. Only a unit direction gives
    // the full 100 m.
    const std::array<float, 2> g = pilot::goal(state, view, random, {100, 200}, {0.6f, 0.3f});
    EXPECT_EQ(g[0], 100 + 100 * 0.6f);
    EXPECT_EQ(g[1], 200 + 100 * 0.3f);
    EXPECT_EQ(random.state, before + life::STREAM_STEP) << "one draw a tick";
    EXPECT_FALSE(state.goal_flag);
    // The state left behind by the draw yields the drawn number again through uniform_of, so the
    // expected expiry can be computed exactly instead of being checked against a range.
    EXPECT_EQ(state.goal_expiry, view.time + 30.0 + 30.0 * life::uniform_of(random.state));
  }
}

TEST(PilotGoal, AFlagGoalIsHeldUntilItsDrawnExpiry) {
  PilotSim ps;
  const sim::BotView view{.team = sim::Side::One, .sim = &ps.sim, .time = 10};
  std::vector<bot_api::FlagView> flags;
  bot_api::flag_views(view, flags);
  // With a single flag the same one would be chosen again, and the last check below would fail.
  ASSERT_GE(flags.size(), 2u);
  PilotState state;
  life::RandomStream random{.state = 1};
  const std::array<float, 2> at{flags[0].position.x, flags[0].position.z};
  pilot::goal(state, view, random, at, {1, 0});
  ASSERT_TRUE(state.goal_flag);
  const uint64_t chosen = *state.goal_flag;
  const double expiry = state.goal_expiry;
  // The view's time is 10 s and the hold lasts 30 s plus up to 30 s more, which gives 40 to 70.
  EXPECT_GE(expiry, 40.0);
  EXPECT_LT(expiry, 70.0);
  const uint64_t drawn = random.state;
  const sim::BotView later{.team = sim::Side::One, .sim = &ps.sim, .time = expiry - 0.1};
  pilot::goal(state, later, random, {0, 0}, {1, 0});
  EXPECT_EQ(*state.goal_flag, chosen) << "held while its time lasts, wherever the aircraft is";
  EXPECT_EQ(random.state, drawn) << "no draw while it is held";
  const sim::BotView after{.team = sim::Side::One, .sim = &ps.sim, .time = expiry + 0.1};
  // The aircraft is back where the first choice was made, so a different flag now comes from
  // skipping the previous one and not from a change of position.
  pilot::goal(state, after, random, at, {1, 0});
  EXPECT_EQ(random.state, drawn + life::STREAM_STEP) << "chosen again, with a draw";
  EXPECT_NE(*state.goal_flag, chosen) << "the previous flag is skipped when there are others";
}

TEST(PilotGoal, NearestFlagTiesGoToTheLowerIndexAndALoneCandidateIsChosenAgain) {
  std::vector<bot_api::FlagView> flags(3);
  // All three flags lie exactly 100 m from the origin, where the search is made from, so distance
  // decides nothing and only the tie and skip rules show.
  flags[0].position = {0, 0, 100};
  flags[1].position = {100, 0, 0};
  flags[2].position = {-100, 0, 0};
  const std::array<uint64_t, 3> all{2, 1, 0};
  struct Case {
    std::vector<uint64_t> candidates;
    uint64_t first;
    std::optional<uint64_t> previous;
    uint64_t expected;
  };
  const std::vector<Case> cases{
      {{2, 1}, 2, std::nullopt, 1},   // equal distances: the lower index
      {{1, 2}, 1, std::nullopt, 1},
      {{0, 1, 2}, 1, 0, 1},           // the previous goal skipped
      {{0}, 0, 0, 0},                 // alone: chosen again
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pilot::nearest_flag(c.candidates, c.first, c.previous, flags, {0, 0}), c.expected);
  }
  // Listed from the highest index down and started from flag 2, the search still has to end at
  // flag 0: the order of the candidates does not matter.
  EXPECT_EQ(pilot::nearest_flag(all, 2, std::nullopt, flags, {0, 0}), 0u);
}

TEST(PilotGoal, APassIgnoresTheOverrideGoalAndTheOtherOrdersObeyIt) {
  // This Sim has not started its round and so shows no flags; the expected points can come only
  // from the order or the override goal.
  sim::Sim s = sim::Sim::create(bot_demo::level(), 1.0 / 30);
  const sim::BotView view{.team = sim::Side::One, .sim = &s, .time = 5};
  struct Case {
    pilot::FlightPlan plan;
    std::array<float, 2> expected;
  };
  const std::vector<Case> cases{
      {pilot::PlanPass{.target = {700, 0, 800}}, {700, 800}},
      {pilot::PlanOver{}, {11, 22}},
      {pilot::PlanEngage{.player = sim::PlayerRow{3}}, {11, 22}},
  };
  for (const Case& c : cases) {
    PilotState state;
    state.order = pilot::FlightOrder{.plan = c.plan, .goal = {500, 90, 600}};
    state.override_goal = std::array<float, 2>{11, 22};
    life::RandomStream random{.state = 3};
    EXPECT_EQ(pilot::goal(state, view, random, {0, 0}, {1, 0}), c.expected) << c.plan.index();
    state.override_goal.reset();
    // Index 2 has to be the pass in the FlightPlan variant: its target stays the goal with or
    // without an override, while the other plans fall back to the order's x and z, {500, 600}.
    // Reordering the variant's alternatives breaks this line.
    const std::array<float, 2> order_point = c.plan.index() == 2 ? c.expected : std::array<float, 2>{500, 600};
    EXPECT_EQ(pilot::goal(state, view, random, {0, 0}, {1, 0}), order_point) << c.plan.index();
  }
}

// The view's seat as the bot phase builds it for a Stuka banked at 179 degrees and a tick later at -179.
TEST(PilotFlightState, TheRollRateAcrossTheSeamIsTheShortWayRound) {
  PilotSim ps;
  ASSERT_TRUE(ps.board(gamemaker::DEMO_TRANSPORT_PLANE, {600, 300, 600}));
  std::vector<sim::SeatView> seats;
  std::vector<double> times;
  for (float roll : {179.0f, -179.0f}) {
    ps.place({600, 300, 600}, {0, 0, 60}, attitude(0, 0, roll));
    ps.tick();
    ASSERT_TRUE(ps.flown.seat);
    seats.push_back(*ps.flown.seat);
    times.push_back(ps.flown.time);
  }
  // A fresh state, apart from the one the fixture flew with, so that the first flight_state call
  // has no earlier roll to compare with and the second sees just the first.
  PilotState state;
  sim::BotView view{.sim = &ps.sim, .time = times[0]};
  const pilot::FlightState a = pilot::flight_state(state, view, seats[0]);
  EXPECT_NEAR(a.roll, 179.0f, 0.01f);
  EXPECT_EQ(a.roll_rate, 0.0f) << "no memory yet";
  view.time = times[1];
  const pilot::FlightState b = pilot::flight_state(state, view, seats[1]);
  EXPECT_NEAR(b.roll, -179.0f, 0.01f);
  // The plain difference is -179 - 179 = -358 degrees, which would read as about -10740 degrees a
  // second; wrapped it is +2 degrees in 1/30 s, or 60 degrees a second.
  EXPECT_NEAR(b.roll_rate, 2.0f * 30.0f, 0.5f) << "2 degrees in a tick";
  EXPECT_NEAR(b.height, 300.0f - ps.ground(600, 600), 0.01f);
}

}  // namespace
}  // namespace pilot_test
