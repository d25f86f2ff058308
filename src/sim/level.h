// The loaded level: the mod's mounted file system, the templates the start-up scripts defined, the level world,
// and the derived data that its first user builds (one-time slots) or caches (locked maps). Nothing is
// replaced after loading: the Level lives in a heap cell for the whole run, and every later reader, the Sim first,
// holds it const; only the slots and caches change, behind their own locks.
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
#include "sim/level_slots.h"
#include "sim/once_slot.h"
#include "vfs/vfs.h"
#include "world/world.h"

namespace sim {

// A mesh's box: minimum x, y, z, then maximum x, y, z.
using MeshBox = std::array<float, 6>;

// Fields in the order the Level is torn down in reverse: the file system outlives everything read through it.
struct Level {
  vfs::Vfs vfs;                    // read-only once loaded (the level's folders aliased)
  con::TemplateRegistry registry;  // read-only once loaded
  world::World world;

 private:
  // One-time slots, each reached only through the accessor beside it (declared in level_slots.h).
  OnceSlot<std::shared_ptr<const StaticObstacleBuild>> static_obstacles_;  // sim::static_obstacle_build
  OnceSlot<std::shared_ptr<const obstacle::ObstacleSet>> obstacle_grid_;  // sim::obstacle_grid

 public:
  LockedCache<std::optional<MeshBox>> mesh_boxes;  // by template name, exact; computed under its lock
  LockedCache<float> radii;                        // by template name, exact
  LockedCache<std::optional<damage::DamageEstimate>, damage::EstimateKey, damage::EstimateLess> damage_estimates;
  // By weapon name, lower case: its projectile's part of the estimates; none for a name that is no firearm or
  // whose projectile is unknown.
  LockedCache<std::optional<damage::WeaponHit>, std::string, std::less<>> estimate_weapons;
  // The target bodies, lower case, whose estimates against every firearm of the templates are kept.
  LockedCache<bool, std::string, std::less<>> estimated_bodies;
  LockedCache<std::shared_ptr<const CarriedObstacles>> carried_obstacles;  // by template name, lower case
  // The body a projectile template flies on, built once from its object template (its meshes read then), copied
  // for each throw; null when the template builds no object. By template name, exact.
  LockedCache<std::shared_ptr<const Mover>> projectile_bodies;

 private:
  OnceSlot<std::shared_ptr<const MaterialTable>> materials_;        // sim::material_table
  OnceSlot<std::shared_ptr<const anim::AnimationStateMachine>> animations_;  // anim::state_machines
  // navgen::level_pathmap, by navgen::AgentKind; null when the level has no path map of that kind.
  std::array<OnceSlot<std::shared_ptr<const pathmap::PathMap>>, PATH_MAP_KINDS> pathmaps_;

 public:
  std::string mode;      // "GPM_CQ", "GPM_OBJECTIVEMODE", "GPM_COOP", "GPM_TDM" or "GPM_CTF"
  std::string game_dir;  // the game folder text as given; the navigation and bot caches lie relative to it

 private:
  OnceSlot<std::shared_ptr<const navmesh::NavMesh>> navmesh_;  // navmesh::world_navmesh
  OnceSlot<std::shared_ptr<const cover::CoverPoints>> cover_;  // cover::world_cover

  friend std::shared_ptr<const StaticObstacleBuild> static_obstacle_build(const Level&);
  friend std::shared_ptr<const obstacle::ObstacleSet> obstacle_grid(const Level&);
  friend std::shared_ptr<const MaterialTable> material_table(const Level&);
  friend std::shared_ptr<const anim::AnimationStateMachine> anim::state_machines(const sim::Level&);
  friend std::shared_ptr<const pathmap::PathMap> navgen::level_pathmap(const sim::Level&, navgen::AgentKind);
  friend std::shared_ptr<const navmesh::NavMesh> navmesh::world_navmesh(const sim::Level&);
  friend std::shared_ptr<const cover::CoverPoints> cover::world_cover(const sim::Level&);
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
