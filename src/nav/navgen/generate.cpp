// The tank grid: the tank path map where the ground stands well above the water, the generated marks (material,
// obstacles, slope) near the shore, and the generated marks with the water flag where the ground lies deep under
// it. A path map of another shape than the level's side gives no grid.
#include "nav/navgen/navgen.h"

#include <cmath>
#include <limits>
#include <numbers>

#include "world/terrain.h"

namespace navgen {

std::optional<NavGrid> generate(const sim::Level& level, const PathMap& map, uint64_t workers) {
  const uint64_t n = grid_side(level);
  if (n == 0 || map.width != n || map.height != n || map.cells.size() != n * n) return std::nullopt;

  const NavgenSettings tank = settings(level, AgentKind::Tank);
  NavgenSettings marks = tank;
  marks.depth = std::numeric_limits<double>::infinity();
  marks.slope = 90;
  marks.seeds.clear();
  const std::vector<uint8_t> passes = terrain_pass(level, marks, workers);
  const double slope_limit = std::cos(tank.slope * std::numbers::pi / 180);
  const double water = level.world.water_level;
  const double cell_m = level.world.world_size / static_cast<double>(level.world.res);

  NavGrid grid{.cells = map.cells, .width = n, .height = n, .bits = map.bits, .water = std::vector<uint8_t>(n * n, 0)};
  for (uint64_t i = 0; i < n * n; ++i) {
    const auto sample =
        terrain::height_at(level.world, static_cast<double>(i % n), static_cast<double>(i / n));
    if (!sample) continue;
    const double h = sample->height_m;
    if (h < water - 1) {
      grid.water[i] = 1;
      grid.cells[i] = passes[i];
    } else if (h < water + 2) {
      const double gx = sample->slope_x / cell_m, gz = sample->slope_z / cell_m;
      const bool steep = slope_limit > 1.0 / std::sqrt(1.0 + gx * gx + gz * gz);
      grid.cells[i] = (passes[i] != 0 || steep) ? 1 : 0;
    }
  }
  return grid;
}

std::optional<NavGrid> generate(const sim::Level& level, const PathMap& map) {
  return generate(level, map, processor_count());
}

std::optional<NavGrid> generate_tank(const sim::Level& level) {
  const auto map = level_pathmap(level, AgentKind::Tank);
  if (!map) return std::nullopt;
  return generate(level, *map);
}

}  // namespace navgen
