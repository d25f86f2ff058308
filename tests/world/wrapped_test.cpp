#include <gtest/gtest.h>

#include <cmath>

#include "gamemaker/level_ground.h"
#include "gamemaker/terrain_writer.h"
#include "terrain_fixture.h"
#include "world/terrain.h"

namespace {

using world_test::example_world;
using world_test::make_world;

// 4 × 4 samples over 8 m (2 m cells); everything 256 except s(0,0) = 1024, s(3,0) = 512, s(3,1) = 768.
world::World wrap_world() {
  std::vector<uint16_t> s(16, 256);
  s[0] = 1024;
  s[3] = 512;
  s[4 + 3] = 768;
  return make_world(4, 8, s);
}

TEST(Wrapped, WorkedExampleMatchesTheExactSurface) {
  auto w = example_world();
  auto h = terrain::height_normal_wrapped(w, 0.25f, 0.75f);
  EXPECT_EQ(h.height_m, 0.75);
  const float k = static_cast<float>(1 / std::sqrt(2.0));
  EXPECT_EQ(h.normal, (base::Vec3f{0, k, -k}));
}

TEST(Wrapped, NegativeCoordinatesTruncateTowardZeroAndWrap) {
  auto w = wrap_world();
  // x = -3: ix = -1 (columns 3 and 0), u = -0.5; odd cell, A = s(3,0), B = s(0,0), C = s(3,1).
  // off = -0.5 × 512 + 0.5 × 256 = -128, height = (512 - 128) / 256.
  auto left = terrain::height_normal_wrapped(w, -3, 1);
  EXPECT_EQ(left.height_m, 1.5);
  // normal (-m(B-A) cell, cell², -m(C-A) cell) = (-4, 4, -2), normalised.
  EXPECT_FLOAT_EQ(left.normal.x, -2.0f / 3);
  EXPECT_FLOAT_EQ(left.normal.y, 2.0f / 3);
  EXPECT_FLOAT_EQ(left.normal.z, -1.0f / 3);
  // x = -1: ix = 0 (truncation toward zero), u = -0.5; even cell with v >= u: A = s(0,1), C = s(0,0).
  // off = 0.5 × (1024 - 256) = 384.
  EXPECT_EQ(terrain::height_normal_wrapped(w, -1, 1).height_m, 2.5);
  // The ground interface falls back to the wrapped sampler outside the grid.
  EXPECT_EQ(w.height_normal(-3, 1).height_m, 1.5f);
  EXPECT_EQ(w.height_normal(-3, 1).normal, left.normal);
  EXPECT_EQ(w.height_normal(-1, 1).height_m, 2.5f);
}

TEST(Wrapped, PowerOfTwoGridRepeatsEveryResCells) {
  auto w = wrap_world();  // period 4 cells of 2 m
  for (float x : {0.25f, 1.0f, 2.5f, 5.75f}) {  // exact in 32 bits, also after adding the period
    for (float z : {0.125f, 1.0f, 3.75f}) {
      auto h = terrain::height_normal_wrapped(w, x, z);
      for (auto [dx, dz] : {std::pair{8.0f, 0.0f}, {0.0f, 8.0f}, {16.0f, 24.0f}}) {
        auto far = terrain::height_normal_wrapped(w, x + dx, z + dz);
        EXPECT_EQ(far.height_m, h.height_m) << x << "," << z << " + " << dx << "," << dz;
        EXPECT_EQ(far.normal, h.normal);
      }
    }
  }
}

TEST(Wrapped, CellIsAWholeNumberOfMetres) {
  // 10 m over 4 samples: the exact cell is 2.5 m, the wrapped sampler's 10 / 4 = 2 m.
  std::vector<uint16_t> s(16);
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<uint16_t>((i % 4 + 1) * 256);  // column c: c + 1 m
  auto w = make_world(4, 10, s);
  EXPECT_EQ(terrain::height_normal_wrapped(w, 2, 0).height_m, 2) << "x = 2 is column 1 exactly";
  EXPECT_DOUBLE_EQ(terrain::height_at(w, 2, 0)->height_m, 1.8);
}

TEST(Wrapped, FlatGroundNormalIsUpAndZeroReadsAsSeaFloor) {
  auto w = make_world(4, 8, std::vector<uint16_t>(16, 0));
  w.sea_floor_level = 5.1;
  auto h = terrain::height_normal_wrapped(w, 3.3f, -7.1f);
  EXPECT_EQ(h.height_m, static_cast<double>(5.1f)) << "the sea floor level narrowed to 32 bits";
  EXPECT_EQ(h.normal, (base::Vec3f{0, 1, 0}));
}

TEST(Wrapped, OddResolutionStaysInsideTheGrid) {
  // mask = res - 1 is not a wrap for res 3, but every index stays below res.
  auto w = make_world(3, 6, {100, 200, 300, 400, 500, 600, 700, 800, 900});
  for (float x : {-100.5f, -1.0f, 4.5f, 5.9f, 77.0f}) {
    for (float z : {-33.0f, 0.5f, 5.0f, 1e4f}) {
      auto h = terrain::height_normal_wrapped(w, x, z);
      EXPECT_TRUE(std::isfinite(h.height_m)) << x << "," << z;
      EXPECT_GE(h.height_m, 0) << x << "," << z;
    }
  }
}

TEST(Wrapped, AgreesWithTheExactSurfaceWhereCellsAreWholeMetres) {
  gamemaker::DemoTerrain demo;
  auto bytes = gamemaker::heightmap_bytes(demo.res, demo.world_size, demo.y_scale,
                                          [&](double x, double z) { return gamemaker::demo_height_m(demo, x, z); });
  auto map = terrain::read_heightmap(bytes);
  ASSERT_TRUE(map);
  auto w = make_world(map->res, demo.world_size, map->samples);
  for (int i = 0; i < 2000; ++i) {
    float x = static_cast<float>((i * 7919) % 51000) / 100.0f;
    float z = static_cast<float>((i * 104729) % 51000) / 100.0f;
    auto exact = terrain::height_at(w, x, z);
    ASSERT_TRUE(exact);
    auto wrapped = terrain::height_normal_wrapped(w, x, z);
    EXPECT_NEAR(wrapped.height_m, exact->height_m, 1e-9) << x << "," << z;
    auto n = terrain::slope_normal(w, *exact);
    EXPECT_NEAR(wrapped.normal.x, n.x, 1e-6);
    EXPECT_NEAR(wrapped.normal.y, n.y, 1e-6);
    EXPECT_NEAR(wrapped.normal.z, n.z, 1e-6);
  }
}

}  // namespace
