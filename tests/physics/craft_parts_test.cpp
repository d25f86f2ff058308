// A craft's parts read from template text: the input names a bundle is bound to, the engine's type and gears,
// the vector values and their defaults, and the frames through a level-of-detail object.
#include <gtest/gtest.h>

#include <string>

#include "physics/craft_step.h"
#include "sim/craft.h"
#include "sim/craft_readers.h"
#include "sim/create/bodies.h"
#include "support/object_level.h"

namespace {

using sim::testing::ObjectLevel;

// The first part of the vehicle "V" whose one child "P" is of `kind` with the given lines.
sim::CraftPart part(const std::string& kind, const std::string& lines) {
  // The given lines come last because they apply to the active template, which by then is P, the
  // one created last.
  ObjectLevel o("ObjectTemplate.create PlayerControlObject V\nObjectTemplate.addTemplate P\nObjectTemplate.create " +
                kind + " P\n" + lines);
  auto v = create::craft_from_template(o.level(), "V");
  // ASSERT can't be used in a function that returns a value, so a failed build is reported here
  // and the caller goes on with an empty part.
  EXPECT_TRUE(v && !v->craft.parts.empty()) << lines;
  return v && !v->craft.parts.empty() ? v->craft.parts[0] : sim::CraftPart{};
}

TEST(CraftParts, InputNamesAndNumbers) {
  struct Case {
    const char* value;
    std::optional<uint64_t> index;
  };
  // A name counts in either case but needs its c_ prefix. A number is cut to a whole one, 3.9 to
  // 3, and -2 becomes 0, while 70 is kept although it lies past the inputs. Other text, or several
  // numbers in one value, leaves the axis unbound.
  const Case cases[] = {{"c_PIThrottle", 3},  {"C_PITHROTTLE", 3}, {"c_pithrottle", 3}, {"PIThrottle", std::nullopt},
                        {"3.9", 3},           {"-2", 0},           {"70", 70},          {"1 2 3", std::nullopt},
                        {"c_PINone", 55},     {"c_PIMouseLook", 11}, {"nothing", std::nullopt}};
  for (const Case& c : cases) {
    const sim::CraftPart p = part("RotationalBundle", std::string("ObjectTemplate.inputToPitch ") + c.value + "\n");
    ASSERT_TRUE(p.bundle) << c.value;
    EXPECT_EQ(p.bundle->input_axis[1], c.index) << c.value;
  }
}

TEST(CraftParts, APitchInputPastTheVectorReadsZero) {
  ObjectLevel o("ObjectTemplate.create PlayerControlObject V\nObjectTemplate.addTemplate P\n"
                "ObjectTemplate.create RotationalBundle P\nObjectTemplate.inputToPitch 70\n"
                "ObjectTemplate.acceleration 0/100/0\nObjectTemplate.maxSpeed 0/10/0\n");
  auto v = create::craft_from_template(o.level(), "V");
  ASSERT_TRUE(v);
  // With every input at 1, a real slot would read as 1, so the 0 below shows that index 70 found
  // no value.
  v->craft.inputs.fill(1.0f);
  craft::prepare(v->craft, v->body, 1.0f / 30, {});
  EXPECT_EQ(v->craft.parts[0].bundle->input.y, 0.0f);
}

TEST(CraftParts, EngineTypesAndGears) {
  struct Case {
    const char* lines;
    uint32_t type;
    int32_t gears;
  };
  // A gear count is cut to a whole number and held within 1 to 5: 7.8 ends at 5, 3.9 at 3, and 0
  // and -4 at 1. The type may be a name or a number; c_ETSubmarine is not a known name and gives
  // 0, as no line does.
  const Case cases[] = {
      {"", 0, 1},
      {"ObjectTemplate.engineType c_ETTank\nObjectTemplate.numberOfGears 0\n", 6, 1},
      {"ObjectTemplate.setEngineType C_etTaNk\nObjectTemplate.setNumberOfGears 7.8\n", 6, 5},
      {"ObjectTemplate.engineType c_ETRocket\nObjectTemplate.numberOfGears 3.9\n", 17, 3},
      {"ObjectTemplate.engineType c_ETTorpedo\n", 25, 1},
      {"ObjectTemplate.engineType c_ETSubmarine\n", 0, 1},
      {"ObjectTemplate.engineType 25\nObjectTemplate.numberOfGears -4\n", 25, 1},
  };
  for (const Case& c : cases) {
    const sim::CraftPart p = part("Engine", c.lines);
    const sim::EnginePart* e = sim::engine_of(p);
    ASSERT_NE(e, nullptr) << c.lines;
    EXPECT_EQ(e->engine_type, c.type) << c.lines;
    EXPECT_EQ(e->number_of_gears, c.gears) << c.lines;
    EXPECT_EQ(e->state.gear, 1);
    EXPECT_EQ(e->state.gear_timer, 1.0f);
  }
}

TEST(CraftParts, VectorsTakeThreeNumbersOrOne) {
  struct Case {
    const char* lines;
    sim::Vec3 max_speed;
  };
  // One number fills x and leaves y and z at 0. Two numbers or a word give the same {1, 0, 0} as
  // no line at all.
  const Case cases[] = {{"", {1, 0, 0}},
                        {"ObjectTemplate.maxSpeed 5\n", {5, 0, 0}},
                        {"ObjectTemplate.setMaxSpeed 1/2/3\n", {1, 2, 3}},
                        {"ObjectTemplate.maxSpeed 1/2\n", {1, 0, 0}},
                        {"ObjectTemplate.maxSpeed fast\n", {1, 0, 0}}};
  for (const Case& c : cases) EXPECT_EQ(part("Camera", c.lines).bundle->max_speed, c.max_speed) << c.lines;
  EXPECT_EQ(part("Firearms", "").bundle, std::nullopt) << "a firearms part turns nothing";
  EXPECT_FALSE(part("Wing", "ObjectTemplate.toggleMouseLook 1\n").bundle->toggle_mouse_look) << "cameras only";
  EXPECT_TRUE(part("Camera", "ObjectTemplate.toggleMouseLook 1\n").bundle->toggle_mouse_look);
}

TEST(CraftParts, ABundleUnderALodObjectSitsAtItsOriginAndKeepsItsTurn) {
  // setPosition after addTemplate places the child just added, so 1/2/3 belongs to L and 9/9/9 to
  // B. L becomes no part of its own: the one part is B, which takes L's position in place of its
  // own but keeps its rotation.
  ObjectLevel o("ObjectTemplate.create PlayerControlObject V\nObjectTemplate.addTemplate L\n"
                "ObjectTemplate.setPosition 1/2/3\n"
                "ObjectTemplate.create LodObject L\nObjectTemplate.addTemplate B\nObjectTemplate.setPosition 9/9/9\n"
                "ObjectTemplate.setRotation 90/0/0\nObjectTemplate.create RotationalBundle B\n");
  auto v = create::craft_from_template(o.level(), "V");
  ASSERT_TRUE(v);
  ASSERT_EQ(v->craft.parts.size(), 1u);
  EXPECT_EQ(v->craft.parts[0].position, (sim::Vec3{1, 2, 3}));
  EXPECT_NEAR(v->craft.parts[0].rotation[2], -1.0f, 1e-6f);  // its x axis turned to -z by the yaw of 90
}

TEST(CraftParts, EngineCurvesAreFlatOutsideTheirPoints) {
  EXPECT_FLOAT_EQ(craft::gear_curve()[0], 3.5f);
  // Index 30 lies between two points and gets the value halfway between theirs, 2.85.
  EXPECT_FLOAT_EQ(craft::gear_curve()[30], (3.5f + 2.2f) / 2);
  EXPECT_FLOAT_EQ(craft::gear_curve()[100], 0.94f);
  EXPECT_FLOAT_EQ(craft::torque_curve()[5], 0.75f);
  EXPECT_FLOAT_EQ(craft::torque_curve()[100], 0.7f);
}

}  // namespace
