// The demo game's projectiles, written as the mods write theirs: a rifle bullet, a stick grenade that rolls on a
// body of its own, a rocket pushed by its engine, a sticky explosive pack, a mine with a proximity fuse, a torpedo
// that runs on under the surface, and a supply crate dropped from the air whose projectile carries a depot.
#pragma once

#include <string_view>

#include "gamemaker/game_folder.h"
#include "gamemaker/mesh_writer.h"

namespace gamemaker {

inline constexpr std::string_view DEMO_RIFLE_BULLET = "K98_Bullet";
inline constexpr std::string_view DEMO_GRENADE_PROJECTILE = "StickGrenade_Projectile";
inline constexpr std::string_view DEMO_ROCKET = "Bazooka_Rocket";
inline constexpr std::string_view DEMO_EXPPACK_PROJECTILE = "ExpPackProjectile";
inline constexpr std::string_view DEMO_MINE_PROJECTILE = "LandmineProjectile";
inline constexpr std::string_view DEMO_TORPEDO = "Torpedo_Projectile";
inline constexpr std::string_view DEMO_CRATE_DROP = "SupplyCrate_Drop";
inline constexpr std::string_view DEMO_CRATE_DEPOT = "SupplyCrate_Depot";
inline constexpr float DEMO_MINE_FUSE_M = 3.0f;       // "explodeNearEnemyDistance"
inline constexpr float DEMO_MINE_PRIMER_S = 1.0f;     // "proximityFusePrimer"
inline constexpr Box DEMO_GRENADE_BOX{{-0.05f, -0.05f, -0.2f}, {0.05f, 0.05f, 0.2f}};
inline constexpr Box DEMO_CRATE_DROP_BOX{{-0.6f, 0, -0.6f}, {0.6f, 1.2f, 0.6f}};

// Adds the projectiles' scripts and meshes to the base mod's objects.rfa and standardmesh.rfa.
void add_demo_projectiles(ModLayout& mod);

}  // namespace gamemaker
