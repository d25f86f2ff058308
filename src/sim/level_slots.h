// The Level's derived data that its first reader builds: the types, owned by the modules named beside them, and
// the one accessor of each one-time slot. The slots are private to the Level and each accessor is its slot's only
// friend, so the accessor is the one builder and no reader can hand in another. Accessors are declared here and
// defined by the module that owns the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace sim {
struct Level;
struct Obstacle;       // sim: obstacles from templates
struct CarriedObstacles;  // sim: the obstacles a template carries in its parts
struct Mover;             // sim: a body with its parts, as an object template builds it
struct StaticObstacleBuild;  // sim: the level's fixed obstacles and what the visit caps cut from them
struct MaterialTable;  // sim: the material table from the registry's materialmanager settings
}  // namespace sim
namespace obstacle {
struct ObstacleSet;  // movement: the grid over a set of obstacles
}
namespace anim {
struct AnimationStateMachine;  // animation: the soldiers' state machine from the registry's settings
}
namespace navgen {
struct NavGrid;  // navigation: a grid made from one of the level's path maps
enum class AgentKind : uint8_t;  // navigation: infantry or tank
}
namespace pathmap {
struct PathMap;  // formats: a decoded path map
}
namespace navmesh {
struct NavMesh;  // navigation: the level's navigation mesh
}
namespace cover {
struct CoverPoints;  // navigation: the level's cover points
}

namespace sim {

// The level's path maps: one slot per navgen::AgentKind.
inline constexpr size_t PATH_MAP_KINDS = 2;

// The level's fixed obstacles: the objects the scripts placed and those the object spawners stand at the start,
// with the count of templates the build's visit caps left out; static_obstacles is its list alone.
std::shared_ptr<const StaticObstacleBuild> static_obstacle_build(const Level& level);
std::shared_ptr<const std::vector<Obstacle>> static_obstacles(const Level& level);
// The grid over the static obstacles (margin 1.0), built after them; it indexes exactly those obstacles.
std::shared_ptr<const obstacle::ObstacleSet> obstacle_grid(const Level& level);
std::shared_ptr<const MaterialTable> material_table(const Level& level);

}  // namespace sim

namespace anim {
// Read once from the registry's "animationstatemachine" settings, forced by the first soldier template read.
std::shared_ptr<const AnimationStateMachine> state_machines(const sim::Level& level);
}
namespace navgen {
// Null when the level has no path map of that kind (neither its file nor, with CORVALISK_NAVGEN on, a generated
// grid).
std::shared_ptr<const pathmap::PathMap> level_pathmap(const sim::Level& level, AgentKind kind);
}
namespace navmesh {
// Loaded from its cache file under the game folder, or built.
std::shared_ptr<const NavMesh> world_navmesh(const sim::Level& level);
}
namespace cover {
// Loaded from its cache file under the game folder, or built.
std::shared_ptr<const CoverPoints> world_cover(const sim::Level& level);
}
