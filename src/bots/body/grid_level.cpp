// The level's grid graphs from its tank path map: the map's own cells for the tank grid, the navigation grid
// made from it (slope, obstacles, water) for the swim grid. The map itself is the level's one-time slot, so the
// two builds share one read of the file.
#include "bots/body/grid_level.h"

#include "nav/navgen/navgen.h"

namespace paths {

std::unique_ptr<GridGraph> tank_graph(const sim::Level& level) {
  const auto map = navgen::level_pathmap(level, navgen::AgentKind::Tank);
  if (!map) return nullptr;
  const ByteGrid source{.cells = map->cells, .width = map->width, .height = map->height};
  return std::make_unique<GridGraph>(build_graph(source, navgen::has_pathmap(level, navgen::AgentKind::Tank)));
}

std::unique_ptr<GridGraph> swim_graph(const sim::Level& level) {
  const auto map = navgen::level_pathmap(level, navgen::AgentKind::Tank);
  if (!map) return nullptr;
  const auto grid = navgen::generate(level, *map);
  if (!grid) return nullptr;
  const ByteGrid source{.cells = grid->cells, .width = grid->width, .height = grid->height};
  auto graph =
      std::make_unique<GridGraph>(build_graph(source, navgen::has_pathmap(level, navgen::AgentKind::Tank)));
  water_marks(*graph, grid->water, grid->width);
  return graph;
}

}  // namespace paths
