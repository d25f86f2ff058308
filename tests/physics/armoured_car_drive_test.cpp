// The squads' armoured car as the demo writes it, made by the object factory and driven through sim::tick by a
// scripted driver: the wheel turns it, and once the driver lets go of the throttle it slows down and stops, so a
// bot that drives it to a flag can stop there instead of rolling off the level.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/entry/entry.h"
#include "gamemaker/demo_range.h"
#include "scripted_driver.h"

namespace {

using sim::ObjectRow;
using sim::Vec3;

using drive_test::FLAT_X;
using drive_test::FLAT_Z;
using drive_test::heading_deg;

float ground_speed(const sim::BodyState& b) { return std::hypot(b.velocity.x, b.velocity.z); }

class ArmouredCarDrive : public drive_test::ScriptedDriver {};

TEST_F(ArmouredCarDrive, TheWheelTurnsItAndLettingGoOfTheThrottleStopsIt) {
  const sim::PlayerRow p = soldier_in_play();
  const ObjectRow soldier = *sim().players[p].soldier;
  const ObjectRow car = make(gamemaker::DEMO_ARMOURED_CAR, {FLAT_X, ground_at(FLAT_X, FLAT_Z), FLAT_Z});
  for (int i = 0; i < 150; ++i) sim::tick(sim());
  entry::enter_seat(sim(), soldier, car, 0);
  ASSERT_EQ(sim().control_objects[soldier].in_vehicle, car);

  const float start_heading = heading_deg(body(car));
  for (int i = 0; i < 120; ++i) drive(p, 1, 0);
  EXPECT_GT(ground_speed(body(car)), 5.0f) << "the throttle drives it";
  // Full wheel to one side for two seconds, then to the other: the car follows the wheel both ways.
  for (int i = 0; i < 60; ++i) drive(p, 1, 1);
  const float right = heading_deg(body(car)) - start_heading;
  EXPECT_GT(std::fabs(right), 20.0f) << "turned by the wheel";
  for (int i = 0; i < 120; ++i) drive(p, 1, -1);
  const float back = heading_deg(body(car)) - start_heading;
  EXPECT_LT(back * right, right * right) << "and back the other way";

  // The driver stays in his seat and lets go of the throttle.
  const float moving = ground_speed(body(car));
  for (int i = 0; i < 300; ++i) drive(p, 0, 0);
  EXPECT_LT(ground_speed(body(car)), 0.2f * moving) << "slowed from " << moving << " m/s";
}

}  // namespace
