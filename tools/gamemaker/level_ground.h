// The demo level's ground: a height function with hills and a basin below the water level, a material rule,
// the path maps derived from them, and the writer of all of a level folder's ground files. The level's terrain
// template names the heightmap as "<level folder>/Heightmap" and the material map as "<level folder>/Materialmap"
// (the loader appends ".raw"), with the numbers of DemoTerrain.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "base/error.h"
#include "gamemaker/pathmap_writer.h"

namespace gamemaker {

inline constexpr const char* HEIGHTMAP_NAME = "Heightmap";    // + ".raw"
inline constexpr const char* MATERIAL_MAP_NAME = "Materialmap";  // + ".raw"
inline constexpr const char* TANK_PATHMAP_FILE = "Pathfinding/Tank0Level0Map.raw";
inline constexpr const char* INFANTRY_PATHMAP_FILE = "Pathfinding/Infantry1Level0Map.raw";

struct DemoTerrain {
  double world_size = 512;        // [m]
  uint64_t res = 256;             // height samples per side: 2 m cells
  double y_scale = 1;
  double water_level = 12;        // [m]; the basin's floor lies below it
  double sea_floor_level = 5;     // [m]
  uint64_t material_size = 128;   // material cells per side: 4 m cells
  PathMapShape pathmap_shape{.tile_cols_log2 = 4, .tile_rows_log2 = 4, .tile_units_log2 = 5};  // 512 1 m cells
};

// Material indices of the demo ground.
inline constexpr uint8_t MATERIAL_GRASS = 1;
inline constexpr uint8_t MATERIAL_ROCK = 2;
inline constexpr uint8_t MATERIAL_SAND = 3;  // shores and the basin's floor

// A plain at 20 m with two hills (tops near 60 m and 50 m) and a basin whose floor (about 4 m) lies below the
// water level.
double demo_height_m(const DemoTerrain& terrain, double x, double z);
uint8_t demo_material(const DemoTerrain& terrain, double x, double z);

// The demo path maps, cells of 1 m, nonzero = blocked: tanks are kept out of the water and off the hill tops,
// infantry only out of water deeper than 1.5 m.
std::vector<uint8_t> demo_tank_pathmap_cells(const DemoTerrain& terrain);
std::vector<uint8_t> demo_infantry_pathmap_cells(const DemoTerrain& terrain);

// Writes the heightmap, the material map and both path maps into `level_folder` (created when missing).
base::IoResult<void> write_level_ground(const std::filesystem::path& level_folder, const DemoTerrain& terrain);

}  // namespace gamemaker
