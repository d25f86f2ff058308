// The gamemaker's ground writers read back through the terrain reader and the world's queries.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "base/files.h"
#include "formats/pathmap.h"
#include "gamemaker/level_ground.h"
#include "gamemaker/temp_folder.h"
#include "gamemaker/terrain_writer.h"
#include "terrain_fixture.h"
#include "world/terrain.h"

namespace {

TEST(GroundFiles, HeightmapRoundTripsThroughTheReader) {
  // Samples are 1/256 m: the surface at each sample point is the written height to within half of that.
  struct Case {
    uint64_t res;
    double world_size, y_scale;
  };
  // Cells come out at 8, 10 and 8 m, and 33 samples a side covers a size that is not a power of
  // two. The scales 0.5 and 2 show an error if writer and reader apply y_scale differently.
  for (auto c : {Case{64, 512, 1}, Case{33, 330, 0.5}, Case{128, 1024, 2}}) {
    // Stays between 20 and 40 m, which fits 16-bit samples at each of the three scales, so
    // clamping never enters the comparison.
    auto height = [](double x, double z) { return 30 + 10 * std::sin(x / 40) * std::cos(z / 25); };
    auto map = terrain::read_heightmap(gamemaker::heightmap_bytes(c.res, c.world_size, c.y_scale, height));
    ASSERT_TRUE(map);
    ASSERT_EQ(map->res, c.res);
    auto w = world_test::make_world(map->res, c.world_size, map->samples);
    w.y_scale = c.y_scale;
    // Divides by res, not res - 1, so the last sample lies one cell short of the far edge: 504 m
    // in the 512 m case.
    double cell = c.world_size / static_cast<double>(c.res);
    for (uint64_t r = 0; r < c.res; r += 7) {
      for (uint64_t col = 0; col < c.res; col += 5) {
        double x = static_cast<double>(col) * cell, z = static_cast<double>(r) * cell;
        // Rounding costs at most half a step and a step grows with y_scale: at scale 2 that is
        // about 0.0039 m. The 1e-9 absorbs floating-point error.
        EXPECT_NEAR(terrain::height_at(w, x, z)->height_m, height(x, z), 0.5 / 256 * c.y_scale + 1e-9);
      }
    }
  }
}

TEST(GroundFiles, HeightsOutsideTheSampleRangeAreClamped) {
  auto bytes = gamemaker::heightmap_bytes(2, 2, 1, [](double x, double) { return x == 0 ? -5.0 : 1e6; });
  auto map = terrain::read_heightmap(bytes);
  ASSERT_TRUE(map);
  // Rows lie one after another with x running fastest, so each of the two rows reads low, high: -5
  // m becomes 0 and a million metres becomes 65535.
  EXPECT_EQ(map->samples, (std::vector<uint16_t>{0, 65535, 0, 65535}));
}

TEST(GroundFiles, DemoLevelFolderReadsBack) {
  gamemaker::TempFolder scratch;  // its own folder, so parallel test processes never share it
  auto folder = scratch.path() / "Demo_Level";
  gamemaker::DemoTerrain demo;
  ASSERT_TRUE(gamemaker::write_level_ground(folder, demo));

  auto height_bytes = base::read_file(folder / (std::string(gamemaker::HEIGHTMAP_NAME) + ".raw"));
  ASSERT_TRUE(height_bytes);
  auto map = terrain::read_heightmap(*height_bytes);
  ASSERT_TRUE(map);
  EXPECT_EQ(map->res, demo.res);
  auto w = world_test::make_world(map->res, demo.world_size, map->samples);
  w.water_level = demo.water_level;
  ASSERT_TRUE(terrain::check_world_size(w.world_size, w.res));

  // Hills above 45 m and a basin below the water level.
  EXPECT_GT(terrain::height_at(w, 150, 360)->height_m, 55);
  EXPECT_LT(terrain::height_at(w, 320, 140)->height_m, demo.water_level - 5);
  EXPECT_NEAR(terrain::height_at(w, 20, 20)->height_m, 20, 0.01);

  auto material_bytes = base::read_file(folder / (std::string(gamemaker::MATERIAL_MAP_NAME) + ".raw"));
  ASSERT_TRUE(material_bytes);
  ASSERT_EQ(material_bytes->size(), demo.material_size * demo.material_size);
  w.material_size = demo.material_size;
  w.material_map = *material_bytes;
  double mcell = demo.world_size / static_cast<double>(demo.material_size);
  for (uint64_t r = 0; r < demo.material_size; r += 3) {
    for (uint64_t c = 0; c < demo.material_size; c += 3) {
      // Each material byte covers a whole cell, so the half-cell shift samples its centre, where
      // rounding cannot tip the lookup into a neighbour.
      double x = (static_cast<double>(c) + 0.5) * mcell, z = (static_cast<double>(r) + 0.5) * mcell;
      EXPECT_EQ(world::material_at(w, x, z), gamemaker::demo_material(demo, x, z)) << x << "," << z;
    }
  }
  // The loop compares the file only with demo_material, so a mistake in that function would pass
  // there; these three fixed points pin the expected materials themselves.
  EXPECT_EQ(world::material_at(w, 320, 140), gamemaker::MATERIAL_SAND);
  EXPECT_EQ(world::material_at(w, 150, 360), gamemaker::MATERIAL_ROCK);
  EXPECT_EQ(world::material_at(w, 20, 20), gamemaker::MATERIAL_GRASS);

  auto maps = gamemaker::demo_pathmaps(demo);
  // Fatal on a mismatch, because the width checks at the end index into maps.
  ASSERT_EQ(maps.size(), 4u);
  for (const auto& map : maps) {
    auto bytes = base::read_file(folder / map.file);
    ASSERT_TRUE(bytes) << map.file;
    auto pm = pathmap::read(*bytes);
    ASSERT_TRUE(pm) << map.file << ": " << pm.error().text();
    EXPECT_EQ(pm->bits, 1u << map.shape.bits_log2) << map.file;
    uint64_t side = map.shape.width();
    EXPECT_EQ(pm->width, side);
    EXPECT_EQ(pm->height, side);
    EXPECT_EQ(pm->cells, gamemaker::demo_pathmap_cells(demo, map)) << map.file;
    // The basin's centre is blocked for both kinds, the open plain for neither.
    double cell = demo.world_size / static_cast<double>(side);
    // Cells are stored row by row along z, and the casts round down since the coordinates are not
    // negative. With 512 one-metre cells a side, (320, 140) is index 140 * 512 + 320 = 72000.
    auto at = [&](double x, double z) {
      return pm->cells[static_cast<size_t>(z / cell) * side + static_cast<size_t>(x / cell)];
    };
    EXPECT_EQ(at(320, 140), 1) << map.file;
    EXPECT_EQ(at(20, 20), 0) << map.file;
  }
  // Level-of-detail 0 has a cell per metre, so the navigation grids can be made from it.
  EXPECT_EQ(maps[0].shape.width(), 512u);
  // The same ground in half and then a quarter as many cells a side, so a cell spans 2 m and then
  // 4 m.
  EXPECT_EQ(maps[1].shape.width(), 256u);
  EXPECT_EQ(maps[2].shape.width(), 128u);
  std::filesystem::remove_all(folder);
}

}  // namespace
