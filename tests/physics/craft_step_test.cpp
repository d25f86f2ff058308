// The vehicle step and forces on crafts read from template text: the cases worked out in single precision
// (overheating, the camera's return, the thrust of one gear, the wing's stall curve, the floats at hull height),
// and templates whose values would divide by zero, run for 10,000 ticks with every running value finite.
#include "physics/craft_step.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "physics/physics.h"
#include "sim/create/bodies.h"
#include "support/object_level.h"

namespace {

using sim::testing::box_mesh_file;
using sim::testing::ObjectLevel;

constexpr float DT = 1.0f / 30.0f;
// The slots that the names c_PIThrottle and c_PIMouseLook resolve to in the scripts; the tests
// write the inputs by number.
constexpr size_t THROTTLE = 3;
constexpr size_t MOUSE_LOOK = 11;

// The level carries a box mesh, 2 wide, 1 high and 4 long, for scripts whose geometry names the
// file "box". It is declared first, so it is destroyed after the craft and the body built from it.
struct Vehicle {
  Vehicle(const std::string& script) : level(script, {{"standardmesh/box.sm", box_mesh_file({-1, 0, -2}, {1, 1, 2})}}) {}
  ObjectLevel level;
  sim::Craft craft;
  sim::BodyState body;
};

// The vehicle "V" of the script as the object factory reads it.
std::unique_ptr<Vehicle> vehicle(const std::string& script, float water_level = 0) {
  auto v = std::make_unique<Vehicle>(script);
  // The water level must be set before the craft is built, because no later call to prepare or
  // forces is handed the level.
  v->level.mutable_level().world.water_level = water_level;
  auto built = create::craft_from_template(v->level.level(), "V");
  EXPECT_TRUE(built);
  if (built) {
    v->craft = built->craft;
    v->body = built->body;
  }
  return v;
}

// A failed build leaves the craft without parts, and at() then throws instead of reading past the
// end of the list.
sim::EngineState& engine(Vehicle& v, size_t part = 0) { return sim::engine_of(v.craft.parts.at(part))->state; }

// The script ends with Motor as the active template, so a test can append more engine lines to it.
const std::string ENGINE_ON_THROTTLE =
    "ObjectTemplate.create PlayerControlObject V\nObjectTemplate.addTemplate Motor\n"
    "ObjectTemplate.create Engine Motor\nObjectTemplate.setMinRotation 0/0/-1\nObjectTemplate.setMaxRotation 0/0/1\n"
    "ObjectTemplate.setMaxSpeed 0/0/1\nObjectTemplate.setAcceleration 0/0/100\nObjectTemplate.setAutomaticReset 1\n"
    "ObjectTemplate.inputToRoll c_PIThrottle\n";

TEST(CraftPrepare, AnEngineAtFullOutputOverheatsOnTheThirdTick) {
  auto v = vehicle(ENGINE_ON_THROTTLE + "ObjectTemplate.heatIncrement 0.3\n");
  v->craft.inputs[THROTTLE] = 1;
  engine(*v).running = true;
  engine(*v).output = 1.2f;
  struct Tick {
    float output, heat;
    bool overheated;
  };
  // Each tick adds output times heatIncrement, 1.2 × 0.3 = 0.36. The third would reach 1.08, so
  // the heat is held at 1, the engine is marked overheated and its output drops to 0. With the
  // throttle still at full, the fourth tick changes nothing.
  const Tick ticks[] = {{1.2f, 0.36f, false}, {1.2f, 0.72f, false}, {0.0f, 1.0f, true}, {0.0f, 1.0f, true}};
  for (const Tick& t : ticks) {
    craft::prepare(v->craft, v->body, DT, {});
    EXPECT_FLOAT_EQ(engine(*v).output, t.output);
    EXPECT_FLOAT_EQ(engine(*v).heat, t.heat);
    EXPECT_EQ(engine(*v).overheated, t.overheated);
  }
}

TEST(CraftPrepare, ACameraReturnsAQuarterOfItsAnglesPerTickOnceMouseLookIsReleased) {
  auto v = vehicle(
      "ObjectTemplate.create PlayerControlObject V\nObjectTemplate.addTemplate Sight\n"
      "ObjectTemplate.create Camera Sight\nObjectTemplate.maxSpeed 90/45/0\nObjectTemplate.inputToYaw 6\n"
      "ObjectTemplate.inputToPitch c_PICameraY\nObjectTemplate.setToggleMouseLook 1\n");
  sim::RotationalBundle& b = *v->craft.parts.at(0).bundle;
  ASSERT_TRUE(b.toggle_mouse_look);
  // The angles are set by hand, and mouse look is the one input this test touches, so any change
  // comes from the return alone. One released tick takes off 10 of 40 and 5 of 20.
  b.angle = {40, 20, 0};
  v->craft.inputs[MOUSE_LOOK] = 1;  // held: the camera stays where it looks
  craft::prepare(v->craft, v->body, DT, {});
  EXPECT_EQ(b.angle, (sim::Vec3{40, 20, 0}));
  v->craft.inputs[MOUSE_LOOK] = 0.5f;  // not above 0.5: released
  craft::prepare(v->craft, v->body, DT, {});
  EXPECT_EQ(b.angle, (sim::Vec3{30, 15, 0}));
  EXPECT_EQ(b.speed, (sim::Vec3{}));
}

TEST(CraftPrepare, RememberedExcessInputAndAutomaticReset) {
  // Gun is added while Flap is the active template, so it is Flap's child. The craft's parts still
  // form one flat list, with the parent at 0 and the child at 1.
  auto v = vehicle(
      "ObjectTemplate.create PlayerControlObject V\nObjectTemplate.addTemplate Flap\n"
      "ObjectTemplate.create RotationalBundle Flap\nObjectTemplate.maxRotation 30/0/0\n"
      "ObjectTemplate.acceleration 60/0/0\nObjectTemplate.automaticReset 1\nObjectTemplate.inputToYaw c_PIYaw\n"
      "ObjectTemplate.addTemplate Gun\nObjectTemplate.create RotationalBundle Gun\n"
      "ObjectTemplate.rememberExcessInput 1\nObjectTemplate.inputToPitch 1\n");
  sim::RotationalBundle& flap = *v->craft.parts.at(0).bundle;
  v->craft.inputs[0] = 1;
  // At 60 degrees a second a tick turns the flap by 2 degrees, so 15 ticks reach the 30 of
  // maxRotation. The extra tick after them would give 32 if the limit did not hold.
  for (int i = 0; i < 15; ++i) craft::prepare(v->craft, v->body, DT, {});
  EXPECT_FLOAT_EQ(flap.angle.x, 30.0f) << "30 reached after 0.5 s";
  craft::prepare(v->craft, v->body, DT, {});
  EXPECT_FLOAT_EQ(flap.angle.x, 30.0f) << "and held";
  v->craft.inputs[0] = 0;
  for (int i = 0; i < 15; ++i) craft::prepare(v->craft, v->body, DT, {});
  // With the input at 0, automaticReset turns the flap back by the same 2 degrees a tick. The
  // small tolerance leaves room for the rounding of 15 single-precision steps.
  EXPECT_NEAR(flap.angle.x, 0.0f, 1e-4f) << "back at the same rate";

  sim::RotationalBundle& gun = *v->craft.parts.at(1).bundle;
  struct Step {
    float input, excess;
  };
  // The excess is the part of the input beyond 1: 5 leaves 4. The last step, -1, lies within the
  // range and also shows that the 4 is not carried over from the tick before.
  for (const Step& s : {Step{1, 0}, Step{5, 4}, Step{-1, 0}}) {
    v->craft.inputs[1] = s.input;
    craft::prepare(v->craft, v->body, DT, {});
    EXPECT_EQ(gun.excess.y, s.excess) << s.input;
  }
}

TEST(CraftForces, OneGearOfOneGivesThePartsThrust) {
  // Body and water both lie at height 0, and a plane engine exactly at the surface still pushes.
  // The type is written in capitals on purpose of the reader, which takes names in any case.
  auto v = vehicle(
      "ObjectTemplate.create PlayerControlObject V\nObjectTemplate.addTemplate Prop\n"
      "ObjectTemplate.create Engine Prop\nObjectTemplate.engineType c_ETPLANE\n");
  engine(*v).output = 1;
  craft::forces(v->craft, v->body, {});
  // f = 0.1 + 1 at rest and at height 0; differential 10; the gear curve at 100 is 0.94.
  EXPECT_FLOAT_EQ(v->body.accel.z, 1.1f * 10.0f * 3.5f / 0.94f);
  EXPECT_EQ(v->body.accel.x, 0.0f);
  EXPECT_EQ(v->body.accel.y, 0.0f);
  ASSERT_EQ(v->craft.forces.size(), 1u);
  EXPECT_EQ(v->craft.parts[v->craft.forces[0].part].name, "Prop");
}

TEST(CraftForces, EnginesInTheWrongMediumGiveNoThrust) {
  struct Case {
    const char* type;
    float water_level, output, after;
  };
  // The body stays at height 0, so a water level of 10 puts the engine under water and -10 leaves
  // it in the air. The last column is the engine's own output after the call, since forces writes
  // to the engine's state as well as to the body.
  const Case cases[] = {{"c_ETPlane", 10, 1.0f, 0.0f},   // a plane engine under water stops
                        {"c_ETShip", -10, 0.5f, 1.0f},   // a ship engine out of the water races
                        {"c_ETShip", -10, 0.02f, 0.02f}, // ... unless it idles: then it pushes
                        {"c_ETCar", 10, 0.5f, 0.5f}};    // wheels push through the ground, never here
  for (const Case& c : cases) {
    auto v = vehicle(std::string("ObjectTemplate.create PlayerControlObject V\nObjectTemplate.addTemplate M\n"
                                 "ObjectTemplate.create Engine M\nObjectTemplate.engineType ") +
                         c.type + "\n",
                     c.water_level);
    engine(*v).output = c.output;
    craft::forces(v->craft, v->body, {});
    EXPECT_EQ(engine(*v).output, c.after) << c.type;
    const bool pushed = v->body.accel.z != 0;
    // Only the idling ship engine may move the body. Comparing the output with == is exact here,
    // because both sides come from the same literal.
    EXPECT_EQ(pushed, std::string(c.type) == "c_ETShip" && c.output == 0.02f) << c.type;
  }
}

TEST(CraftForces, AWingStallsPastFortyFiveDegrees) {
  struct Case {
    float angle_deg;
    float s;  // the stall term
  };
  // The stall term has the sign of the angle and is gone at 45 degrees and beyond, where only the
  // 0.25 × sin part of the lift remains.
  const Case cases[] = {{0, 0}, {22.5f, 0.75f}, {45, 0}, {60, 0}, {-22.5f, -0.75f}};
  for (const Case& c : cases) {
    auto v = vehicle("ObjectTemplate.create PlayerControlObject V\nObjectTemplate.addTemplate W\n"
                     "ObjectTemplate.create Wing W\n");
    v->body.position = {0, 100, 0};
    const float a = c.angle_deg * 0.017453292f;
    // The wing itself stays level; it is the velocity of 10 that is tilted up by the angle, so the
    // air meets the wing at that angle. The speed squared is the 100 in the lift below.
    v->body.velocity = sim::Vec3{0, std::sin(a), std::cos(a)} * 10.0f;
    craft::forces(v->craft, v->body, {});
    const float x = std::sin(a);
    // D = (1 + 0.1) × 1.5; at 100 m the lift keeps 0.9 of itself.
    const float lift = (0.25f * x + c.s) * 100.0f * 1.65f * 0.0025f * 0.9f;
    // The body moves upwards for a positive angle and the lift works against that, hence the minus
    // sign.
    EXPECT_NEAR(v->body.accel.y, -lift, 1e-5f) << c.angle_deg;
  }
}

TEST(CraftForces, AFloatAtItsHullHeightAboveTheWaterCarriesNothing) {
  // F is added while Hull is active, so the float hangs on Hull, and the mass and drag that go
  // with it are Hull's, not V's.
  const std::string boat =
      "ObjectTemplate.create PlayerControlObject V\nObjectTemplate.addTemplate Hull\n"
      "ObjectTemplate.create SimpleObject Hull\nObjectTemplate.geometry g_box\nObjectTemplate.mass 10\n"
      "ObjectTemplate.drag 0.01\nObjectTemplate.addTemplate F\nObjectTemplate.create FloatingBundle F\n"
      "ObjectTemplate.hullHeight 2\nObjectTemplate.floatMaxLift 20\nObjectTemplate.floatMinLift 10\n"
      "GeometryTemplate.create StandardMesh g_box\nGeometryTemplate.file box\n";
  auto v = vehicle(boat, 5);
  // The water lies at 5 and the hull height is 2, so 7 is the exact height at which the float
  // stops carrying. The zero acceleration also shows that forces adds no gravity of its own.
  v->body.position = {0, 7, 0};
  craft::forces(v->craft, v->body, {});
  EXPECT_FALSE(v->craft.floating);
  EXPECT_EQ(v->body.accel, (sim::Vec3{}));
  v->body.position = {0, 6, 0};  // half the hull height down: m = -0.5, q = 1
  craft::forces(v->craft, v->body, {});
  EXPECT_TRUE(v->craft.floating);
  // This is 0.5 × 20 × 1.5 = 15: half the hull height is under, times floatMaxLift, times the
  // ratio of the two constants.
  EXPECT_FLOAT_EQ(v->body.accel.y, 0.5f * 20.0f * 14.73f / 9.82f);
}

TEST(CraftForces, ABodyAtRestWithIdleEnginesTakesNoForce) {
  auto v = vehicle(
      "ObjectTemplate.create PlayerControlObject V\nObjectTemplate.addTemplate Prop\n"
      "ObjectTemplate.create Engine Prop\nObjectTemplate.engineType c_ETPlane\n");
  v->body.rest_counter = 0;  // as the round start leaves every body
  // 0.04 still counts as idle and 0.05 as running, so the two values stand on either side of the
  // limit. The waking call resets the counter and already pushes the body, without waiting for
  // another tick.
  engine(*v).output = 0.04f;
  craft::forces(v->craft, v->body, {});
  EXPECT_EQ(v->body.accel, (sim::Vec3{}));
  EXPECT_TRUE(v->craft.forces.empty());
  EXPECT_EQ(v->body.rest_counter, 0);
  engine(*v).output = 0.05f;  // a running engine wakes it
  craft::forces(v->craft, v->body, {});
  EXPECT_EQ(v->body.rest_counter, sim::REST_COUNTER_AWAKE);
  EXPECT_NE(v->body.accel.z, 0.0f);
}

bool finite(sim::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(CraftFaults, ZeroDivisorsLeaveEveryRunningValueFinite) {
  // Prop stays the active template at the end, so each case can append the value it is about. The
  // maxRotation is left out here because one case needs it missing.
  const std::string prop = "ObjectTemplate.create PlayerControlObject V\nObjectTemplate.addTemplate Prop\n"
                           "ObjectTemplate.create Engine Prop\nObjectTemplate.engineType c_ETPlane\n"
                           "ObjectTemplate.maxSpeed 0/0/1\nObjectTemplate.acceleration 0/0/1\n"
                           "ObjectTemplate.inputToRoll c_PIThrottle\n";
  // The GeometryTemplate lines at the end do not change the active object template, so a
  // hullHeight appended by a case still goes to F. Setting Hull's mass needs an "active Hull"
  // first.
  const std::string floats = "ObjectTemplate.create PlayerControlObject V\nObjectTemplate.addTemplate Hull\n"
                             "ObjectTemplate.create SimpleObject Hull\nObjectTemplate.geometry g_box\n"
                             "ObjectTemplate.addTemplate F\nObjectTemplate.create FloatingBundle F\n"
                             "ObjectTemplate.floatMaxLift 20\n"
                             "GeometryTemplate.create StandardMesh g_box\nGeometryTemplate.file box\n";
  // Here the float hangs straight on V, which has the geometry and the drag, so the mass that
  // matters is the body's own.
  const std::string root_float = "ObjectTemplate.create PlayerControlObject V\nObjectTemplate.geometry g_box\n"
                                 "ObjectTemplate.drag 0.5\nObjectTemplate.addTemplate F\n"
                                 "ObjectTemplate.create FloatingBundle F\nObjectTemplate.hullHeight 1\n"
                                 "ObjectTemplate.floatMaxLift 20\n"
                                 "GeometryTemplate.create StandardMesh g_box\nGeometryTemplate.file box\n";
  struct Case {
    const char* what;
    std::string script;
    float height;  // the water lies at 10 m: engines and wings above it, floats in it
  };
  const Case cases[] = {
      {"no maxRotation roll", prop + "ObjectTemplate.minRotation 0/0/-1\n", 20},
      {"torque 0", prop + "ObjectTemplate.maxRotation 0/0/1\nObjectTemplate.torque 0\n", 20},
      {"noPropellerEffectAtSpeed 0",
       prop + "ObjectTemplate.maxRotation 0/0/1\nObjectTemplate.noPropellerEffectAtSpeed 0\n", 20},
      {"hullHeight 0", floats + "ObjectTemplate.hullHeight 0\n", 9.5f},
      {"holder mass 0", floats + "ObjectTemplate.hullHeight 1\nObjectTemplate.active Hull\nObjectTemplate.mass 0\n",
       9.5f},
      {"body mass 0", root_float + "ObjectTemplate.active V\nObjectTemplate.mass 0\n", 9.5f},
      {"wing without lift",
       "ObjectTemplate.create PlayerControlObject V\nObjectTemplate.addTemplate W\n"
       "ObjectTemplate.create Wing W\nObjectTemplate.wingLift 0\nObjectTemplate.flapLift 0\n"
       "ObjectTemplate.regulateToLift 1\nObjectTemplate.inputToPitch 1\n",
       20},
  };
  for (const Case& c : cases) {
    auto v = vehicle(c.script, 10);
    ASSERT_FALSE(v->craft.parts.empty()) << c.what;
    v->body.position = {0, c.height, 0};
    v->craft.inputs[THROTTLE] = 1;
    for (auto& part : v->craft.parts) {
      // The engines are started by hand, as in the overheating test; a craft without engines, such
      // as the wing, skips this.
      if (sim::EnginePart* e = sim::engine_of(part)) e->state.running = true;
    }
    // -1 means that no tick went bad. The loop ends at the first bad one, so a failure prints the
    // tick where the trouble began and not one it spread to.
    int bad_tick = -1;
    for (int tick = 0; tick < 10000 && bad_tick < 0; ++tick) {
      // The order matters: prepare takes the inputs into the parts, forces works from the parts'
      // new state, and settle then moves the body, so the next tick starts from the new position.
      craft::prepare(v->craft, v->body, DT, {});
      craft::forces(v->craft, v->body, {});
      physics::settle(v->body, DT);
      bool ok = finite(v->body.position) && finite(v->body.velocity) && finite(v->body.spin);
      for (const auto& part : v->craft.parts) {
        if (const sim::EnginePart* e = sim::engine_of(part)) {
          const sim::EngineState& s = e->state;
          ok = ok && std::isfinite(s.output) && std::isfinite(s.load) && std::isfinite(s.rpm_share) &&
               std::isfinite(s.heat);
        }
        // get_if gives null for a part of another kind, so only wings are asked for their
        // regulator, which keeps its value between ticks.
        if (const auto* w = std::get_if<sim::WingPart>(&part.data)) ok = ok && std::isfinite(w->regulator_pitch);
      }
      // The forces are checked one by one as well, so a bad one is caught in its own tick even if
      // the body still looks finite.
      for (const sim::AppliedForce& f : v->craft.forces) ok = ok && finite(f.force);
      if (!ok) bad_tick = tick;
    }
    EXPECT_EQ(bad_tick, -1) << c.what << ": a value stopped being finite";
  }
}

}  // namespace
