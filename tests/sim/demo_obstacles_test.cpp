// The demo level's meshes end to end: read from its archives through the templates its scripts define, placed
// as static obstacles, and answering segment, sight and drop queries as its shapes say.
#include <gtest/gtest.h>

#include <algorithm>

#include "demo_level_queries.h"
#include "sim/level_obstacles.h"
#include "sim/segment_queries.h"

namespace sim {
namespace {

using testing::demo_point;

// The suite builds the demo game in a temporary folder, loads its level once and lets all tests
// query that one level. Test points are written local to a placement, and demo_point turns them
// into level positions. The placement numbers follow the obstacle order the first test pins down:
// two walls, window, net, stilt house, hull. The tests only read the level, so they can run in any
// order.
class DemoObstacles : public ::testing::Test {
 protected:
  // A failed ASSERT returns from here at once and leaves level_ null, which is why each test
  // checks the pointer before it uses the level.
  static void SetUpTestSuite() {
    game_ = new gamemaker::TempFolder;
    ASSERT_TRUE(gamemaker::make_demo_game(game_->path()));
    // release() hands ownership to the raw static pointer, so TearDownTestSuite has to delete the
    // level.
    level_ = testing::load_demo_level(*game_).release();
  }
  static void TearDownTestSuite() {
    delete level_;
    delete game_;
  }
  // GoogleTest makes a new fixture object for each test, so what the suite shares has to be
  // static.
  static gamemaker::TempFolder* game_;
  static Level* level_;
};
gamemaker::TempFolder* DemoObstacles::game_ = nullptr;
Level* DemoObstacles::level_ = nullptr;

TEST_F(DemoObstacles, EveryPlacedMeshIsAStaticObstacleInScriptOrder) {
  ASSERT_NE(level_, nullptr);
  std::vector<std::string> names;
  for (const Obstacle& o : static_obstacle_list(*level_)) names.push_back(o.template_name);
  std::vector<std::string> want = {"Demo_Wall", "Demo_Wall", "Demo_Window", "Demo_Net", "Demo_Stilt_House",
                                   "Demo_Hull"};
  // This must stop the test on a short list, or begin() + 6 below would run past the end. More
  // obstacles may follow the six.
  ASSERT_GE(names.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6), want);
  const Obstacle& hull = static_obstacle_list(*level_)[5];
  EXPECT_EQ(hull.meshes.size(), 2u);  // coarse and fine collision meshes
  // The second wall is stretched to twice its length along x. That is why the sight test still
  // hits it at x = 8, while the first wall is already missed at x = 5.5.
  EXPECT_EQ(static_obstacle_list(*level_)[1].scale, (Vec3{2, 1, 1}));
  EXPECT_EQ(static_obstacle_list(*level_)[0].damage, 12.0f);
}

TEST_F(DemoObstacles, SegmentAndSightAnswerAsTheShapesSay) {
  ASSERT_NE(level_, nullptr);
  // The two answers are kept apart because they can differ: the window and the net stop a segment
  // but not sight.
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
  // The hull row at x = 1.75 crosses only the coarse mesh and expects no hit from either query, so
  // a query that tested the coarse mesh would fail here.
  for (const Case& c : cases) {
    Vec3 a = demo_point(c.placement, c.from), b = demo_point(c.placement, c.to);
    EXPECT_EQ(segment_blocked(*level_, a, b), c.segment) << c.what;
    EXPECT_EQ(sight_blocked(*level_, a, b), c.sight) << c.what;
  }
}

TEST_F(DemoObstacles, DroppedThingsLieOnTheFloorAboveGround) {
  ASSERT_NE(level_, nullptr);
  // The start at height 4.5 lies between floor and roof, so the drop must end on the slab's top at
  // 3.3 and not on the ground below.
  Vec3 above = demo_point(4, {1, 4.5f, 1});
  DropPose on_floor = drop_pose(*level_, above, {1, 0, 0});
  EXPECT_NEAR(on_floor.position.y, demo_point(4, {0, 3.3f, 0}).y, 1e-4);
  // The second axis points straight up, so the dropped thing lies level on the floor.
  EXPECT_NEAR(on_floor.axes[1].y, 1, 1e-6);
  // From height 1, below the slab, the same query must find the ground: the surface is sought
  // downwards from the start point. The wide tolerance leaves room for ground that is not exactly
  // at the placement's height.
  DropPose under = drop_pose(*level_, demo_point(4, {1, 1, 1}), {1, 0, 0});
  EXPECT_NEAR(under.position.y, demo_point(4, {0, 0, 0}).y, 0.25);  // the ground below the floor
}

}  // namespace
}  // namespace sim
