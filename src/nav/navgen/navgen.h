// The level's path-finding settings per agent kind (infantry, tank) and the navigation grids of one cell per
// metre made with them: the grid generated from the terrain and the static obstacles (rows marked on worker
// threads), the growth by the agent's radius with the pass that keeps what the seeds reach, and the tank grid made
// from the tank path map. Cell (i, j) stands for the ground point x = i, z = j and lies at index j × n + i, n being
// the level's world size truncated to whole metres. Nothing is printed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formats/pathmap.h"
#include "sim/level.h"
#include "sim/obstacles.h"
#include "world/level_objects.h"

namespace navgen {

// The Level's path-map slots are one per kind.
enum class AgentKind : uint8_t { Infantry = 0, Tank = 1 };
std::string_view name(AgentKind kind);

struct NavgenSettings {
  std::vector<std::pair<double, double>> seeds;  // (x, z) [m]
  double depth = 1.5;  // ground this far under the water is still walkable [m]
  double slope = 30;   // steepest walkable ground [deg]
  double radius = 1;   // [m]
  double low = 0.4;    // obstacle surfaces lower than this over the ground do not block [m]
  double high = 2.0;   // nor do those higher than this [m]
  bool operator==(const NavgenSettings&) const = default;
};

NavgenSettings defaults(AgentKind kind);

// The script's settings of the kind with the script's seeds only; none when the script gives nothing for it.
std::optional<NavgenSettings> parse_settings(std::string_view text, AgentKind kind);

// A control point or spawn point inside the combat area (anywhere without one).
bool seed_object(const world::World& world, const world::StaticObject& object);

// The settings of one kind for the level: the script's or the defaults, then the level's seed objects.
NavgenSettings settings(const sim::Level& level, AgentKind kind);


using PathMap = pathmap::PathMap;

// A grid side above this is refused: 4096 m, the path maps' own cap, is more than any level spans, and a grid of
// world_size² bytes from a damaged terrain template must not exhaust memory.
inline constexpr uint64_t MAX_SIDE = 4096;

struct NavGrid {
  std::vector<uint8_t> cells;  // width × height: 0 passable, nonzero blocked
  uint64_t width = 0;          // n
  uint64_t height = 0;         // n
  uint32_t bits = 1;           // copied from the path map it was made from
  std::vector<uint8_t> water;  // width × height: 1 where the ground lies more than 1 m under the water level
};

// The grid side of a level: its world size truncated to whole metres; 0 for a size below 1 m, not a number or
// above MAX_SIDE (such a level gets no generated grid).
uint64_t grid_side(const sim::Level& level);

// ---- the generated grid ----

// The offsets by which a blocked cell grows for a radius, dz outer, dx inner.
std::vector<std::pair<int64_t, int64_t>> disc_offsets(double radius);

// The rows of one chunk of the terrain marking.
struct RowChunk {
  uint64_t index = 0;           // k
  uint64_t rows_per_chunk = 0;  // [>= 1]
  uint64_t n = 0;               // grid side
  double slope_limit = 0;       // cos(slope) of the kind
  double water_level = 0;       // [m]
  double depth = 0;             // the kind's wading depth [m]
};
// Marks the cells of one chunk (`cells` holds exactly its rows) from the terrain's slope, depth and material.
void mark_rows(const world::World& world, const RowChunk& chunk, std::span<uint8_t> cells);

// The number of marking threads the machine's processors give (at least 1).
uint64_t processor_count();

// The generated grid of a kind: blocked cells from terrain and obstacles, grown and kept where the seeds reach.
// `workers` threads mark the rows; the result does not depend on their number.
std::vector<uint8_t> terrain_pass(const sim::Level& level, const NavgenSettings& settings, uint64_t workers);
std::vector<uint8_t> terrain_pass(const sim::Level& level, const NavgenSettings& settings);

// The radius growth and the reachability pass over an n × n grid.
std::vector<uint8_t> inflate(uint64_t n, const std::vector<uint8_t>& grid, const NavgenSettings& settings);

// A static obstacle's mesh vertex in world space: scaled, then turned and moved by the obstacle's transform.
sim::Vec3 transform_point(const sim::Obstacle& obstacle, sim::Vec3 vertex);
sim::Vec3 obstacle_vertex(const sim::Obstacle& obstacle, const sim::CollisionMesh& mesh, uint32_t index);

// ---- the level's path maps and the tank grid ----

// The level's path-map file of a kind: "{folder}/Pathfinding/{Infantry1Level0Map.raw | Tank0Level0Map.raw}".
std::string pathmap_path(const sim::Level& level, AgentKind kind);
// Whether the level ships the path map of a kind.
bool has_pathmap(const sim::Level& level, AgentKind kind);
// The level's path map of a kind, read or (with CORVALISK_NAVGEN on) generated once; null when there is none.
std::shared_ptr<const PathMap> level_pathmap(const sim::Level& level, AgentKind kind);
// What the slot is filled with: the file, or when it cannot be read and `generate_missing`, the generated grid.
std::shared_ptr<const PathMap> load_pathmap(const sim::Level& level, AgentKind kind, bool generate_missing);
// A copy of it.
std::optional<PathMap> pathmap(const sim::Level& level, AgentKind kind);

// The tank grid made from a path map; none when the map is not n × n for the level's side n.
std::optional<NavGrid> generate(const sim::Level& level, const PathMap& map, uint64_t workers);
std::optional<NavGrid> generate(const sim::Level& level, const PathMap& map);
// The same over the level's tank path map.
std::optional<NavGrid> generate_tank(const sim::Level& level);

}  // namespace navgen
