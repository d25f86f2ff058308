// The bots' vehicle questions on hand-made crafts: the class table in its order of tests, an engine tilted 45
// degrees counting as vertical, and the lift sign of a plane's vertical engine by its throttle axis. Whether a boat
// is a submarine comes from its template's "submarinedata", so those boats are built from templates.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "physics/craft_drive.h"
#include "sim/create/vehicles.h"
#include "support/object_level.h"

namespace {

using craft::VehicleKind;

// The rows of these matrices are the part's axes in the vehicle's frame, so the last row is the
// thrust direction: (0, 0, 1) here, (0, 1, 0) for UP.
constexpr sim::Mat3 FORWARD = sim::IDENTITY3;
constexpr sim::Mat3 UP = {1, 0, 0, 0, 0, -1, 0, 1, 0};                           // thrust axis (z) up
// The last row has equal shares up and forward, which puts this engine right on the border between
// vertical and horizontal.
constexpr sim::Mat3 TILTED = {1, 0, 0, 0, 0.70710677f, -0.70710677f, 0, 0.70710677f, 0.70710677f};  // 45 degrees

// An engine with no throttle_accel gets no input axis at all. A NaN passes the test against 0,
// since NaN differs from every number, so the NaN case below does get its axis. Input 3 is the
// throttle, and the acceleration goes in x to match axis 0.
sim::CraftPart engine(uint32_t type, float torque, sim::Mat3 rotation = FORWARD, float throttle_accel = 0) {
  sim::RotationalBundle bundle;
  if (throttle_accel != 0) {
    bundle.input_axis[0] = 3;
    bundle.acceleration = {throttle_accel, 0, 0};
  }
  return {.bundle = bundle, .name = "Engine", .kind = sim::CraftPartKind::Engine,
          .data = sim::EnginePart{.engine_type = type, .torque = torque}, .rotation = rotation};
}

// In the class table the airship differs from the vehicle with one horizontal and one vertical
// engine by this part alone, and that turns Plane into Airship.
sim::CraftPart airship_float() {
  return {.bundle = sim::RotationalBundle{}, .name = "Float", .kind = sim::CraftPartKind::FloatingBundle,
          .data = sim::FloatingBundlePart{.hull_height = 2000, .float_min_lift = 1}};
}

// Everything but the parts keeps its default, so the answers depend on the parts alone unless a
// test sets more, as the fixed gun does.
sim::ControlObject vehicle(std::vector<sim::CraftPart> parts) {
  sim::ControlObject o;
  o.mover.craft.parts = std::move(parts);
  return o;
}

// A boat on one ship engine, built from its template; `submarine_data` is the line's values, none for no line.
sim::ControlObject boat(std::optional<std::string> submarine_data) {
  std::string script =
      "ObjectTemplate.create PlayerControlObject U_Boat\r\nObjectTemplate.hasMobilePhysics 1\r\n"
      "ObjectTemplate.addTemplate U_Boat_Engine\r\n"
      "ObjectTemplate.create Engine U_Boat_Engine\r\nObjectTemplate.setEngineType c_ETShip\r\n"
      "ObjectTemplate.setTorque 60\r\n";
  // The engine is the active template at this point, so U_Boat has to be made active again or the
  // line would go to the engine.
  if (submarine_data) {
    script += "ObjectTemplate.active U_Boat\r\nObjectTemplate.submarineData " + *submarine_data + "\r\n";
  }
  const sim::testing::ObjectLevel o(script);
  std::optional<sim::ControlObject> v = create::build_control_object(o.level(), "U_Boat");
  EXPECT_TRUE(v);
  // After a failed build the caller gets an object without engines. That classes as Other, which
  // matches neither Ship nor Submarine, so the comparison fails too.
  return v ? *v : sim::ControlObject{};
}

TEST(CraftQueries, AShipIsASubmarineWhenItsTemplateHasSevenNumbersOfSubmarineData) {
  struct Case {
    std::optional<std::string> submarine_data;
    VehicleKind kind;
  };
  // Six numbers are too few and the boat stays a ship; an eighth does no harm.
  const Case cases[] = {
      {std::nullopt, VehicleKind::Ship},
      {"0.02 0.1 5 0 2 30 10", VehicleKind::Submarine},
      {"0.02 0.1 5 0 2 30", VehicleKind::Ship},
      {"0.02 0.1 5 0 2 30 10 7", VehicleKind::Submarine},
  };
  // One list serves all the boats, so what an earlier vehicle left in it must not change a later
  // answer.
  std::vector<craft::PartPose> poses;
  for (const Case& c : cases) {
    EXPECT_EQ(craft::vehicle_class(boat(c.submarine_data), poses), c.kind) << c.submarine_data.value_or("none");
  }
}

TEST(CraftQueries, VehiclesFallIntoTheClassOfTheFirstRuleThatHolds) {
  using sim::ENGINE_THRUST, sim::ENGINE_WHEELS, sim::ENGINE_TRACKS, sim::ENGINE_WATER;
  struct Case {
    const char* what;
    sim::ControlObject vehicle;
    VehicleKind kind;
  };
  // Its wheel engine alone would make it a car, so this case shows that the fixed test comes
  // before the engine tests.
  sim::ControlObject fixed_gun = vehicle({engine(ENGINE_WHEELS, 60)});
  fixed_gun.mover.fixed = true;
  const sim::ControlObject submarine = boat("1 2 3 4 5 6 7");
  // Cases that meet two rules pin the order: tracks win over a ship engine, and a float wins over
  // the engines that make a plane. Vertical thrust makes a helicopter only when no horizontal
  // engine stands beside it. An engine with both the thrust and the water bit counts as a ship's.
  const Case cases[] = {
      {"a fixed body", fixed_gun, VehicleKind::Fixed},
      {"a tank with a ship engine too", vehicle({engine(ENGINE_WATER, 60), engine(ENGINE_TRACKS, 60)}),
       VehicleKind::Tank},
      {"a car", vehicle({engine(ENGINE_WHEELS, 60)}), VehicleKind::Car},
      {"a boat", vehicle({engine(ENGINE_WATER, 60)}), VehicleKind::Ship},
      {"a submarine", submarine, VehicleKind::Submarine},
      {"no engines", vehicle({}), VehicleKind::Other},
      {"a helicopter", vehicle({engine(ENGINE_THRUST, 60, UP)}), VehicleKind::Helicopter},
      {"an engine tilted 45 degrees is vertical", vehicle({engine(ENGINE_THRUST, 60, TILTED)}),
       VehicleKind::Helicopter},
      {"one horizontal and one vertical engine", vehicle({engine(ENGINE_THRUST, 60), engine(ENGINE_THRUST, 60, UP)}),
       VehicleKind::Plane},
      {"an airship", vehicle({airship_float(), engine(ENGINE_THRUST, 60), engine(ENGINE_THRUST, 60, UP)}),
       VehicleKind::Airship},
      {"a plane", vehicle({engine(ENGINE_THRUST, 60)}), VehicleKind::Plane},
      {"a rocket-and-ship engine gives no thrust", vehicle({engine(ENGINE_THRUST | ENGINE_WATER, 60)}),
       VehicleKind::Ship},
  };
  std::vector<craft::PartPose> poses;
  for (const Case& c : cases) {
    const VehicleKind kind = craft::vehicle_class(c.vehicle, poses);
    EXPECT_EQ(kind, c.kind) << c.what << ": " << craft::name(kind);
  }
}

TEST(CraftQueries, TheThrustSplitSumsTemplateTorques) {
  // The torques all differ, so a sum shows which engines went into it; the 99 of the wheel engine
  // must appear in neither.
  const sim::ControlObject v = vehicle({engine(sim::ENGINE_THRUST, 60), engine(sim::ENGINE_THRUST, 25, UP),
                                        engine(sim::ENGINE_WHEELS, 99)});
  std::vector<craft::PartPose> poses;
  const craft::ThrustSplit s = craft::thrust_split(v, poses);
  EXPECT_EQ(s.vertical, 25.0f);
  EXPECT_EQ(s.horizontal, 60.0f);
}

TEST(CraftQueries, ThePlanesLiftSignFollowsItsVerticalEnginesThrottleAxis) {
  struct Case {
    const char* what;
    sim::ControlObject vehicle;
    float sign;
  };
  // The sign is that of the vertical engine's acceleration on its throttle axis, 0.5 giving 1 and
  // -0.5 giving -1. It is 0 when that engine has no such axis or the vehicle is not classed as a
  // plane.
  const Case cases[] = {
      {"throttle forward", vehicle({engine(sim::ENGINE_THRUST, 60), engine(sim::ENGINE_THRUST, 60, UP, 0.5f)}), 1},
      {"throttle reversed", vehicle({engine(sim::ENGINE_THRUST, 60), engine(sim::ENGINE_THRUST, 60, UP, -0.5f)}),
       -1},
      {"a horizontal engine's throttle does not count",
       vehicle({engine(sim::ENGINE_THRUST, 60, FORWARD, 0.5f), engine(sim::ENGINE_THRUST, 60, UP)}), 0},
      {"a helicopter is not a plane", vehicle({engine(sim::ENGINE_THRUST, 60, UP, 0.5f)}), 0},
      {"an airship's float gives 0",
       vehicle({airship_float(), engine(sim::ENGINE_THRUST, 60), engine(sim::ENGINE_THRUST, 10, UP, 0.5f)}), 0},
  };
  std::vector<craft::PartPose> poses;
  for (const Case& c : cases) {
    EXPECT_EQ(craft::lift_throttle_sign(c.vehicle, craft::vehicle_class(c.vehicle, poses), poses), c.sign) << c.what;
  }
  // A NaN acceleration has no sign, and it has to come back as NaN, not as 0 or 1. The class is
  // passed in directly here, and the pose list is the one already used by the loop.
  const sim::ControlObject nan_axis =
      vehicle({engine(sim::ENGINE_THRUST, 60), engine(sim::ENGINE_THRUST, 60, UP, std::nanf(""))});
  EXPECT_TRUE(std::isnan(craft::lift_throttle_sign(nan_axis, VehicleKind::Plane, poses)));
}

}  // namespace
