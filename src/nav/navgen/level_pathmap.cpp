// The level's two path maps, one per agent kind: the game's own file under "Pathfinding" of the level folder, or,
// when the level ships none and CORVALISK_NAVGEN is on, a grid generated from the terrain. Each is made once, by
// its first reader, and shared by reference count for the run.
#include "nav/navgen/navgen.h"

#include "sim/env_switches.h"
#include "vfs/vfs.h"

namespace navgen {

std::string pathmap_path(const sim::Level& level, AgentKind kind) {
  const char* file = kind == AgentKind::Infantry ? "Infantry1Level0Map.raw" : "Tank0Level0Map.raw";
  return sim::level_folder(level.world.terrain_file) + "/Pathfinding/" + file;
}

bool has_pathmap(const sim::Level& level, AgentKind kind) {
  return vfs::read(level.vfs, pathmap_path(level, kind)).has_value();
}

std::shared_ptr<const PathMap> load_pathmap(const sim::Level& level, AgentKind kind, bool generate_missing) {
  if (auto bytes = vfs::read(level.vfs, pathmap_path(level, kind))) {
    auto map = pathmap::read(*bytes);
    if (!map) return nullptr;
    return std::make_shared<const PathMap>(std::move(*map));
  }
  if (!generate_missing) return nullptr;
  const uint64_t n = grid_side(level);
  if (n == 0) return nullptr;
  return std::make_shared<const PathMap>(
      PathMap{.width = n, .height = n, .bits = 1, .cells = terrain_pass(level, settings(level, kind))});
}

std::shared_ptr<const PathMap> level_pathmap(const sim::Level& level, AgentKind kind) {
  return level.pathmaps_.at(static_cast<size_t>(kind)).get(
      [&] { return load_pathmap(level, kind, sim::env_switches().navgen); });
}

std::optional<PathMap> pathmap(const sim::Level& level, AgentKind kind) {
  const auto map = level_pathmap(level, kind);
  if (!map) return std::nullopt;
  return *map;
}

}  // namespace navgen
