// Segment and sight queries on a small level: terrain samples (count, end point, clearance), obstacles through
// the grid with the sphere margin, one-sided faces, the see-through material, the projectile group and the
// second collision mesh; and where a dropped thing comes to rest.
#include "sim/segment_queries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "sim/level_obstacles.h"
#include "support/obstacle_level.h"

namespace sim {
namespace {

using testing::ObstacleLevel;

// A level's terrain with obstacles of the test's own and their grid.
struct Solid {
  Solid(const Level& level, std::vector<Obstacle> list)
      : obstacles(std::move(list)),
        grid(obstacle::build(obstacles, OBSTACLE_GRID_MARGIN_M)),
        solid{level.world, obstacles, grid} {}
  std::vector<Obstacle> obstacles;
  obstacle::ObstacleSet grid;
  SolidWorld solid;
};

Obstacle box_at(Vec3 position, Vec3 lo, Vec3 hi, uint32_t material = 0) {
  auto mesh = std::make_shared<const CollisionMesh>(collision_mesh(gamemaker::box_mesh(lo, hi, material)));
  Vec3 c = (lo + hi) * 0.5f;
  Vec3 h = (hi - lo) * 0.5f;
  return Obstacle{.template_name = "Box",
                  .meshes = {mesh},
                  .local_min = lo,
                  .local_max = hi,
                  .position = position,
                  .centre = position + c,
                  .radius = std::sqrt(base::dot(h, h))};
}

TEST(TerrainStage, SamplesEveryStartedTwoMetresEndIncludedForPassageOnly) {
  ObstacleLevel files;
  auto level = files.level("", 10);
  struct Case {
    Vec3 a, b;
    bool segment, sight;
  } cases[] = {
      // a = b: passage samples b once, sight samples nothing.
      {{100, 9.5f, 100}, {100, 9.5f, 100}, true, false},
      {{100, 10.5f, 100}, {100, 10.5f, 100}, false, false},
      // 3 m with the end under ground: passage sees the end, sight only the middle (0.475 m above).
      {{100, 11, 100}, {103, 9.95f, 100}, true, false},
      // An end exactly on the surface blocks nothing.
      {{100, 10.5f, 100}, {110, 10, 100}, false, true},  // but the sample before it is only 0.08 m up
      {{100, 12, 100}, {101, 10, 100}, false, false},  // one sample only: the end
      // The line must pass more than 0.2 m above the ground for sight.
      {{100, 10.1f, 100}, {120, 10.1f, 100}, false, true},
      {{100, 10.3f, 100}, {120, 10.3f, 100}, false, false},
      // Outside the heightmap nothing of the terrain blocks.
      {{-100, -50, -100}, {-50, -50, -100}, false, false},
  };
  for (const Case& c : cases) {
    std::string what = std::to_string(c.a.x) + " " + std::to_string(c.a.y) + " to " + std::to_string(c.b.x);
    EXPECT_EQ(segment_blocked(*level, c.a, c.b), c.segment) << what;
    EXPECT_EQ(sight_blocked(*level, c.a, c.b), c.sight) << what;
  }
}

// Segments far longer than the map (a flat map 10 m high over 0 to 512 m): only the samples over the heightmap
// can block, and they are all still taken. Sampling the whole length every 2 m would take tens of billions of
// samples for the longest of them.
TEST(TerrainStage, AVeryLongSegmentIsSampledWhereItPassesOverTheMap) {
  ObstacleLevel files;
  auto level = files.level("", 10);
  struct Case {
    const char* what;
    Vec3 a, b;
    bool segment, sight;
  } cases[] = {
      {"from over the map far away, above it", {100, 11, 100}, {1e11f, 11, 100}, false, false},
      {"from over the map far away, below its surface", {100, 9.5f, 100}, {1e11f, 9.5f, 100}, true, true},
      {"from far away to over the map, below its surface", {-1e11f, 9.5f, 100}, {100, 9.5f, 100}, true, true},
      {"across the map from far to far, below its surface", {-5e8f, 9.5f, 200}, {5e8f, 9.5f, 200}, true, true},
      {"across the map from far to far, 0.1 m above it", {-5e8f, 10.1f, 200}, {5e8f, 10.1f, 200}, false, true},
      {"across the map diagonally, below its surface", {-3e8f, 9.5f, -3e8f}, {3e8f, 9.5f, 3e8f}, true, true},
      {"beside the map, never over it", {-1e11f, 0, -50}, {1e11f, 0, -50}, false, false},
      {"along an edge of the map, below it", {0, 9.5f, -1e11f}, {0, 9.5f, 1e11f}, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(segment_blocked(*level, c.a, c.b), c.segment) << c.what;
    EXPECT_EQ(sight_blocked(*level, c.a, c.b), c.sight) << c.what;
  }
}

TEST(ObstacleStage, PassageAndSightDifferAsTheirCallersRelyOn) {
  ObstacleLevel files;
  auto level = files.level("", 0);
  std::vector<Obstacle> list;
  list.push_back(box_at({100, 0, 100}, {-2, 0, -2}, {2, 4, 2}));                          // 0: plain box
  list.push_back(box_at({200, 0, 100}, {-2, 0, -2}, {2, 4, 2}, SIGHT_SKIPPED_MATERIAL));  // 1: see-through
  list.push_back(box_at({300, 0, 100}, {-2, 0, -2}, {2, 4, 2}));                          // 2: projectile group
  list[2].projectile_group = true;
  // 3: coarse first mesh, thin second mesh: only the second is tested.
  list.push_back(box_at({400, 0, 100}, {-2, 0, -2}, {2, 4, 2}));
  list[3].meshes.push_back(
      std::make_shared<const CollisionMesh>(collision_mesh(gamemaker::box_mesh({-0.5f, 0, -0.5f}, {0.5f, 4, 0.5f}))));
  // 4: a single triangle in the plane z = 100 facing −z.
  sm::SmCollision tri = gamemaker::collision_mesh({{-2, 0, 0}, {2, 0, 0}, {0, 4, 0}}, {{.v = {0, 2, 1}}});
  list.push_back(Obstacle{.meshes = {std::make_shared<const CollisionMesh>(collision_mesh(tri))},
                          .position = {500, 0, 100},
                          .centre = {500, 2, 100},
                          .radius = 3});
  // 5: no meshes at all.
  list.push_back(Obstacle{.position = {600, 0, 100}, .centre = {600, 2, 100}, .radius = 3});
  Solid s(*level, list);

  struct Case {
    float x;
    float dz;  // the segment runs along z through x at 1 m height
    float x_offset;
    bool segment, sight;
  } cases[] = {
      {100, 20, 0, true, true},
      {100, -20, 0, true, true},
      {200, 20, 0, true, false},
      {300, 20, 0, true, false},
      {400, 20, 0, true, true},
      {400, 20, 1.0f, false, false},  // through the coarse mesh only
      {500, 20, 0, true, true},       // from −z the face looks at the eye
      {500, -20, 0, false, false},    // from behind: neither
      {600, 20, 0, false, false},
  };
  for (const Case& c : cases) {
    Vec3 a{c.x + c.x_offset, 1, 100 - c.dz / 2}, b{c.x + c.x_offset, 1, 100 + c.dz / 2};
    EXPECT_EQ(segment_blocked(s.solid, a, b), c.segment) << c.x << " " << c.dz << " " << c.x_offset;
    EXPECT_EQ(sight_blocked(s.solid, a, b), c.sight) << c.x << " " << c.dz << " " << c.x_offset;
  }
}

TEST(ObstacleStage, SpherePreTestKeepsAOneMetreMargin) {
  ObstacleLevel files;
  auto level = files.level("", 0);
  // A wide box whose bounding sphere is set far too small: only the margin decides whether it is tested.
  Obstacle o = box_at({100, 0, 100}, {-10, 0, -10}, {10, 4, 10});
  o.centre = {100, 1, 100};
  o.radius = 1;
  Solid s(*level, {o});
  struct Case {
    float miss_m;  // distance of the segment from the centre beyond the radius
    bool tested;
  } cases[] = {{0.9f, true}, {1.1f, false}, {-0.5f, true}};
  for (const Case& c : cases) {
    float x = 100 + 1 + c.miss_m;
    Vec3 a{x, 1, 80}, b{x, 1, 120};
    EXPECT_EQ(segment_blocked(s.solid, a, b), c.tested) << c.miss_m;
    EXPECT_EQ(sight_blocked(s.solid, a, b), c.tested) << c.miss_m;
  }
}

TEST(DropPose, RestsOnTheNearerOfTerrainAndAnUpwardFace) {
  ObstacleLevel files;
  auto level = files.level("", 10);
  // A slab whose top lies 3 m above the terrain at (100, 100).
  Solid s(*level, std::vector<Obstacle>{box_at({100, 10, 100}, {-2, 2.5f, -2}, {2, 3, 2})});
  DropPose on_top = drop_pose(s.solid, {100, 13.5f, 100}, {1, 0, 0});
  EXPECT_FLOAT_EQ(on_top.position.y, 13);
  EXPECT_EQ(on_top.axes[1], (Vec3{0, 1, 0}));
  EXPECT_EQ(on_top.axes[0], (Vec3{1, 0, 0}));  // a forward vector lying in the surface stays itself
  EXPECT_EQ(on_top.axes[2], (Vec3{0, 0, 1}));

  DropPose below = drop_pose(s.solid, {300, 9, 300}, {0, 0, 1});
  EXPECT_FLOAT_EQ(below.position.y, 10);  // lifted onto the terrain
  // Under the slab the probe meets only its downward faces, which it never finds: the terrain wins.
  DropPose under = drop_pose(s.solid, {100, 12, 100}, {0, 0, 1});
  EXPECT_FLOAT_EQ(under.position.y, 10);
}

}  // namespace
}  // namespace sim
