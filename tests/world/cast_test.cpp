#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "gamemaker/level_ground.h"
#include "gamemaker/terrain_writer.h"
#include "terrain_fixture.h"
#include "world/terrain.h"

namespace {

using base::Vec3f;
using world_test::example_world;
using world_test::make_world;

world::World demo_world() {
  gamemaker::DemoTerrain demo;
  auto bytes = gamemaker::heightmap_bytes(demo.res, demo.world_size, demo.y_scale,
                                          [&](double x, double z) { return gamemaker::demo_height_m(demo, x, z); });
  auto map = terrain::read_heightmap(bytes);
  auto w = make_world(map->res, demo.world_size, map->samples);
  w.water_level = demo.water_level;
  return w;
}

TEST(CastSegment, WorkedExample) {
  auto w = example_world();
  auto hit = terrain::cast_segment(w, {0.25f, 10, 0.75f}, {0, -20, 0});
  ASSERT_TRUE(hit);
  EXPECT_FLOAT_EQ(hit->point.x, 0.25f);
  EXPECT_FLOAT_EQ(hit->point.y, 0.75f);
  EXPECT_FLOAT_EQ(hit->point.z, 0.75f);
  const float k = static_cast<float>(1 / std::sqrt(2.0));
  EXPECT_EQ(hit->normal, (Vec3f{-0.0f, k, -k}));
  EXPECT_FALSE(terrain::cast_segment(w, {0.25f, 10, 0.75f}, {0, 20, 0}));
  EXPECT_EQ(w.segment_hit({0.25f, 10, 0.75f}, {0, -20, 0})->point, hit->point);
}

TEST(CastSegment, TableOfSegments) {
  // A 4 × 4 world of 1 m cells rising along x: height = column (in metres), so the surface is the plane y = x.
  std::vector<uint16_t> s(16);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint16_t>((i % 4) * 256 + 256);  // 1 + column
  auto w = make_world(4, 4, s);
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    Vec3f start, delta;
    std::optional<Vec3f> point;  // expected hit
  };
  for (const auto& c : std::vector<Case>{
           {"vertical, down through the surface", {1.5f, 10, 1.5f}, {0, -20, 0}, Vec3f{1.5f, 2.5f, 1.5f}},
           {"vertical, up", {1.5f, -10, 1.5f}, {0, 20, 0}, std::nullopt},
           {"ends above the surface", {1.5f, 10, 1.5f}, {0, -5, 0}, std::nullopt},
           {"ends just below the surface", {2.0f, 10, 1.0f}, {0, -7.001f, 0}, Vec3f{2, 3, 1}},
           {"starts under the surface, goes down", {1.5f, 0, 1.5f}, {0, -5, 0}, std::nullopt},
           {"slanted along x, over several cells", {0.25f, 5, 2.5f}, {2.5f, -5, 0}, Vec3f{1.5f, 2.5f, 2.5f}},
           {"slanted along z and x", {0.5f, 6, 0.5f}, {2, -6, 2}, Vec3f{1.625f, 2.625f, 1.625f}},
           {"from outside the grid, coming in", {-2.0f, 4.5f, 1.5f}, {4, -4, 0}, Vec3f{0.75f, 1.75f, 1.5f}},
           {"outside the grid, going away", {-2.0f, 4.5f, 1.5f}, {-4, -9, 0}, std::nullopt},
           {"beyond the far edge", {3.5f, 10, 1.5f}, {0, -20, 0}, std::nullopt},
           {"horizontal, under the surface", {2.5f, 1, 1.5f}, {-3, 0, 0}, std::nullopt},
           {"far away, going farther", {1e30f, 5, 1e30f}, {1e30f, -10, 3e29f}, std::nullopt},
           {"infinite delta", {1.5f, 10, 1.5f}, {inf, -20, 0}, std::nullopt},
           {"not-a-number start", {std::nanf(""), 10, 1.5f}, {0, -20, 0}, std::nullopt},
       }) {
    auto hit = terrain::cast_segment(w, c.start, c.delta);
    ASSERT_EQ(hit.has_value(), c.point.has_value()) << c.what;
    if (!hit) continue;
    EXPECT_NEAR(hit->point.x, c.point->x, 1e-5) << c.what;
    EXPECT_NEAR(hit->point.y, c.point->y, 1e-5) << c.what;
    EXPECT_NEAR(hit->point.z, c.point->z, 1e-5) << c.what;
    const float k = static_cast<float>(1 / std::sqrt(2.0));
    EXPECT_FLOAT_EQ(hit->normal.x, -k) << c.what;
    EXPECT_FLOAT_EQ(hit->normal.y, k) << c.what;
    EXPECT_FLOAT_EQ(hit->normal.z, 0) << c.what;
  }
}

TEST(CastSegment, EveryTriangleOfACellIsHitFromAbove) {
  // One cell of each parity with all four corners at different heights; a vertical segment into each of the
  // four triangles hits at the exact height there. (The second triangle's corner order gives a downward cross
  // product; it must still count as ground.)
  auto w = make_world(3, 3, {0, 256, 512, 768, 2048, 256, 1024, 512, 0});
  struct Case {
    const char* what;
    float x, z;
  };
  for (auto c : {Case{"even cell, u <= v", 0.2f, 0.7f}, Case{"even cell, u >= v", 0.7f, 0.2f},
                 Case{"odd cell, u <= 1 - v", 1.2f, 0.3f}, Case{"odd cell, u >= 1 - v", 1.8f, 0.7f}}) {
    auto hit = terrain::cast_segment(w, {c.x, 50, c.z}, {0, -100, 0});
    ASSERT_TRUE(hit) << c.what;
    auto exact = terrain::height_at(w, c.x, c.z);
    EXPECT_NEAR(hit->point.y, exact->height_m, 1e-5) << c.what;
    EXPECT_EQ(hit->normal, terrain::slope_normal(w, *exact)) << c.what;
    EXPECT_GT(hit->normal.y, 0) << c.what;
  }
}

TEST(CastSegment, FarStartsWalkFromTheGridsEdge) {
  std::vector<uint16_t> s(16);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint16_t>((i % 4) * 256 + 256);  // y = x + 1
  auto w = make_world(4, 4, s);
  // 200 km out, coming in along a line that meets the surface at x = 0.75 (as the near case of the table).
  auto hit = terrain::cast_segment(w, {-200000, 200002.5f, 1.5f}, {400000, -400000, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.x, 0.75, 0.05);
  EXPECT_NEAR(hit->point.y, 1.75, 0.05);
  EXPECT_NEAR(hit->point.z, 1.5, 1e-6);
  // Segments from the far ends of the 32-bit range toward the grid end at once, hit or not.
  const float big = 1e30f;
  for (auto [start, delta] : {std::pair{Vec3f{-big, 10, 1.5f}, Vec3f{2 * big, -20, 0}},
                              std::pair{Vec3f{-big, 10, -big}, Vec3f{2 * big, -20, 2 * big}},
                              std::pair{Vec3f{big, 10, 1.5f}, Vec3f{-3e38f, -20, 1}},
                              std::pair{Vec3f{1.5f, 10, -big}, Vec3f{0, -20, 3e38f}},
                              std::pair{Vec3f{-big, 10, 1.5f}, Vec3f{big / 2, -20, 0}}}) {
    (void)terrain::cast_segment(w, start, delta);
  }
  EXPECT_FALSE(terrain::cast_segment(w, {-big, 10, 1.5f}, {big / 2, -20, 0})) << "ends before the grid";
}

TEST(CastSegment, OneSampleGridHasNoSurfaceToHit) {
  auto w = make_world(1, 4, {512});
  EXPECT_FALSE(terrain::cast_segment(w, {0, 10, 0}, {0, -20, 0}));
}

TEST(CastSegment, WaterIsNotConsidered) {
  auto w = demo_world();
  // The basin's floor is near 4 m under water at 12 m: a segment ending at 8 m is wet but above ground.
  auto floor = terrain::height_at(w, 320, 140);
  ASSERT_TRUE(floor);
  ASSERT_LT(floor->height_m, w.water_level);
  EXPECT_FALSE(terrain::cast_segment(w, {320, 30, 140}, {0, -22, 0}));
  auto hit = terrain::cast_segment(w, {320, 30, 140}, {0, -40, 0});
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.y, floor->height_m, 1e-4);
}

TEST(CastSegment, HitsLieOnTheSegmentAndTheSurface) {
  auto w = demo_world();
  int hits = 0;
  for (int i = 0; i < 3000; ++i) {
    // Seeded spread of segments over the level: from 5 to 85 m up, 1 to 60 m long, mostly downward.
    float x = static_cast<float>((i * 7919) % 50000) / 100.0f;
    float z = static_cast<float>((i * 104729) % 50000) / 100.0f;
    float y = 5 + static_cast<float>((i * 31) % 80);
    Vec3f d{static_cast<float>((i * 13) % 41) - 20, -static_cast<float>((i * 17) % 45) + 5,
            static_cast<float>((i * 23) % 37) - 18};
    Vec3f s{x, y, z};
    auto hit = terrain::cast_segment(w, s, d);
    if (!hit) continue;
    ++hits;
    auto ground = terrain::height_at(w, hit->point.x, hit->point.z);
    ASSERT_TRUE(ground);
    EXPECT_NEAR(hit->point.y, ground->height_m, 1e-3) << i;
    // The point is start + lambda × delta with lambda in (0, 1], measured along delta's longest axis.
    float lambda = std::fabs(d.y) >= std::fabs(d.x) && std::fabs(d.y) >= std::fabs(d.z) ? (hit->point.y - s.y) / d.y
                   : std::fabs(d.x) >= std::fabs(d.z)                                   ? (hit->point.x - s.x) / d.x
                                                                                        : (hit->point.z - s.z) / d.z;
    EXPECT_GT(lambda, 0) << i;
    EXPECT_LE(lambda, 1 + 1e-5) << i;
    EXPECT_NEAR(hit->point.x, s.x + lambda * d.x, 1e-2) << i;
    EXPECT_NEAR(hit->point.y, s.y + lambda * d.y, 1e-2) << i;
    EXPECT_NEAR(hit->point.z, s.z + lambda * d.z, 1e-2) << i;
    EXPECT_LT(dot(d, hit->normal), 0) << i;
    // It is the first meeting: a segment that starts above the ground stays above it up to the hit.
    auto at_start = terrain::height_at(w, s.x, s.z);
    if (at_start && at_start->height_m < s.y) {
      for (int k = 1; k < 20; ++k) {
        float l = lambda * 0.98f * static_cast<float>(k) / 20;
        Vec3f p = s + d * l;
        if (auto g = terrain::height_at(w, p.x, p.z)) {
          EXPECT_GE(p.y, g->height_m - 1e-3) << i << " at " << l;
        }
      }
    }
  }
  EXPECT_GT(hits, 300) << "the spread should hit the ground often";

  // Every vertical segment from 100 m above to 100 m below hits at the exact height.
  for (int i = 0; i < 1000; ++i) {
    float x = static_cast<float>((i * 7919) % 50900) / 100.0f;
    float z = static_cast<float>((i * 6271) % 50900) / 100.0f;
    auto hit = terrain::cast_segment(w, {x, 100, z}, {0, -200, 0});
    ASSERT_TRUE(hit) << x << "," << z;
    EXPECT_NEAR(hit->point.y, terrain::height_at(w, x, z)->height_m, 1e-4) << x << "," << z;
  }
}

}  // namespace
