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

// A 1 m path-map grid over the level, each cell sampled at its centre.
std::vector<uint8_t> pathmap_cells(const DemoTerrain& t, auto blocked) {
  uint64_t w = t.pathmap_shape.width(), h = t.pathmap_shape.height();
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
  return 20 + 40 * bump(x, z, 150 * s, 360 * s, 45 * s) + 30 * bump(x, z, 390 * s, 390 * s, 35 * s) -
         16 * bump(x, z, 320 * s, 140 * s, 50 * s);
}

uint8_t demo_material(const DemoTerrain& t, double x, double z) {
  double h = demo_height_m(t, x, z);
  if (h < t.water_level + 1) return MATERIAL_SAND;
  if (h > 45) return MATERIAL_ROCK;
  return MATERIAL_GRASS;
}

std::vector<uint8_t> demo_tank_pathmap_cells(const DemoTerrain& t) {
  return pathmap_cells(t, [&](double x, double z) {
    double h = demo_height_m(t, x, z);
    return h < t.water_level || h > 45;
  });
}

std::vector<uint8_t> demo_infantry_pathmap_cells(const DemoTerrain& t) {
  return pathmap_cells(t, [&](double x, double z) { return demo_height_m(t, x, z) < t.water_level - 1.5; });
}

base::IoResult<void> write_level_ground(const std::filesystem::path& level_folder, const DemoTerrain& t) {
  std::error_code ec;
  std::filesystem::create_directories(level_folder / "Pathfinding", ec);
  if (ec) return tl::unexpected(base::os_error(ec.value()));
  auto height = [&](double x, double z) { return demo_height_m(t, x, z); };
  auto material = [&](double x, double z) { return demo_material(t, x, z); };
  auto files = {
      std::pair{level_folder / (std::string(HEIGHTMAP_NAME) + ".raw"),
                heightmap_bytes(t.res, t.world_size, t.y_scale, height)},
      std::pair{level_folder / (std::string(MATERIAL_MAP_NAME) + ".raw"),
                material_map_bytes(t.material_size, t.world_size, material)},
      std::pair{level_folder / TANK_PATHMAP_FILE, pathmap_bytes(t.pathmap_shape, demo_tank_pathmap_cells(t))},
      std::pair{level_folder / INFANTRY_PATHMAP_FILE,
                pathmap_bytes(t.pathmap_shape, demo_infantry_pathmap_cells(t))},
  };
  for (const auto& [path, bytes] : files) {
    if (auto ok = base::write_file_atomic(path, bytes); !ok) return ok;
  }
  return {};
}

}  // namespace gamemaker
