// The demo level's ladder: a static obstacle whose faces carry the four ladder materials, leant against the
// cottage's west wall with its origin at its top and its z axis looking into the wall, as the climb rules read it.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "gamemaker/demo_ladder.h"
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
