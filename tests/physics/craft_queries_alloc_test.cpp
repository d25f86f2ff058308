// The bots ask a vehicle's class, thrust split and lift sign every step: with the pose list they keep, asking again
// allocates nothing. The forces of a vehicle that rests and wakes again refill its kept list without allocating,
// whatever its parts are named. This program counts the allocations of both.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "physics/craft_drive.h"
#include "physics/craft_step.h"
#include "sim/create/vehicles.h"
#include "support/counting_new.h"
#include "support/object_level.h"

namespace {

// A plane with a forward engine and a lifting engine under a throttle axis, as a mod writes it.
constexpr const char* PLANE =
    "ObjectTemplate.create PlayerControlObject Fw_Test\r\nObjectTemplate.hasMobilePhysics 1\r\n"
    "ObjectTemplate.addTemplate Fw_Test_Forward_Engine\r\nObjectTemplate.addTemplate Fw_Test_Lifting_Engine\r\n"
    "ObjectTemplate.setRotation 0/-90/0\r\n"
    "ObjectTemplate.create Engine Fw_Test_Forward_Engine\r\nObjectTemplate.setEngineType c_ETPlane\r\n"
    "ObjectTemplate.setTorque 60\r\n"
    "ObjectTemplate.create Engine Fw_Test_Lifting_Engine\r\nObjectTemplate.setEngineType c_ETPlane\r\n"
    "ObjectTemplate.setTorque 20\r\nObjectTemplate.setInputToYaw c_PIThrottle\r\n"
    "ObjectTemplate.setAcceleration 0.5/0/0\r\n";

TEST(CraftQueryAllocations, AskingAgainWithTheKeptPosesAllocatesNothing) {
  const sim::testing::ObjectLevel o(PLANE);
  const std::optional<sim::ControlObject> plane = create::build_control_object(o.level(), "Fw_Test");
  ASSERT_TRUE(plane);
  std::vector<craft::PartPose> poses;
  const craft::VehicleKind kind = craft::vehicle_class(*plane, poses);
  ASSERT_EQ(kind, craft::VehicleKind::Plane);
  const float sign = craft::lift_throttle_sign(*plane, kind, poses);
  ASSERT_EQ(sign, 1.0f);
  const craft::ThrustSplit split = craft::thrust_split(*plane, poses);
  ASSERT_EQ(split.horizontal, 60.0f);
  ASSERT_EQ(split.vertical, 20.0f);

  const uint64_t allocations = counting_new::allocations_of([&] {
    for (int i = 0; i < 100; ++i) {
      EXPECT_EQ(craft::vehicle_class(*plane, poses), kind);
      EXPECT_EQ(craft::lift_throttle_sign(*plane, kind, poses), sign);
      EXPECT_EQ(craft::thrust_split(*plane, poses).vertical, split.vertical);
    }
  });
  EXPECT_EQ(allocations, 0u);
}

TEST(CraftForceAllocations, AVehicleThatRestsAndWakesRefillsItsForcesWithoutAllocating) {
  const sim::testing::ObjectLevel o(PLANE);
  std::optional<sim::ControlObject> plane = create::build_control_object(o.level(), "Fw_Test");
  ASSERT_TRUE(plane);
  sim::Craft& craft = plane->mover.craft;
  sim::BodyState& body = plane->mover.body;
  const auto throttle = [&](float output) {
    for (sim::CraftPart& part : craft.parts) {
      if (sim::EnginePart* e = sim::engine_of(part)) e->state.output = output;
    }
  };
  // Engines off and the body's count-down run out: it rests and puts no forces; engines on wake it again.
  const auto rest_and_wake = [&] {
    throttle(0);
    body.rest_counter = 0;
    craft::forces(craft, body, {});
    EXPECT_TRUE(craft.forces.empty()) << "a resting body puts no forces";
    throttle(1);
    craft::forces(craft, body, {});
  };
  rest_and_wake();
  ASSERT_EQ(craft.forces.size(), 2u);
  EXPECT_EQ(craft.parts[craft.forces[0].part].name, "Fw_Test_Forward_Engine");
  EXPECT_EQ(craft.parts[craft.forces[1].part].name, "Fw_Test_Lifting_Engine");
  const uint64_t allocations = counting_new::allocations_of([&] {
    for (int i = 0; i < 100; ++i) rest_and_wake();
  });
  EXPECT_EQ(craft.forces.size(), 2u);
  EXPECT_EQ(allocations, 0u);
}

}  // namespace
