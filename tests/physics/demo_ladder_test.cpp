// The demo level's ladder: a static obstacle whose faces carry the four ladder materials, leant against the
// cottage's west wall with its origin at its top and its z axis looking into the wall, as the climb rules read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "gamemaker/demo_ladder.h"
#include "gamemaker/level_course.h"
#include "sim/collision_mesh.h"
#include "sim/frames.h"
#include "sim/level_slots.h"
#include "sim/obstacles.h"
#include "support/contact_demo.h"
#include "support/demo_game_suite.h"

namespace {

using sim::Vec3;

class DemoLadder : public sim::testing::DemoGameSuite {};

TEST_F(DemoLadder, StandsAgainstTheCottagesWestWallWithItsFacesInTheFourLadderMaterials) {
  const auto level = load("conquest");
  ASSERT_TRUE(level);
  const auto statics = sim::static_obstacles(*level);
  const sim::Obstacle* ladder = nullptr;
  for (const sim::Obstacle& o : *statics) {
    if (o.template_name == gamemaker::DEMO_LADDER) ladder = &o;
  }
  ASSERT_NE(ladder, nullptr);
  ASSERT_FALSE(ladder->meshes.empty());
  std::set<uint32_t> materials;
  for (const sim::CollisionTriangle& t : ladder->meshes.front()->triangles) materials.insert(t.material);
  EXPECT_EQ(materials, (std::set<uint32_t>{192, 193, 194, 195}));

  // Its own z axis looks east into the wall (a climber faces it from the west), its rails run along z, its origin
  // is its top, and it reaches from the ground up past the roof.
  const sim::Mat3& r = ladder->rotation;
  EXPECT_NEAR(r[6], 1, 1e-5);
  EXPECT_NEAR(r[8], 0, 1e-5);
  EXPECT_NEAR(r[4], 1, 1e-5);
  const float ground = level->world.height_normal(835, 597.5f).height_m;
  EXPECT_NEAR(ladder->position.x, 834.9, 1e-3);
  EXPECT_NEAR(ladder->position.z, 597.5f, 1e-3);
  EXPECT_NEAR(ladder->position.y - ground, gamemaker::DEMO_LADDER_TOP_M, 0.01);
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (const Vec3& v : ladder->meshes.front()->vertices) {
    const Vec3 w = sim::multiply(r, v) + ladder->position;
    lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
    hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
  }
  EXPECT_NEAR(hi.x, 835, 1e-3) << "its back leans on the wall";
  EXPECT_NEAR(lo.x, 834.9, 1e-3);
  EXPECT_NEAR(lo.z, 597, 1e-3);
  EXPECT_NEAR(hi.z, 598, 1e-3);
  EXPECT_NEAR(lo.y, ground, 0.01);
  EXPECT_NEAR(hi.y - ground, gamemaker::DEMO_LADDER_TOP_M, 0.01);
}

// The walking course's ladder is an object of its own (a climber hangs off its object's frame), against the tower's
// east face: its z axis looks west into the face, its back touches it, its top stands over the tower's top. The
// course's own mesh carries no ladder face.
TEST_F(DemoLadder, TheCoursesLadderStandsAgainstTheTowersEastFaceAsAnObjectOfItsOwn) {
  const auto level = load("conquest");
  ASSERT_TRUE(level);
  const gamemaker::DemoMeshPlacement& c = gamemaker::DEMO_COURSE;
  const auto statics = sim::static_obstacles(*level);
  const sim::Obstacle* ladder = nullptr;
  const sim::Obstacle* course = nullptr;
  for (const sim::Obstacle& o : *statics) {
    if (o.template_name == gamemaker::COURSE_LADDER) ladder = &o;
    if (o.template_name == c.template_name) course = &o;
  }
  ASSERT_NE(ladder, nullptr);
  ASSERT_NE(course, nullptr);
  ASSERT_FALSE(ladder->meshes.empty());
  ASSERT_FALSE(course->meshes.empty());
  std::set<uint32_t> materials;
  for (const sim::CollisionTriangle& t : ladder->meshes.front()->triangles) materials.insert(t.material);
  EXPECT_EQ(materials, (std::set<uint32_t>{192, 193, 194, 195}));
  for (const sim::CollisionTriangle& t : course->meshes.front()->triangles) {
    EXPECT_LT(t.material, 192u) << "a ladder face in the course's own mesh";
  }

  const sim::Mat3& r = ladder->rotation;
  EXPECT_NEAR(r[6], -1, 1e-5) << "its z axis looks west";
  EXPECT_NEAR(r[4], 1, 1e-5);
  Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
  for (const Vec3& v : ladder->meshes.front()->vertices) {
    const Vec3 w = sim::multiply(r, v) + ladder->position;
    lo = {std::min(lo.x, w.x), std::min(lo.y, w.y), std::min(lo.z, w.z)};
    hi = {std::max(hi.x, w.x), std::max(hi.y, w.y), std::max(hi.z, w.z)};
  }
  const float x = static_cast<float>(c.x_m), z = static_cast<float>(c.z_m), y = course->position.y;
  EXPECT_NEAR(lo.x, x + 4, 1e-3) << "its back touches the tower's east face";
  EXPECT_NEAR(hi.x, x + 4.1f, 1e-3);
  EXPECT_NEAR(lo.z, z + 1.5f, 1e-3);
  EXPECT_NEAR(hi.z, z + 2.5f, 1e-3);
  EXPECT_NEAR(hi.y - y, gamemaker::COURSE_TOWER_TOP_M + 0.2f, 0.01);
  EXPECT_LT(lo.y, level->world.height_normal(x + 4.1f, z + 2).height_m) << "its foot reaches into the ground";
}

class DemoLadderContact : public sim::testing::ContactDemo {};

TEST_F(DemoLadderContact, ASoldierAgainstTheLadderTouchesItThroughTheTick) {
  const sim::PlayerRow p = soldier_in_play();
  const sim::ObjectRow soldier = *sim().players[p].soldier;
  // Half a body's width west of the ladder's face, his feet on the ground, his side points reaching into it.
  const float x = 834.9f - 0.3f, z = 597.5f;
  sim::BodyState& body = sim().control_objects[soldier].mover.body;
  body.position = {x, ground_at(x, z) + 1.0f, z};
  body.velocity = {};
  uint32_t material = 0;
  for (int i = 0; i < 10 && material == 0; ++i) {
    sim::tick(sim());
    for (const sim::MoverPart& part : sim().control_objects[soldier].mover.parts) {
      if (part.soldier_body && part.contact.ladder_touch) material = part.contact.ladder_material;
    }
  }
  EXPECT_GE(material, 192u);
  EXPECT_LE(material, 195u);
}

}  // namespace
