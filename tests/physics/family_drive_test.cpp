// The base game's tanks and cars as the demo writes them, made by the object factory and driven through sim::tick
// by a scripted driver: each rests on its sprung wheels or track runs with its hull off the ground, the bots class
// it as a tank or a car by its engine, the throttle drives it ahead, the wheel turns it, and left by its driver it
// comes to rest on the ground.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>
#include <vector>

#include "game/entry/entry.h"
#include "physics/craft_drive.h"
#include "scripted_driver.h"

namespace {

using sim::ObjectRow;
using sim::Vec3;

using drive_test::FLAT_X;
using drive_test::FLAT_Z;
using drive_test::forward;
using drive_test::heading_deg;

float ground_distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

class FamilyDrive : public drive_test::ScriptedDriver {};

TEST_F(FamilyDrive, TheTanksAndTheCarsRestOnTheirWheelsDriveAheadTurnAndStopOnceLeft) {
  struct Case {
    std::string_view vehicle;
    craft::VehicleKind kind;
    float ahead_m;  // at least, after 4 s on full throttle
  };
  const Case cases[] = {{"Sherman", craft::VehicleKind::Tank, 15},
                        {"Tiger", craft::VehicleKind::Tank, 15},
                        {"T34", craft::VehicleKind::Tank, 15},
                        {"M10", craft::VehicleKind::Tank, 15},
                        {"Kubelwagen", craft::VehicleKind::Car, 20},
                        {"Jeep", craft::VehicleKind::Car, 20}};
  const sim::PlayerRow p = soldier_in_play();
  const ObjectRow soldier = *sim().players[p].soldier;
  float x = FLAT_X - 60;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vehicle);
    const float ground = ground_at(x, FLAT_Z);
    const ObjectRow row = make(c.vehicle, {x, ground, FLAT_Z});
    x += 30;
    for (int i = 0; i < 150; ++i) sim::tick(sim());
    // The hull's floor is the body's origin: the springs hold it off the ground.
    EXPECT_GT(body(row).position.y, ground + 0.05f);
    EXPECT_LT(body(row).position.y, ground + 0.3f);
    EXPECT_GT(body(row).orientation[4], 0.999f) << "level";
    std::vector<craft::PartPose> poses;
    EXPECT_EQ(craft::vehicle_class(sim().control_objects[row], poses), c.kind);

    entry::enter_seat(sim(), soldier, row, 0);
    const Vec3 start = body(row).position;
    for (int i = 0; i < 120; ++i) drive(p, 1, 0);
    EXPECT_GT(dot(body(row).position - start, Vec3{0, 0, 1}), c.ahead_m) << "ahead";
    EXPECT_NEAR(heading_deg(body(row)), 0, 3) << "straight";
    // Full wheel to the right for two seconds: the front pair turns and the vehicle follows it.
    for (int i = 0; i < 60; ++i) drive(p, 1, 1);
    EXPECT_GT(heading_deg(body(row)), 20.0f) << "turned right";
    EXPECT_NEAR(body(row).position.y, ground_at(body(row).position.x, body(row).position.z), 0.6f) << "on the ground";

    const Vec3 left_at = body(row).position;
    entry::exit_vehicle(sim(), soldier, row);
    for (int i = 0; i < 400; ++i) sim::tick(sim());
    EXPECT_EQ(body(row).rest_counter, 0) << "at rest";
    EXPECT_LT(ground_distance(body(row).position, left_at), 30.0f);
    EXPECT_NEAR(body(row).position.y, ground_at(body(row).position.x, body(row).position.z), 0.5f);
  }
}

}  // namespace
