#include <gtest/gtest.h>

#include <cmath>

#include "terrain_fixture.h"
#include "world/world.h"

namespace {

using world_test::make_world;

TEST(MaterialAt, TableOfPositions) {
  // 2 × 2 material cells over a 4 m world; the high 4 bits of each byte are ignored.
  auto w = make_world(2, 4, {0, 0, 0, 0});
  w.material_size = 2;
  w.material_map = std::vector<uint8_t>{0xF1, 0x22, 0x33, 0x4F};
  struct Case {
    double x, z;
    uint8_t material;
  };
  const double nan = std::nan("");
  for (auto c : {
           Case{1, 1, 1},
           Case{3, 1, 2},
           Case{1, 3, 3},
           Case{3.9, 3.9, 15},
           Case{0, 0, 1},
           Case{4, 0, 3},        // x = world_size is inside; the linear index 2 is row 1, column 0
           Case{4, 4, 15},       // index 6 clamped to the last cell
           Case{-0.001, 1, 0},   // outside
           Case{1, 4.001, 0},
           Case{nan, 1, 0},
           Case{1, nan, 0},
       }) {
    EXPECT_EQ(world::material_at(w, c.x, c.z), c.material) << c.x << "," << c.z;
    if (!std::isnan(c.x) && !std::isnan(c.z)) {
      EXPECT_EQ(w.material_at(static_cast<float>(c.x), static_cast<float>(c.z)),
                world::material_at(w, static_cast<float>(c.x), static_cast<float>(c.z)));
    }
  }
}

TEST(MaterialAt, NoMapReadsZero) {
  auto w = make_world(2, 4, {0, 0, 0, 0});
  EXPECT_EQ(world::material_at(w, 1, 1), 0);
  EXPECT_EQ(w.material_at(1, 1), 0);
}

TEST(MaterialAt, ScaleIsComputedIn32Bits) {
  // 5 cells over 10.1 m: z = 2.02 is exactly on row 1 in 64-bit arithmetic, but the scale 5 / 10.1 divided in
  // 32 bits is a little smaller and keeps it in row 0.
  auto w = make_world(2, 10.1, {0, 0, 0, 0});
  w.material_size = 5;
  w.material_map = std::vector<uint8_t>(25);
  for (size_t i = 0; i < 25; ++i) (*w.material_map)[i] = static_cast<uint8_t>(i / 5);  // the row number
  EXPECT_EQ(world::material_at(w, 0.5, 2.02), 0);
  EXPECT_EQ(world::material_at(w, 0.5, 2.03), 1);
}

TEST(WaterLevel, IsNarrowedTo32Bits) {
  world::World w;
  w.water_level = 12.3;
  EXPECT_EQ(w.water_level_m(), 12.3f);
  const world::GroundCast& cast = w;
  const world::Ground& ground = w;
  EXPECT_EQ(cast.water_level_m(), ground.water_level_m());
}

}  // namespace
