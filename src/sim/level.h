// The loaded level: the mod's mounted file system, the templates the start-up scripts defined, the level world,
// and the derived data that its first user builds (one-time slots) or caches (four locked maps). Nothing is
// replaced after loading; the Level lives in a heap cell for the whole run and the Sim holds a reference to it.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "con-game/mod_dirs.h"
#include "con-game/templates.h"
#include "sim/damage_estimate.h"
#include "sim/once_slot.h"
#include "vfs/vfs.h"
#include "world/world.h"

// Derived data whose builders belong to the movement, animation and navigation code; the Level only holds them.
namespace obstacle {
struct ObstacleSet;
}
namespace anim {
struct StateMachines;
}
namespace navgen {
struct NavGrid;
}
namespace navmesh {
struct NavMesh;
}
namespace cover {
struct CoverPoints;
}

namespace sim {

struct Obstacle;
struct MaterialTable;

// A mesh's box: minimum x, y, z, then maximum x, y, z.
using MeshBox = std::array<float, 6>;

inline constexpr size_t NAV_GRID_INFANTRY = 0;
inline constexpr size_t NAV_GRID_TANK = 1;

// Fields in the order the Level is torn down in reverse: the file system outlives everything read through it.
struct Level {
  vfs::Vfs vfs;                    // read-only once loaded (the level's folders aliased)
  con::TemplateRegistry registry;  // read-only once loaded
  world::World world;

  OnceSlot<std::shared_ptr<const std::vector<Obstacle>>> static_obstacles;
  OnceSlot<std::shared_ptr<const obstacle::ObstacleSet>> obstacle_grid;  // indexes exactly static_obstacles
  LockedCache<std::optional<MeshBox>> mesh_boxes;  // by template name, exact; computed under its lock
  LockedCache<float> radii;                        // by template name, exact
  LockedCache<damage::DamageEstimate, damage::EstimateKey> damage_estimates;
  LockedCache<std::shared_ptr<const std::vector<Obstacle>>> carried_obstacles;  // by template name, lower case
  OnceSlot<std::shared_ptr<const MaterialTable>> materials;
  OnceSlot<std::shared_ptr<const anim::StateMachines>> animations;
  // Index NAV_GRID_INFANTRY and NAV_GRID_TANK; null when the level has no path map of that kind.
  std::array<OnceSlot<std::shared_ptr<const navgen::NavGrid>>, 2> nav_grids;

  std::string mode;      // "GPM_CQ", "GPM_OBJECTIVEMODE", "GPM_COOP", "GPM_TDM" or "GPM_CTF"
  std::string game_dir;  // the game folder text as given; the navigation and bot caches lie relative to it

  OnceSlot<std::shared_ptr<const navmesh::NavMesh>> navmesh;
  OnceSlot<std::shared_ptr<const cover::CoverPoints>> cover;
};

// The step that failed; the text is that step's, unchanged.
enum class LevelErrorKind : uint8_t { Mod, World };

std::string_view name(LevelErrorKind kind);

using LevelError = base::Error<LevelErrorKind>;

// Opens the mod, runs the game's start-up scripts for the level and mode, builds the world and aliases the
// level's folders. The scripts' diagnostics are dropped; nothing is printed. Fails only with the texts of the mod
// chain and of the world loader.
tl::expected<std::unique_ptr<Level>, LevelError> load_level(std::string_view game_dir, std::string_view mod,
                                                            std::string_view level, std::string_view mode);
// The same with the environment's further mods and pack folders taken from `env`.
tl::expected<std::unique_ptr<Level>, LevelError> load_level(std::string_view game_dir, std::string_view mod,
                                                            std::string_view level, std::string_view mode,
                                                            const base::EnvLookup& env);

// The folder of a terrain file: everything before its last '/', or the empty text when it has none.
std::string level_folder(std::string_view terrain_file);

}  // namespace sim
