// The demo game's things that only touch: a wooden crate, a player control object without seats whose mobile
// physics make it a free body, and a barbed-wire fence of kind "Obstacle" that hurts soldiers by its "damage" and
// stops nothing, placed after the other writers' static objects and before the level's own. Written the way mods write props (CRLF, mixed case,
// "set" forms beside plain ones).
#pragma once

#include <string_view>

#include "gamemaker/game_folder.h"
#include "gamemaker/level_ground.h"
#include "gamemaker/level_meshes.h"
#include "gamemaker/mesh_writer.h"

namespace gamemaker {

inline constexpr std::string_view DEMO_CRATE = "Crate_Wood";
inline constexpr Box DEMO_CRATE_BOX{{-0.5f, 0, -0.5f}, {0.5f, 1, 0.5f}};

// A lorry with an engine above each axle, each axle a contact part driven by the engine it hangs from.
inline constexpr std::string_view DEMO_TRUCK = "Opel_Blitz";
inline constexpr std::string_view DEMO_TRUCK_FRONT_ENGINE = "Opel_Blitz_FrontEngine";
inline constexpr std::string_view DEMO_TRUCK_REAR_ENGINE = "Opel_Blitz_RearEngine";
inline constexpr Box DEMO_TRUCK_HULL_BOX{{-1.2f, 0.6f, -3.2f}, {1.2f, 2.6f, 3.2f}};
inline constexpr Box DEMO_TRUCK_AXLE_BOX{{-1.1f, 0, -0.45f}, {1.1f, 0.9f, 0.45f}};  // at the ground below its engine

inline constexpr std::string_view DEMO_FENCE = "Barbwire_Fence";
inline constexpr float DEMO_FENCE_DAMAGE = 12.5f;
inline constexpr Box DEMO_FENCE_BOX{{-5, 0, -0.25f}, {5, 1.5f, 0.25f}};
// Across the flat plain, running along x.
inline constexpr DemoMeshPlacement DEMO_FENCE_AT{DEMO_FENCE, 1200, 900, 0, ""};

// Adds the crate's and the fence's meshes and templates to the base mod, and the fence's placement to level
// `level`; called after the cottage's writer.
void add_demo_contacts(ModLayout& mod, std::string_view level, const DemoTerrain& terrain);

}  // namespace gamemaker
