// The bots ask a vehicle's class, thrust split and lift sign every step: with the pose list they keep, asking again
// allocates nothing. This program counts the allocations of the asking.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "physics/craft_drive.h"
#include "sim/create/vehicles.h"
#include "support/counting_new.h"
#include "support/object_level.h"

namespace {

// A plane with a forward engine and a lifting engine under a throttle axis, as a mod writes it.
constexpr const char* PLANE =
    "ObjectTemplate.create PlayerControlObject Fw_Test\r\nObjectTemplate.hasMobilePhysics 1\r\n"
    "ObjectTemplate.addTemplate Fw_Test_Engine\r\nObjectTemplate.addTemplate Fw_Test_Lift\r\n"
    "ObjectTemplate.setRotation 0/-90/0\r\n"
    "ObjectTemplate.create Engine Fw_Test_Engine\r\nObjectTemplate.setEngineType c_ETPlane\r\n"
    "ObjectTemplate.setTorque 60\r\n"
    "ObjectTemplate.create Engine Fw_Test_Lift\r\nObjectTemplate.setEngineType c_ETPlane\r\n"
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

}  // namespace
