// Segment tests against one collision mesh: the triangle test's sides and edges, the BSP walk and its marks,
// nearest and any hits under rotation, position and scale, skipped materials, and the bounds rejection.
#include "sim/obstacle/segment_tests.h"

#include <gtest/gtest.h>

#include "gamemaker/mesh_writer.h"
#include "sim/geometry.h"

namespace obstacle {
namespace {

using sim::Vec3;

// A triangle in the plane y = 0 facing up: (0,0,0), (0,0,4), (4,0,0).
const sim::CollisionTriangle UP{.normal = {0, 1, 0}, .vertex = {0, 1, 2}};
constexpr Vec3 P0{0, 0, 0}, P1{0, 0, 4}, P2{4, 0, 0};

TEST(TriangleHit, StartStrictlyInFrontEndOnOrBehind) {
  struct Case {
    Vec3 a, b;
    bool two_sided;
    bool hit;
  } cases[] = {
      {{1, 1, 1}, {1, -1, 1}, false, true},
      {{1, 1, 1}, {1, 0, 1}, false, true},     // ends exactly on the plane
      {{1, 0, 1}, {1, -1, 1}, false, false},   // starts exactly on it
      {{1, -1, 1}, {1, 1, 1}, false, false},   // from behind
      {{1, -1, 1}, {1, 1, 1}, true, false},    // from behind, also two-sided
      {{1, 1, 1}, {3, 1, 1}, true, false},     // parallel
      {{1, 1, 1}, {1, 1, 1}, true, false},     // no length
      {{0, 1, 2}, {0, -1, 2}, false, true},    // on an edge
      {{0, 1, 0}, {0, -1, 0}, false, true},    // on a corner
      {{3, 1, 3}, {3, -1, 3}, false, false},   // outside
      {{-0.01f, 1, 1}, {-0.01f, -1, 1}, false, false},
  };
  for (const Case& c : cases) {
    TriangleHit h = triangle_hit(P0, P1, P2, UP, c.a, c.b, c.two_sided);
    EXPECT_EQ(h.hit, c.hit) << c.a.x << "," << c.a.y << "," << c.a.z << " -> " << c.b.y;
  }
  TriangleHit h = triangle_hit(P0, P1, P2, UP, {1, 3, 1}, {1, -1, 1}, false);
  ASSERT_TRUE(h.hit);
  EXPECT_EQ(h.point, (Vec3{1, 0, 1}));
  EXPECT_FLOAT_EQ(h.end_depth, -1);
  EXPECT_FLOAT_EQ(h.end_offset, -1);  // (0.75 − 1) × 4
}

TEST(TriangleHit, ProjectionAxesFollowTheNormal) {
  // A wall in the plane x = 0 facing +x: projected on y and z.
  sim::CollisionTriangle wall{.normal = {1, 0, 0}};
  EXPECT_TRUE(triangle_hit({0, 0, 0}, {0, 4, 0}, {0, 0, 4}, wall, {1, 1, 1}, {-1, 1, 1}, false).hit);
  EXPECT_FALSE(triangle_hit({0, 0, 0}, {0, 4, 0}, {0, 0, 4}, wall, {1, 3, 3}, {-1, 3, 3}, false).hit);
  // Facing +z: projected on x and y.
  sim::CollisionTriangle front{.normal = {0, 0, 1}};
  EXPECT_TRUE(triangle_hit({0, 0, 0}, {4, 0, 0}, {0, 4, 0}, front, {1, 1, 1}, {1, 1, -1}, false).hit);
}

struct Placed {
  sim::CollisionMesh mesh;
  sim::Mat3 rotation = sim::IDENTITY3;
  Vec3 position;
  Vec3 scale{1, 1, 1};
};

Placed box(Vec3 lo, Vec3 hi, uint32_t material = 0) {
  return Placed{.mesh = sim::collision_mesh(gamemaker::box_mesh(lo, hi, material))};
}

TEST(SegmentHit, NearestFaceOfABoxUnderPlacement) {
  Placed b = box({-1, 0, -1}, {1, 2, 1});
  SegmentHit h = segment_hit(b.mesh, b.rotation, b.position, b.scale, {-5, 1, 0}, {10, 0, 0}, false, std::nullopt);
  ASSERT_EQ(h.hit, 1u);
  EXPECT_EQ(h.point, (Vec3{-1, 1, 0}));
  EXPECT_EQ(h.normal, (Vec3{-1, 0, 0}));
  EXPECT_FLOAT_EQ(h.end_offset, -6);
  EXPECT_FLOAT_EQ(h.end_depth, -6);

  // Turned 90 degrees about y, moved to (10, 0, 0) and stretched along its own x: the long side faces z.
  b.rotation = sim::rotation_from_angles(90, 0, 0);
  b.position = {10, 0, 0};
  b.scale = {3, 1, 1};
  h = segment_hit(b.mesh, b.rotation, b.position, b.scale, {10, 1, -10}, {0, 0, 20}, false, std::nullopt);
  ASSERT_EQ(h.hit, 1u);
  EXPECT_NEAR(h.point.z, -3, 1e-5);
  EXPECT_NEAR(h.normal.z, -3, 1e-5);  // the stored normal times the scale, not renormalised
  EXPECT_FALSE(segment_any(b.mesh, b.rotation, b.position, b.scale, {12, 1, -10}, {0, 0, 20}, false, std::nullopt));
  EXPECT_TRUE(segment_any(b.mesh, b.rotation, b.position, b.scale, {10.9f, 1, -10}, {0, 0, 20}, false, std::nullopt));
}

TEST(SegmentHit, InsideOutSegmentsAndSkippedMaterialsDoNotHit) {
  Placed b = box({-1, 0, -1}, {1, 2, 1}, 90);
  // From inside the box outward every face looks away.
  EXPECT_FALSE(segment_any(b.mesh, b.rotation, b.position, b.scale, {0, 1, 0}, {5, 0, 0}, true, std::nullopt));
  EXPECT_TRUE(segment_any(b.mesh, b.rotation, b.position, b.scale, {5, 1, 0}, {-5, 0, 0}, false, std::nullopt));
  EXPECT_FALSE(segment_any(b.mesh, b.rotation, b.position, b.scale, {5, 1, 0}, {-5, 0, 0}, false, 90u));
  EXPECT_EQ(segment_hit(b.mesh, b.rotation, b.position, b.scale, {5, 1, 0}, {-5, 0, 0}, false, 90u).hit, 0u);
  // Bounds that miss the segment's box reject it before the walk.
  EXPECT_FALSE(segment_any(b.mesh, b.rotation, b.position, b.scale, {5, 3, 0}, {-10, 0, 0}, true, std::nullopt));
}

TEST(SegmentHit, BadIndicesAndMissingNodesNeverHit) {
  Placed b = box({-1, 0, -1}, {1, 2, 1});
  sim::CollisionMesh bad = b.mesh;
  for (sim::CollisionTriangle& t : bad.triangles) t.vertex[1] = 1000;  // vertices that do not exist
  EXPECT_FALSE(segment_any(bad, b.rotation, b.position, b.scale, {5, 1, 0}, {-10, 0, 0}, true, std::nullopt));
  sim::CollisionMesh leafless = b.mesh;
  leafless.nodes.clear();
  EXPECT_FALSE(segment_any(leafless, b.rotation, b.position, b.scale, {5, 1, 0}, {-10, 0, 0}, true, std::nullopt));
  sim::CollisionMesh wild = b.mesh;
  for (sim::BspNode& n : wild.nodes) {
    for (uint32_t& t : n.triangles) t += 500;  // triangles that do not exist
  }
  EXPECT_FALSE(segment_any(wild, b.rotation, b.position, b.scale, {5, 1, 0}, {-10, 0, 0}, true, std::nullopt));
}

TEST(BspCandidates, EachTriangleOnceAndOnlyThoseFacingTheSegment) {
  // Many boxes in one mesh: triangles straddling the split planes are listed in several leaves.
  std::vector<gamemaker::Box> boxes;
  for (int i = 0; i < 10; ++i) boxes.push_back({{i * 2.0f, 0, 0}, {i * 2.0f + 1.5f, 1, 1}});
  sim::CollisionMesh mesh = sim::collision_mesh(gamemaker::boxes_mesh(boxes));
  ASSERT_GT(mesh.nodes.size(), 1u);
  for (int round = 0; round < 3; ++round) {
    std::vector<uint32_t> out;
    bsp_candidates(mesh, {-5, 0.5f, 0.5f}, {30, 0.5f, 0.5f}, out);
    std::vector<uint32_t> sorted = out;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
    for (uint32_t t : out) EXPECT_LT(base::dot(mesh.triangles[t].normal, Vec3{35, 0, 0}), 0.0f);
    EXPECT_EQ(out.size(), 20u);  // the −x face of each box, two triangles each
  }
}

TEST(BspCandidates, StampWrapClearsTheMarks) {
  sim::CollisionMesh mesh = sim::collision_mesh(gamemaker::box_mesh({0, 0, 0}, {1, 1, 1}));
  VisitMarks marks{.marks = std::vector<uint32_t>(mesh.triangles.size(), 0xFFFFFFFFu), .stamp = 0xFFFFFFFFu};
  std::vector<uint32_t> out;
  walk(mesh, 0, {-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, {3, 0, 0}, marks, 0xFFFFFFFFu, out);
  EXPECT_TRUE(out.empty());  // every mark already holds this stamp
  walk(mesh, 0, {-1, 0.5f, 0.5f}, {2, 0.5f, 0.5f}, {3, 0, 0}, marks, 1, out);
  EXPECT_EQ(out.size(), 2u);
}

}  // namespace
}  // namespace obstacle
