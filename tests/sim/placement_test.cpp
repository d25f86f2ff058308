// Start placements of placed objects and spawners, and the x/y/z argument, over registries made by running
// level script text.
#include "sim/create/placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/template_fixture.h"
#include "world/spawners.h"

namespace {

using create::ObjectPose;
using sim_test::run_script;
using world::Vec3d;

// The three parts are those of the first argument, and a second argument is ignored. A part may
// have spaces around it or letters after its number, so "2m" gives 2. One part that is empty or
// does not start with a number refuses the whole vector.
TEST(ParseVec3Arg, ExactlyThreeLenientParts) {
  struct Case {
    std::vector<std::string> args;
    std::optional<Vec3d> want;
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{"1/2"}, std::nullopt},
      {{"1/2/3/4"}, std::nullopt},
      {{"1/2/3"}, Vec3d{1, 2, 3}},
      {{"1 / 2m / 3"}, Vec3d{1, 2, 3}},
      {{"1/2/3", "9/9/9"}, Vec3d{1, 2, 3}},
      {{"x/2/3"}, std::nullopt},
      {{"1//3"}, std::nullopt},
      {{"-1e1/.5/+3."}, Vec3d{-10, 0.5, 3}},
  };
  for (const Case& c : cases) EXPECT_EQ(create::parse_vec3_arg(c.args), c.want) << ::testing::PrintToString(c.args);
}

// One script makes seven objects, and each is checked by its index. The fourth ends with a
// position of two parts and the fifth has none, so neither gets a pose. The last names a template
// that was never created and still gets one, because the placement does not look the template up.
TEST(ObjectPlacement, AbsolutePositionThenRotationThenSetRotation) {
  auto r = run_script(
      "ObjectTemplate.create SimpleObject Crate\r\n"
      "Object.create Crate\r\nObject.absolutePosition 10/20/30\r\n"
      "Object.create Crate\r\nObject.absolutePosition 1/2/3\r\nObject.rotation 90/0/0\r\n"
      "Object.setRotation 45/0/0\r\n"
      "Object.create Crate\r\nObject.absolutePosition 1/2/3\r\nObject.setRotation 45/0/0\r\n"
      "Object.create Crate\r\nObject.absolutePosition 1/2/3\r\nObject.absolutePosition 4/5\r\n"  // last one counts
      "Object.create Crate\r\nObject.rotation 90/0/0\r\n"
      "Object.create Crate\r\nObject.setAbsolutePosition 1/2/3\r\n"  // read as a template's: "set" optional
      "Object.create Unknown\r\nObject.absolutePosition 7/8/9\r\nObject.rotation bad\r\n"
      "Object.setRotation 0/10/0\r\n");
  std::vector<std::optional<ObjectPose>> got;
  for (const con::ScriptObject& o : r.objects) got.push_back(create::object_placement(o));
  // Has to hold before the indexing below.
  ASSERT_EQ(got.size(), 7u);
  EXPECT_EQ(got[0], (ObjectPose{"Crate", {10, 20, 30}, {0, 0, 0}}));
  EXPECT_EQ(got[1], (ObjectPose{"Crate", {1, 2, 3}, {45, 0, 0}}));  // one property: the last line counts
  EXPECT_EQ(got[2], (ObjectPose{"Crate", {1, 2, 3}, {45, 0, 0}}));
  EXPECT_EQ(got[3], std::nullopt);
  EXPECT_EQ(got[4], std::nullopt);
  EXPECT_EQ(got[5], (ObjectPose{"Crate", {1, 2, 3}, {0, 0, 0}}));
  EXPECT_EQ(got[6], (ObjectPose{"Unknown", {7, 8, 9}, {0, 10, 0}}));
}

// The spawner belongs to team 2. In the second case its last entry is kubel, with Willys of team 1
// passed over. The name is found although the template is spelled Kubel, and the pose keeps the
// spawner's spelling. Ghost does not exist, and Jeep before it does not step in.
TEST(SpawnerStartObject, TheLastTemplateOfTheSpawnersOwnTeam) {
  const std::string vehicles =
      "ObjectTemplate.create PlayerControlObject Jeep\r\n"
      "ObjectTemplate.create PlayerControlObject Kubel\r\n"
      "ObjectTemplate.create PlayerControlObject Willys\r\n";
  struct Case {
    std::string lines;
    std::optional<std::string_view> want;
  };
  const Case cases[] = {
      {"ObjectTemplate.setObjectTemplate 1 Jeep\r\n", std::nullopt},
      {"ObjectTemplate.setObjectTemplate 2 Jeep\r\nObjectTemplate.setObjectTemplate 2 kubel\r\n"
       "ObjectTemplate.setObjectTemplate 1 Willys\r\n",
       "kubel"},
      {"ObjectTemplate.setObjectTemplate 2 Jeep\r\nObjectTemplate.setObjectTemplate 2 Ghost\r\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    auto r = run_script(vehicles + "ObjectTemplate.create ObjectSpawner Spawner\r\n" + c.lines);
    const con::Template& tmpl = sim_test::object_template(r, "Spawner");
    world::Spawner s = world::read_spawner(tmpl, {100, 10, 50}, {90, 0, 0}, 2, std::nullopt);
    // Set by hand after reading, since the script lines give no offset.
    s.spawn_offset = {1, 2, 3};
    auto pose = create::spawner_start_object(r, s);
    ASSERT_EQ(pose.has_value(), c.want.has_value()) << c.lines;
    // Cases that expect no pose end here, before the pose is read.
    if (!pose) continue;
    EXPECT_EQ(pose->template_name, *c.want);
    EXPECT_EQ(pose->position, (Vec3d{101, 12, 53}));  // plain sum: the offset is not turned with the spawner
    EXPECT_EQ(pose->rotation, (Vec3d{90, 0, 0}));
  }
}

}  // namespace
