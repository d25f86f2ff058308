// The demo level's meshes end to end: read from its archives through the templates its scripts define, placed
// as static obstacles, and answering segment, sight and drop queries as its shapes say; the wall also shields a
// soldier from a blast behind it.
#include <gtest/gtest.h>

#include <algorithm>

#include "sim/level_obstacles.h"
#include "sim/segment_queries.h"
#include "support/demo_level_queries.h"
#include "weapons/explosion.h"

namespace sim {
namespace {

using testing::demo_point;

// The demo game is written and its level loaded once for the whole suite, and the tests share that
// level and only query it. If the setup stops early, level_ stays null, which is why each test
// checks it first.
class DemoObstacles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    game_ = new gamemaker::TempFolder;
    ASSERT_TRUE(gamemaker::make_demo_game(game_->path()));
    // The raw pointer takes over ownership here, and TearDownTestSuite deletes it.
    level_ = testing::load_demo_level(*game_).release();
  }
  static void TearDownTestSuite() {
    // The level goes before the folder it was read from; after a setup that stopped early this
    // deletes a null pointer, which does nothing.
    delete level_;
    delete game_;
  }
  static gamemaker::TempFolder* game_;
  static Level* level_;
};
gamemaker::TempFolder* DemoObstacles::game_ = nullptr;
Level* DemoObstacles::level_ = nullptr;

// The order matters beyond this test: the cases below pick their placements by number, 0 for the
// plain wall up to 5 for the hull.
TEST_F(DemoObstacles, EveryPlacedMeshIsAStaticObstacleInScriptOrder) {
  ASSERT_NE(level_, nullptr);
  std::vector<std::string> names;
  for (const Obstacle& o : (*static_obstacles(*level_))) names.push_back(o.template_name);
  std::vector<std::string> want = {"Demo_Wall", "Demo_Wall", "Demo_Window", "Demo_Net", "Demo_Stilt_House",
                                   "Demo_Hull"};
  // Checked first because the range of six names below would run past the end of a shorter list.
  // Further obstacles may follow the six.
  ASSERT_GE(names.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6), want);
  const Obstacle& hull = (*static_obstacles(*level_))[5];
  EXPECT_EQ(hull.meshes.size(), 2u);  // coarse and fine collision meshes
  // The second wall is the same mesh stretched to double length along x, which the segment cases
  // rely on.
  EXPECT_EQ((*static_obstacles(*level_))[1].scale, (Vec3{2, 1, 1}));
  EXPECT_EQ((*static_obstacles(*level_))[0].damage, 12.0f);
}

TEST_F(DemoObstacles, SegmentAndSightAnswerAsTheShapesSay) {
  ASSERT_NE(level_, nullptr);
  // Each case gives one segment and both answers. The window and the net stop a segment but not
  // sight. Points are not scaled with the mesh: on the doubled wall x = 8 falls at 4 of the mesh
  // and hits, while 10.5 falls at 5.25 and misses, as 5.5 does on the plain wall. The hull's case
  // at x = 1.75 crosses its coarse mesh alone and must miss, so the coarse mesh may not answer
  // these queries.
  struct Case {
    const char* what;
    size_t placement;
    Vec3 from, to;  // local to the placement
    bool segment, sight;
  } cases[] = {
      {"through the wall", 0, {0, 1.5f, -10}, {0, 1.5f, 10}, true, true},
      {"back through the wall", 0, {0, 1.5f, 10}, {0, 1.5f, -10}, true, true},
      {"over the wall", 0, {0, 3.5f, -10}, {0, 3.5f, 10}, false, false},
      {"past its end", 0, {5.5f, 1.5f, -10}, {5.5f, 1.5f, 10}, false, false},
      {"the stretched wall's far part", 1, {8, 1.5f, -10}, {8, 1.5f, 10}, true, true},
      {"beyond the stretched wall", 1, {10.5f, 1.5f, -10}, {10.5f, 1.5f, 10}, false, false},
      {"through the window", 2, {0, 1, -10}, {0, 1, 10}, true, false},
      {"through the net", 3, {0, 1, -10}, {0, 1, 10}, true, false},
      {"under the floor on stilts", 4, {-10, 1.5f, 0}, {10, 1.5f, 0}, false, false},
      {"through the floor slab", 4, {-10, 3.15f, 0}, {10, 3.15f, 0}, true, true},
      {"down onto the floor", 4, {0, 4.5f, 0}, {0, 2, 0}, true, true},
      {"between floor and roof", 4, {-10, 4.5f, 0}, {10, 4.5f, 0}, false, false},
      {"through the hull", 5, {0, 1, -8}, {0, 1, 8}, true, true},
      {"through the coarse hull only", 5, {1.75f, 1, -8}, {1.75f, 1, 8}, false, false},
      {"over the fine hull", 5, {0, 2.1f, -8}, {0, 2.1f, 8}, false, false},
  };
  for (const Case& c : cases) {
    Vec3 a = demo_point(c.placement, c.from), b = demo_point(c.placement, c.to);
    EXPECT_EQ(segment_blocked(*level_, a, b), c.segment) << c.what;
    EXPECT_EQ(sight_blocked(*level_, a, b), c.sight) << c.what;
  }
}

TEST_F(DemoObstacles, DroppedThingsLieOnTheFloorAboveGround) {
  ASSERT_NE(level_, nullptr);
  // Local height 4.5 lies between the slab, whose top is at 3.3, and the roof, so the drop has to
  // stop on the floor.
  Vec3 above = demo_point(4, {1, 4.5f, 1});
  DropPose on_floor = drop_pose(*level_, above, {1, 0, 0});
  EXPECT_NEAR(on_floor.position.y, demo_point(4, {0, 3.3f, 0}).y, 1e-4);
  // The second axis points straight up: the thing lies level on the flat floor.
  EXPECT_NEAR(on_floor.axes[1].y, 1, 1e-6);
  // From height 1 the slab is overhead, and a drop looks only downwards, so it must find the
  // terrain. The wider tolerance leaves room for the ground at (1, 1) to differ from that at the
  // placement's origin.
  DropPose under = drop_pose(*level_, demo_point(4, {1, 1, 1}), {1, 0, 0});
  EXPECT_NEAR(under.position.y, demo_point(4, {0, 0, 0}).y, 0.25);  // the ground below the floor
}

TEST_F(DemoObstacles, TheWallShieldsASoldierButNotAVehicle) {
  ASSERT_NE(level_, nullptr);
  // The blast is 3 m to one side of the wall at local z = -3; soldiers at z = 2 have the wall in
  // between, those at z = -1 do not.
  const Vec3 centre = demo_point(0, {0, 1, -3});
  struct Case {
    const char* what;
    Vec3 soldier;  // local to the wall
    int stance;
    float exposure;
  };
  const Case cases[] = {
      {"standing behind the wall", {0, 1.6f, 2}, 0, 0},
      {"lying behind the wall", {0, 1.0f, 2}, 2, 0},
      {"standing on the blast's side", {0, 1.6f, -1}, 0, 0.5f},
      {"crouching on the blast's side", {0, 1.2f, -1}, 1, 1},
      {"lying on the blast's side", {0, 1.0f, -1}, 2, 1},
  };
  for (const Case& c : cases) {
    // Behind the wall stance makes no difference and exposure is 0; in the open a standing soldier
    // gets half, a crouching or lying one the full 1.
    EXPECT_FLOAT_EQ(damage::exposure(*level_, centre, demo_point(0, c.soldier), c.stance), c.exposure) << c.what;
  }
  sim::ArmorTemplate armour;
  const sim::Explosion e{.position = centre, .radius = 10, .material = 0, .damage = 100, .force = 100};
  // About 5 m from the centre, well inside the radius of 10, so a missing result below comes from
  // the wall and not from the distance.
  const damage::TargetShape behind{.position = demo_point(0, {0, 1.6f, 2}), .orientation = IDENTITY3, .radius = 1};
  // The demo's material script gives no damage groups yet: a table where every pair counts fully.
  const MaterialTable all_count{.default_damage_mod = 1};
  const MaterialTable* table = &all_count;
  const float shielded = damage::exposure(*level_, centre, behind.position, 0);
  EXPECT_FALSE(damage::explosion_target(e, armour, *table, behind, {0, 1, 0}, shielded, damage::Medium::Land))
      << "no damage and no push";
  // The same blast, shape and zero exposure as above with only the medium changed, so the exposure
  // cancels the blast for a soldier on land but not for something that is no soldier.
  EXPECT_TRUE(damage::explosion_target(e, armour, *table, behind, {0, 1, 0}, shielded, damage::Medium::NotSoldier))
      << "a vehicle behind the same wall is hurt fully";
}

}  // namespace
}  // namespace sim
