// Vehicle boarding on the demo level: a bot on foot on open ground, jeeps and a dive bomber made by the object
// factory beside it, the boarding armed as the life arms it, and game ticks in which the bot stands where it is
// while its choice ages.
#include "bots/individual/boarding.h"

#include <gtest/gtest.h>

#include <string>

#include "bots/api/approach.h"
#include "drive_game.h"

namespace {

using drive_test::Game;
using drive_test::OPEN_X;
using drive_test::OPEN_Z;
using drive_test::Side;
using life::VehicleTuning;

struct Boarding : ::testing::Test {
  Game g{{{Side::One, 0}, {Side::Two, 0}}};
  life::VehicleState state;
  std::vector<sim::ControlInput> out;
  uint8_t toggle = 0;
  sim::BotView view;

  void SetUp() override {
    g.park_others();
    g.place(0, OPEN_X, OPEN_Z);
    next();
    state.retry_set = true;  // armed, as the life arms it
  }
  void next() { view = g.view(0); }
  bool board(const VehicleTuning& tuning = {}) {
    out.clear();
    return life::board_vehicle(out, state, view, tuning, toggle);
  }
};

TEST_F(Boarding, WithoutACandidateTheNextTryComesEightSecondsLaterTwoInACaptureSearch) {
  EXPECT_FALSE(board());
  EXPECT_FALSE(state.chosen);
  EXPECT_TRUE(state.retry_set);
  EXPECT_EQ(state.retry_at, view.time + 8.0);
  EXPECT_FALSE(board()) << "not before the retry time";
  state.capture = 1;
  state.retry_set = false;
  EXPECT_FALSE(board());
  EXPECT_EQ(state.wait_until, view.time + 2.0);
}

TEST_F(Boarding, AReservedVehicleIsNoCandidate) {
  const sim::ObjectRow jeep = g.vehicle("Willys", OPEN_X + 20, OPEN_Z);
  next();
  state.reserved.push_back(jeep.value);
  EXPECT_FALSE(board());
  EXPECT_FALSE(state.chosen);
  state.reserved.clear();
  state.retry_at = 0;
  EXPECT_TRUE(board());
  EXPECT_TRUE(state.chosen);
  EXPECT_EQ(state.chosen_row, jeep.value);
  EXPECT_EQ(out.size(), bot_api::APPROACH_INPUTS);
  EXPECT_EQ(toggle, 1);
}

TEST_F(Boarding, TwoVehiclesAtTheSameDistanceTheLowerRowIsChosen) {
  const sim::ObjectRow a = g.vehicle("Willys", OPEN_X + 20, OPEN_Z);
  const sim::ObjectRow b = g.vehicle("Willys", OPEN_X - 30, OPEN_Z);
  next();
  // Both at one point: the views read the game as it stands now.
  g.sim.control_objects[b].mover.body.position = g.sim.control_objects[a].mover.body.position;
  EXPECT_TRUE(board());
  EXPECT_EQ(state.chosen_row, std::min(a.value, b.value));
  // Apart again, the nearer one.
  state = {};
  state.retry_set = true;
  g.sim.control_objects[sim::ObjectRow(std::min(a.value, b.value))].mover.body.position.x += 40;
  EXPECT_TRUE(board());
  EXPECT_EQ(state.chosen_row, std::max(a.value, b.value));
}

TEST_F(Boarding, ACarStillWalkedToAfterThirtySecondsIsDroppedAnAircraftKeptToSeventyFive) {
  struct Case {
    const char* vehicle;
    bool berlin;
    double dropped_after;
  } cases[] = {{"Willys", false, 30}, {"Stuka", false, 75}, {"Willys", true, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.vehicle) + (c.berlin ? " berlin" : ""));
    const VehicleTuning tuning = c.berlin ? life::vehicle_tuning("berlin") : VehicleTuning{};
    state = {};
    state.retry_set = true;
    state.aircraft_ok = 1;
    const sim::ObjectRow v = g.vehicle(c.vehicle, OPEN_X + 40, OPEN_Z + 10);
    next();
    ASSERT_TRUE(board(tuning));
    ASSERT_EQ(state.chosen_row, v.value);
    const double chosen_at = state.chosen_at;
    double dropped = -1;
    for (int i = 0; i < 80 * 30 && dropped < 0; ++i) {
      next();
      if (!board(tuning) && !state.chosen) dropped = view.time;
    }
    EXPECT_GT(dropped - chosen_at, c.dropped_after);
    EXPECT_LE(dropped - chosen_at, c.dropped_after + 1.5 / 30);
    EXPECT_TRUE(life::contains_row(state.leave_alone, v.value));
    if (c.berlin) {
      EXPECT_FALSE(state.retry_set) << "boarding off until the life arms it again";
      next();
      EXPECT_FALSE(board(tuning));
      EXPECT_FALSE(state.chosen);
    } else {
      EXPECT_EQ(state.retry_at, dropped + 8.0);
    }
    // Given up on, never a candidate again in this life.
    state.retry_set = true;
    state.retry_at = 0;
    for (int i = 0; i < 3; ++i) {
      next();
      board(tuning);
      EXPECT_FALSE(state.chosen && state.chosen_row == v.value);
    }
    g.sim.control_objects[v].mover.body.position.x -= 900;
  }
}

// A plane's entry point lies beside its cockpit behind the wing. A bot stopped short of it, as the wing's leading
// edge stops one who comes up from the nose, stands still and presses use once the entry radius would seat him,
// though the approach would only count him arrived nearer; far off, he walks on.
TEST_F(Boarding, ABotWhomTheEntryRadiusWouldSeatStopsAndPressesUse) {
  const sim::ObjectRow plane = g.vehicle("Stuka", OPEN_X + 20, OPEN_Z);
  for (int i = 0; i < 60; ++i) next();  // it settles on its wheels, nose along +z, its left toward -x
  const sim::Vec3 at = g.sim.control_objects[plane].mover.body.position;
  struct Case {
    const char* where;
    float dx, dz;  // from the plane's centre
    bool use;
  } cases[] = {{"before the wing's leading edge", -1.2f, 2.2f, true},
               {"behind the trailing edge", -1.2f, -3.4f, true},
               {"9 m ahead", -1.2f, 9.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    state = {};
    state.retry_set = true;
    state.aircraft_ok = 1;
    toggle = 0;
    g.place(0, at.x + c.dx, at.z + c.dz);
    next();
    ASSERT_TRUE(board());
    ASSERT_EQ(state.chosen_row, plane.value);
    float throttle = -1, use = -1;  // far off he walks, or turns on the spot first
    for (const sim::ControlInput& i : out) {
      if (i.input == bot_api::INPUT_THROTTLE) throttle = i.value;
      if (i.input == bot_api::INPUT_USE) use = i.value;
    }
    EXPECT_EQ(use, c.use ? 1.0f : 0.0f);
    if (c.use) {
      EXPECT_EQ(throttle, 0.0f) << "he stands still";
    }
    const std::optional<entry::SeatRef> seat = entry::seat_in_reach(g.sim, g.soldier_row(0));
    EXPECT_EQ(seat && seat->vehicle == plane, c.use) << "the use key's own search agrees";
  }
}

TEST_F(Boarding, AVehicleNearlyDestroyedOrOfTheOtherSideOutsideCaptureIsNotUsable) {
  const sim::ObjectRow jeep = g.vehicle("Willys", OPEN_X + 20, OPEN_Z);
  next();
  const life::VehicleTuning tuning{};
  const life::BoardContext context{view, state, tuning, {}, {}, {}};
  bot_api::SoldierView o = *bot_api::soldier_view(view, jeep);
  EXPECT_TRUE(life::vehicle_usable(context, o));
  EXPECT_TRUE(life::vehicle_candidate(context, o));
  sim::ControlObject& body = g.sim.control_objects[jeep];
  ASSERT_TRUE(body.armour);
  body.armour->hit_points = 0.05f * body.armour->max_hit_points;
  o = *bot_api::soldier_view(view, jeep);
  EXPECT_FALSE(life::vehicle_usable(context, o));
  body.armour->hit_points = body.armour->max_hit_points;
  body.team = Side::Two;
  o = *bot_api::soldier_view(view, jeep);
  EXPECT_FALSE(life::vehicle_usable(context, o));
  EXPECT_FALSE(life::capture_ok(context, o)) << "capture mode is clear for a lone bot";
}

}  // namespace
