// Supply giving on the demo level: a medic (side 1's kit 1) and an engineer (kit 3) on open ground, team-mates
// wounded and vehicles damaged by lowering their hit points, as damage leaves them, and the searches' reach with
// the level tuning's first switch set and clear.
#include "bots/individual/supply.h"

#include <gtest/gtest.h>

#include <string>

#include "drive_game.h"

namespace {

using drive_test::Game;
using drive_test::OPEN_X;
using drive_test::OPEN_Z;
using drive_test::Side;
using life::SupplyTask;
using life::VehicleTuning;

constexpr uint64_t MEDIC = 1, ENGINEER = 3;

// Player 0 gives supplies with the kit given; players 1 and 2 are team-mates, 3 an enemy.
struct Supply : ::testing::Test {
  std::unique_ptr<Game> g;
  life::SupplyState state;
  life::WalkRecord walk;
  life::FireState fire;
  std::vector<uint64_t> leave_alone;
  std::vector<sim::ControlInput> out;
  sim::BotView view;

  void start(uint64_t kit) {
    g = std::make_unique<Game>(
        std::vector<std::pair<Side, uint64_t>>{{Side::One, kit}, {Side::One, 0}, {Side::One, 0}, {Side::Two, 0}});
    g->park_others();
    g->place(0, OPEN_X, OPEN_Z);
    next();
  }
  void next() { view = g->view(0); }
  bool seek(const VehicleTuning& tuning = {}) {
    out.clear();
    return life::seek_supply(out, state, view, bot_api::player_views(view), tuning, leave_alone, walk, fire);
  }
  static void wound(sim::ControlObject& o, float share) {
    ASSERT_TRUE(o.armour);
    o.armour->hit_points = share * o.armour->max_hit_points;
  }
};

TEST_F(Supply, AMedicBelowSixTenthsHealsItselfAtSixTenthsNot) {
  start(MEDIC);
  ASSERT_TRUE(life::kit_slot(view, "medpack"));
  for (const auto& [share, heals] : {std::pair{0.55f, true}, std::pair{0.6f, false}}) {
    SCOPED_TRACE(share);
    state = {};
    g->soldier(0).armour->max_hit_points = 100;
    wound(g->soldier(0), share);
    next();
    EXPECT_EQ(view.health < 0.6f, heals);
    EXPECT_EQ(seek(), heals);
    EXPECT_EQ(state.task, heals ? SupplyTask::HealSelf : SupplyTask::None);
    if (heals) {
      ASSERT_FALSE(out.empty());
      const uint64_t slot = *life::kit_slot(view, "medpack");
      const bool presses = out.back().input == life::INPUT_FIRE || out.back().input == life::INPUT_SLOT_BASE + slot;
      EXPECT_TRUE(presses) << "the pack's slot, or its trigger once held";
    } else {
      EXPECT_EQ(state.next_check, view.time + 1.0);
    }
  }
}

TEST_F(Supply, TheMateSearchReachesThirtyMetresTimesK) {
  start(MEDIC);
  struct Case {
    float metres;
    bool berlin, found;
  } cases[] = {{17, true, true}, {20, true, false}, {17, false, true}, {20, false, true}, {29, false, true},
               {31, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.metres) + (c.berlin ? " berlin" : ""));
    g->place(1, OPEN_X + c.metres, OPEN_Z);
    wound(g->soldier(1), 0.5f);
    next();
    const float k = c.berlin ? 0.6f : 1.0f;
    const std::optional<uint64_t> mate = life::wounded_mate(bot_api::player_views(view), view, k);
    EXPECT_EQ(mate.has_value(), c.found);
    if (mate) {
      EXPECT_EQ(*mate, g->players[1].value);
    }
    state = {};
    seek(c.berlin ? life::vehicle_tuning("berlin") : VehicleTuning{});
    EXPECT_EQ(state.task == SupplyTask::HealMate, c.found);
  }
}

TEST_F(Supply, AnEngineerRepairsAnEmptyVehicleWithin70TimesK) {
  start(ENGINEER);
  ASSERT_TRUE(life::kit_slot(view, "repairpack"));
  struct Case {
    float metres;
    bool berlin, found;
  } cases[] = {{40, true, true}, {45, true, false}, {45, false, true}, {68, false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.metres) + (c.berlin ? " berlin" : ""));
    const sim::ObjectRow car = g->vehicle("Willys", OPEN_X, OPEN_Z + c.metres);
    wound(g->sim.control_objects[car], 0.5f);
    next();
    state = {};
    seek(c.berlin ? life::vehicle_tuning("berlin") : VehicleTuning{});
    EXPECT_EQ(state.task == SupplyTask::Repair, c.found);
    if (c.found) {
      EXPECT_EQ(state.target, car.value);
    }
    g->sim.control_objects[car].mover.body.position.x += 1200;
  }
}

TEST_F(Supply, OrdersComeBeforeTheOwnSearch) {
  start(MEDIC);
  g->place(1, OPEN_X + 5, OPEN_Z);
  g->place(2, OPEN_X + 12, OPEN_Z);
  wound(g->soldier(1), 0.5f);
  wound(g->soldier(2), 0.5f);
  next();
  seek();
  EXPECT_EQ(state.target, g->players[1].value) << "the nearer mate by the own search";
  state = {};
  state.heal_order = 1;
  state.heal_player = g->players[2].value;
  seek();
  EXPECT_EQ(state.task, SupplyTask::HealMate);
  EXPECT_EQ(state.target, g->players[2].value) << "the ordered mate first";
}

TEST_F(Supply, ARepairThatTimesOutLeavesItsVehicleAloneAndRestsSixSeconds) {
  start(ENGINEER);
  const sim::ObjectRow car = g->vehicle("Willys", OPEN_X, OPEN_Z + 30);
  wound(g->sim.control_objects[car], 0.5f);
  next();
  ASSERT_TRUE(seek());
  ASSERT_EQ(state.task, SupplyTask::Repair);
  const double started = state.started;
  while (view.time - started <= 25.0 + 1.0 / 30) {
    next();
    seek();
    if (state.task == SupplyTask::None) break;
  }
  EXPECT_EQ(state.task, SupplyTask::None);
  EXPECT_GT(view.time - started, 25.0);
  EXPECT_TRUE(life::contains_row(leave_alone, car.value));
  EXPECT_EQ(state.next_check, view.time + 6.0);
  ASSERT_TRUE(fire.request);
  EXPECT_EQ(fire.request->slot, life::SLOT_MAIN);
  // A fight drops the task at once.
  state = {};
  fire.has_target = true;
  EXPECT_FALSE(seek());
}

// A swimmer mends nothing and does not heal himself: his repair or self-heal ends as a timed-out one does (a
// repair's vehicle left alone, six seconds' rest) and none starts while he swims. Off the island's east shore,
// where an engineer swam to a helicopter sunk there and stood in the water mending it; a medic who sank into the
// shallows while healing himself stood there until his health was up. A medic in the water heals a mate on: one
// who did not stood in the water by the mate he was brought to. A wounded medic who swims heals himself once
// he is on land.
TEST_F(Supply, ASwimmerEndsHisRepairAndSelfHealAndStartsNoneButHealsAMateOn) {
  constexpr float SEA_X = 1419.5f, SEA_Z = 668.5f;
  struct Case {
    uint64_t kit;
    SupplyTask task;
    bool ends;
  } cases[] = {{MEDIC, SupplyTask::HealMate, false},
               {MEDIC, SupplyTask::HealSelf, true},
               {ENGINEER, SupplyTask::Repair, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.task));
    start(c.kit);
    state = {};
    const float water = static_cast<float>(g->sim.level.world.water_level);
    ASSERT_LT(g->ground(SEA_X, SEA_Z), water - 2.0f) << "the sea is deep there";
    g->soldier(0).armour->max_hit_points = 100;
    wound(g->soldier(0), 0.5f);
    const bool mate = c.task == SupplyTask::HealMate;
    if (mate) {
      g->place(1, OPEN_X + 5, OPEN_Z);
      wound(g->soldier(1), 0.5f);
    }
    const sim::ObjectRow car = g->vehicle("Willys", OPEN_X, OPEN_Z + 20);
    wound(g->sim.control_objects[car], 0.5f);
    next();
    ASSERT_TRUE(seek()) << "on land the task starts";
    ASSERT_EQ(state.task, c.task);
    // He floats 0.4 m under the surface, and so does the mate he heals, beside him.
    g->soldier(0).mover.body.position = sim::Vec3{SEA_X, water - 0.4f, SEA_Z};
    if (mate) g->soldier(1).mover.body.position = sim::Vec3{SEA_X + 2, water - 0.4f, SEA_Z};
    next();
    EXPECT_EQ(seek(), !c.ends);
    EXPECT_EQ(state.task, c.ends ? SupplyTask::None : c.task);
    EXPECT_EQ(life::contains_row(leave_alone, car.value), c.task == SupplyTask::Repair);
    if (c.ends) {
      EXPECT_EQ(state.next_check, view.time + 6.0);
      state.next_check = 0;
      EXPECT_FALSE(seek()) << "no task starts in the water";
      EXPECT_EQ(state.task, SupplyTask::None);
    }
    leave_alone.clear();
  }
  start(MEDIC);
  state = {};
  const float water = static_cast<float>(g->sim.level.world.water_level);
  g->soldier(0).armour->max_hit_points = 100;
  wound(g->soldier(0), 0.3f);
  g->soldier(0).mover.body.position = sim::Vec3{SEA_X, water - 0.4f, SEA_Z};
  next();
  EXPECT_FALSE(seek()) << "no heal of his own starts in the water";
  EXPECT_EQ(state.task, SupplyTask::None);
  g->place(0, OPEN_X, OPEN_Z);
  next();
  state.next_check = 0;
  EXPECT_TRUE(seek()) << "on land it starts";
  EXPECT_EQ(state.task, SupplyTask::HealSelf);
}

}  // namespace
