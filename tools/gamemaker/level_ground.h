// The demo level's ground: a height function with hills and a basin below the water level, a material rule,
// the path maps derived from them, and the writer of all of a level folder's ground files. The level's terrain
// template names the heightmap as "<level folder>/Heightmap" and the material map as "<level folder>/Materialmap"
// (the loader appends ".raw"), with the numbers of DemoTerrain.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/error.h"
#include "gamemaker/pathmap_writer.h"

namespace gamemaker {

inline constexpr const char* HEIGHTMAP_NAME = "Heightmap";    // + ".raw"
inline constexpr const char* MATERIAL_MAP_NAME = "Materialmap";  // + ".raw"

struct DemoTerrain {
  double world_size = 512;        // [m]
  uint64_t res = 256;             // height samples per side: 2 m cells
  double y_scale = 1;
  double water_level = 12;        // [m]; the basin's floor lies below it
  double sea_floor_level = 5;     // [m]
  uint64_t material_size = 128;   // material cells per side: 4 m cells
  uint32_t pathmap_tiles_log2 = 4;  // path-map tiles per side: 16; the world size must be a power of two
};

// Material indices of the demo ground.
inline constexpr uint8_t MATERIAL_GRASS = 1;
inline constexpr uint8_t MATERIAL_ROCK = 2;
inline constexpr uint8_t MATERIAL_SAND = 3;  // shores and the basin's floor

// A plain at 20 m with two hills (tops near 60 m and 50 m) and a basin whose floor (about 4 m) lies below the
// water level, with an island (top near 24 m) in it that deep water parts from the shore.
double demo_height_m(const DemoTerrain& terrain, double x, double z);
uint8_t demo_material(const DemoTerrain& terrain, double x, double z);

// One of the level's AI path maps. Level-of-detail 0 has a cell per metre (as many cells a side as the world
// has metres); each further level doubles the cell. Nonzero cells are blocked: tanks are kept out of the water and
// off the hill tops, infantry only out of water deeper than 1.5 m.
enum class PathMapKind : uint8_t { Tank, Infantry };

struct DemoPathMap {
  std::string file;  // below the level folder, e.g. "Pathfinding/Tank0Level0Map.raw"
  PathMapKind kind = PathMapKind::Tank;
  PathMapShape shape;
};

// The demo level's path maps: tanks at three levels of detail (1, 2 and 4 m cells; 1, 1 and 2 bits; the last
// without a palette), infantry at level 0 with 2-bit cells.
std::vector<DemoPathMap> demo_pathmaps(const DemoTerrain& terrain);
std::vector<uint8_t> demo_pathmap_cells(const DemoTerrain& terrain, const DemoPathMap& map);

// One ground file of a level: its path relative to the level folder and its bytes.
struct GroundFile {
  std::string path;
  std::vector<uint8_t> bytes;
};

// The heightmap, the material map and both path maps.
std::vector<GroundFile> level_ground_files(const DemoTerrain& terrain);

// Writes the files of level_ground_files into `level_folder` (created when missing).
base::IoResult<void> write_level_ground(const std::filesystem::path& level_folder, const DemoTerrain& terrain);

}  // namespace gamemaker
