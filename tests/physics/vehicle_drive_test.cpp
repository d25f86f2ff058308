// The demo jeep and lorry driven through sim::tick by a scripted driver: on flat ground the jeep rests on its
// sprung wheels; with the throttle held it speeds up, with the wheel turned it turns, released it slows down, and
// once its driver has left it stops rolling and comes to rest. Both vehicles' engines reset their throttle when
// it is let go and both hang their wheels on springs, as mods write them: an engine without the reset keeps its
// throttle open, and a lorry standing on two rigid axles is pushed out of the ground by each of them in turn and
// never settles. The cars the bots drive turn at their top speed without leaving their wheels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <span>
#include <string_view>
#include <vector>

#include "game/entry/entry.h"
#include "gamemaker/demo_contacts.h"
#include "gamemaker/demo_drive.h"
#include "gamemaker/demo_range.h"
#include "gamemaker/demo_vehicles.h"
#include "scripted_driver.h"

namespace {

using sim::ObjectRow;
using sim::Vec3;

using drive_test::FLAT_X;
using drive_test::FLAT_Z;
using drive_test::forward;
using drive_test::heading_deg;

float length(Vec3 v) { return std::sqrt(dot(v, v)); }

class VehicleDrive : public drive_test::ScriptedDriver {
 protected:
  float speed(ObjectRow row) { return dot(body(row).velocity, forward(body(row))); }
};

TEST_F(VehicleDrive, TheDemoGroundIsFlatWhereTheVehiclesAreDriven) {
  for (float dx : {-20.0f, 0.0f, 20.0f}) {
    for (float dz : {0.0f, 60.0f, 120.0f}) {
      EXPECT_GT(level_->world.height_normal(FLAT_X + dx, FLAT_Z + dz).normal.y, 0.995f) << dx << " " << dz;
    }
  }
}

TEST_F(VehicleDrive, TheJeepOnFlatGroundRestsOnItsWheelsAndStays) {
  const float ground = ground_at(FLAT_X, FLAT_Z);
  const ObjectRow jeep = make(gamemaker::DEMO_JEEP, {FLAT_X, ground + 0.3f, FLAT_Z});
  for (int i = 0; i < 200; ++i) sim::tick(sim());
  const Vec3 settled = body(jeep).position;
  EXPECT_EQ(body(jeep).rest_counter, 0) << "it has come to rest";
  // The hull's floor is the body's origin: the springs hold it off the ground.
  EXPECT_GT(settled.y, ground + 0.05f);
  EXPECT_LT(settled.y, ground + 0.3f);
  EXPECT_GT(body(jeep).orientation[4], 0.999f) << "level";
  for (int i = 0; i < 300; ++i) sim::tick(sim());
  EXPECT_LT(length(body(jeep).position - settled), 1e-3f) << "and stays";
}

TEST_F(VehicleDrive, WithAScriptedDriverTheJeepSpeedsUpTurnsSlowsWhenReleasedAndStopsOnceItsDriverLeaves) {
  const sim::PlayerRow p = soldier_in_play();
  const ObjectRow soldier = *sim().players[p].soldier;
  const ObjectRow jeep = make(gamemaker::DEMO_JEEP, {FLAT_X, ground_at(FLAT_X, FLAT_Z) + 0.3f, FLAT_Z});
  for (int i = 0; i < 30; ++i) sim::tick(sim());
  // The front wheels roll only while somebody drives: their grip mode reads 0x08 empty and 0x0A driven; the rear
  // wheels grip by their engine whoever sits there.
  const auto modes = [&] {
    std::vector<int> m;
    for (const sim::MoverPart& part : sim().control_objects[jeep].mover.parts) m.push_back(part.contact_flag);
    return m;
  };
  const std::vector<int> empty = modes();
  ASSERT_EQ(std::count(empty.begin(), empty.end(), 0x08), 2);
  ASSERT_EQ(std::count(empty.begin(), empty.end(), 0x04), 2);
  entry::enter_seat(sim(), soldier, jeep, 0);
  std::vector<int> driven = empty;
  std::replace(driven.begin(), driven.end(), 0x08, 0x0A);
  EXPECT_EQ(modes(), driven);

  // Throttle: it speeds up, straight ahead.
  float half = 0;
  for (int i = 0; i < 60; ++i) {
    drive(p, 1, 0);
    if (i == 29) half = speed(jeep);
  }
  const float fast = speed(jeep);
  EXPECT_GT(half, 1.0f);
  EXPECT_GT(fast, half + 1.0f) << "still speeding up";
  EXPECT_NEAR(heading_deg(body(jeep)), 0, 2);

  // Half the wheel to the right for a second: the front wheels turn and the jeep follows them.
  for (int i = 0; i < 30; ++i) drive(p, 1, 0.5f);
  const float turned = heading_deg(body(jeep));
  EXPECT_GT(turned, 10.0f);
  EXPECT_LT(turned, 120.0f);
  EXPECT_GT(body(jeep).velocity.x, 1.0f) << "its way bends with it";

  // Released: the engine's throttle falls back and the jeep slows down, never faster than when let go.
  const float let_go = length(body(jeep).velocity);
  float most = 0;
  for (int i = 0; i < 90; ++i) {
    drive(p, 0, 0);
    if (i >= 10) most = std::max(most, length(body(jeep).velocity));
  }
  EXPECT_LT(most, let_go);
  EXPECT_LT(length(body(jeep).velocity), 0.5f * let_go);

  // Once the driver has left, its wheels hold: it stops rolling and comes to rest.
  for (int i = 0; i < 30; ++i) drive(p, 1, 0);
  ASSERT_GT(length(body(jeep).velocity), 2.0f);
  entry::exit_vehicle(sim(), soldier, jeep);
  EXPECT_EQ(modes(), empty);
  for (int i = 0; i < 60; ++i) sim::tick(sim());
  EXPECT_LT(length(body(jeep).velocity), 0.05f);
  for (int i = 0; i < 240; ++i) sim::tick(sim());
  EXPECT_EQ(body(jeep).rest_counter, 0);
}

TEST_F(VehicleDrive, TheLorryLeftByItsDriverStopsRollingAndComesToRest) {
  const sim::PlayerRow p = soldier_in_play();
  const ObjectRow soldier = *sim().players[p].soldier;
  const ObjectRow truck = make(gamemaker::DEMO_TRUCK, {FLAT_X, ground_at(FLAT_X, FLAT_Z) + 0.3f, FLAT_Z});
  entry::enter_seat(sim(), soldier, truck, 0);
  for (int i = 0; i < 60; ++i) drive(p, 1, 0);
  const float let_go = speed(truck);
  ASSERT_GT(let_go, 5.0f);
  // The throttle closes over half a second and the engines' output follows it: within that the lorry may still
  // gain a little, then it slows.
  float most = 0;
  for (int i = 0; i < 30; ++i) {
    drive(p, 0, 0);
    most = std::max(most, speed(truck));
  }
  EXPECT_LT(most, let_go + 1.0f);
  EXPECT_LT(speed(truck), let_go - 1.0f);
  entry::exit_vehicle(sim(), soldier, truck);
  for (int i = 0; i < 90; ++i) sim::tick(sim());
  EXPECT_LT(length(body(truck).velocity), 0.1f);
  for (int i = 0; i < 300; ++i) sim::tick(sim());
  EXPECT_EQ(body(truck).rest_counter, 0);
}

TEST_F(VehicleDrive, TheTanksTracksAndEachOfTheLorrysAxlesCarryTheirEnginesLoadAndRestOnceLeft) {
  struct Case {
    std::string_view vehicle;
    size_t engines;
  };
  const Case cases[] = {{gamemaker::DEMO_TANK, 1}, {gamemaker::DEMO_TRUCK, 2}, {gamemaker::DEMO_JEEP, 1}};
  const sim::PlayerRow p = soldier_in_play();
  const ObjectRow soldier = *sim().players[p].soldier;
  float x = FLAT_X - 20;
  for (const Case& c : cases) {
    const ObjectRow row = make(c.vehicle, {x, ground_at(x, FLAT_Z) + 0.3f, FLAT_Z});
    x += 20;
    for (int i = 0; i < 30; ++i) sim::tick(sim());
    entry::enter_seat(sim(), soldier, row, 0);
    std::map<std::string, int> loaded;  // ticks in which each engine pulled against its wheels
    for (int i = 0; i < 60; ++i) {
      drive(p, 1, 0);
      for (const sim::CraftPart& part : sim().control_objects[row].mover.craft.parts) {
        const sim::EnginePart* e = sim::engine_of(part);
        if (e && e->state.load > 0) loaded[part.name] += 1;
      }
    }
    EXPECT_EQ(loaded.size(), c.engines) << c.vehicle;
    for (const auto& [engine, ticks] : loaded) EXPECT_GT(ticks, 30) << engine;
    EXPECT_GT(speed(row), 3.0f) << c.vehicle;
    entry::exit_vehicle(sim(), soldier, row);
    for (int i = 0; i < 400; ++i) sim::tick(sim());
    EXPECT_EQ(body(row).rest_counter, 0) << c.vehicle;
    EXPECT_NEAR(body(row).position.y, ground_at(body(row).position.x, body(row).position.z), 0.5f) << c.vehicle;
  }
}

// The cars the bots drive, at full throttle until they run at their top speed and then with the wheel hard over
// one way and then the other: each turns both ways and stays on its four wheels.
TEST_F(VehicleDrive, EachCarTheBotsDriveTurnsAtItsTopSpeedAndStaysOnItsWheels) {
  struct Case {
    std::string_view vehicle;
    float top_speed;  // at least, on the flat [m/s]
  };
  const Case cases[] = {
      {gamemaker::DEMO_ARMOURED_CAR, 15},
      {gamemaker::DEMO_WORN_TRUCK, 11},
      {gamemaker::DEMO_AMPHIBIOUS_CAR, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vehicle);
    // Each car on its own in a fresh round, so that none runs into another.
    sim_.reset();
    level_.reset();
    SetUp();
    const sim::PlayerRow p = soldier_in_play();
    const ObjectRow soldier = *sim().players[p].soldier;
    const ObjectRow car = make(c.vehicle, {FLAT_X, ground_at(FLAT_X, FLAT_Z) + 0.3f, FLAT_Z});
    for (int i = 0; i < 60; ++i) sim::tick(sim());
    entry::enter_seat(sim(), soldier, car, 0);
    ASSERT_EQ(sim().control_objects[soldier].in_vehicle, car);
    float least_up = 1;   // the hull's up vector's height, at its lowest
    float slowest = 1e9f;  // its speed through the turns, at its lowest [m/s]
    float turned = 0;      // its heading's change so far, unwrapped [deg]
    const auto step = [&](float yaw) {
      const float before = heading_deg(body(car));
      drive(p, 1, yaw);
      least_up = std::min(least_up, body(car).orientation[4]);
      turned += std::remainder(heading_deg(body(car)) - before, 360.0f);
    };
    for (int i = 0; i < 300; ++i) step(0);
    const float top = speed(car);
    EXPECT_GT(top, c.top_speed);
    EXPECT_LT(std::fabs(turned), 5.0f) << "straight on while the wheel is straight";
    const float start = turned;
    float right = 0, left = 0;
    for (int i = 0; i < 90; ++i) {
      step(1);
      slowest = std::min(slowest, speed(car));
      right = std::max(right, turned - start);
    }
    const float most_right = turned;
    for (int i = 0; i < 120; ++i) {
      step(-1);
      slowest = std::min(slowest, speed(car));
      left = std::max(left, most_right - turned);
    }
    EXPECT_GT(right, 45.0f);
    EXPECT_GT(left, 45.0f);
    EXPECT_GT(slowest, 0.8f * top) << "through the turns at about its top speed";
    EXPECT_GT(least_up, 0.95f) << "on its wheels";
  }
}

}  // namespace
