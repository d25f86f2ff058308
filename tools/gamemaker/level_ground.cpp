// The demo level's ground, from one height function: heightmap, material map and path maps agree with each other
// because all of them are sampled from it.
#include "gamemaker/level_ground.h"

#include <cmath>
#include <system_error>

#include "base/files.h"
#include "gamemaker/terrain_writer.h"

namespace gamemaker {
namespace {

double bump(double x, double z, double cx, double cz, double radius) {
  double d2 = (x - cx) * (x - cx) + (z - cz) * (z - cz);
  return std::exp(-d2 / (2 * radius * radius));
}

// A path-map grid over the level, each cell sampled at its centre.
std::vector<uint8_t> pathmap_cells(const DemoTerrain& t, const PathMapShape& shape, auto blocked) {
  uint64_t w = shape.width(), h = shape.height();
  double cell_x = t.world_size / static_cast<double>(w), cell_z = t.world_size / static_cast<double>(h);
  std::vector<uint8_t> cells;
  cells.reserve(w * h);
  for (uint64_t r = 0; r < h; ++r) {
    for (uint64_t c = 0; c < w; ++c) {
      double x = (static_cast<double>(c) + 0.5) * cell_x, z = (static_cast<double>(r) + 0.5) * cell_z;
      cells.push_back(blocked(x, z) ? 1 : 0);
    }
  }
  return cells;
}

}  // namespace

double demo_height_m(const DemoTerrain& t, double x, double z) {
  double s = t.world_size / 512;  // the features scale with the level
  // The island rises from the basin's floor well inside its deep water, which parts it from the shore all round.
  return 20 + 40 * bump(x, z, 150 * s, 360 * s, 45 * s) + 30 * bump(x, z, 390 * s, 390 * s, 35 * s) -
         16 * bump(x, z, 320 * s, 140 * s, 50 * s) + 18 * bump(x, z, 332.5 * s, 160 * s, 7.5 * s);
}

uint8_t demo_material(const DemoTerrain& t, double x, double z) {
  double h = demo_height_m(t, x, z);
  if (h < t.water_level + 1) return MATERIAL_SAND;
  if (h > 45) return MATERIAL_ROCK;
  return MATERIAL_GRASS;
}

std::vector<DemoPathMap> demo_pathmaps(const DemoTerrain& t) {
  auto metres_log2 = static_cast<uint32_t>(std::lround(std::log2(t.world_size)));
  auto shape = [&](uint32_t detail, uint32_t bits_log2, bool palette) {
    return PathMapShape{.tile_cols_log2 = t.pathmap_tiles_log2,
                        .tile_rows_log2 = t.pathmap_tiles_log2,
                        .tile_units_log2 = metres_log2 - t.pathmap_tiles_log2,
                        .cell_units_log2 = detail,
                        .bits_log2 = bits_log2,
                        .palette = palette};
  };
  // A base unit is a metre; a level of detail d keeps the tiles and makes each cell 2^d units wide.
  return {
      {"Pathfinding/Tank0Level0Map.raw", PathMapKind::Tank, shape(0, 0, true)},
      {"Pathfinding/Tank0Level1Map.raw", PathMapKind::Tank, shape(1, 0, true)},
      {"Pathfinding/Tank0Level2Map.raw", PathMapKind::Tank, shape(2, 1, false)},
      {"Pathfinding/Infantry1Level0Map.raw", PathMapKind::Infantry, shape(0, 1, true)},
  };
}

std::vector<uint8_t> demo_pathmap_cells(const DemoTerrain& t, const DemoPathMap& map) {
  return pathmap_cells(t, map.shape, [&](double x, double z) {
    double h = demo_height_m(t, x, z);
    switch (map.kind) {
      case PathMapKind::Tank: return h < t.water_level || h > 45;
      case PathMapKind::Infantry: return h < t.water_level - 1.5;
    }
    return true;
  });
}

std::vector<GroundFile> level_ground_files(const DemoTerrain& t) {
  auto height = [&](double x, double z) { return demo_height_m(t, x, z); };
  auto material = [&](double x, double z) { return demo_material(t, x, z); };
  std::vector<GroundFile> files;
  files.push_back({std::string(HEIGHTMAP_NAME) + ".raw", heightmap_bytes(t.res, t.world_size, t.y_scale, height)});
  files.push_back(
      {std::string(MATERIAL_MAP_NAME) + ".raw", material_map_bytes(t.material_size, t.world_size, material)});
  for (const DemoPathMap& map : demo_pathmaps(t)) {
    files.push_back({map.file, pathmap_bytes(map.shape, demo_pathmap_cells(t, map))});
  }
  return files;
}

base::IoResult<void> write_level_ground(const std::filesystem::path& level_folder, const DemoTerrain& t) {
  std::error_code ec;
  std::filesystem::create_directories(level_folder / "Pathfinding", ec);
  if (ec) return tl::unexpected(base::os_error(ec.value()));
  for (const GroundFile& file : level_ground_files(t)) {
    if (auto ok = base::write_file_atomic(level_folder / file.path, file.bytes); !ok) return ok;
  }
  return {};
}

}  // namespace gamemaker
