// The demo level's ladder: a free-standing wooden ladder leant against the cottage's west wall, up to its flat
// roof. Its two rails and its two runs of rungs carry the four ladder materials 192 to 195, so a soldier touching
// any face of it is on a ladder and the navigation's ladder pass finds its foot and its top. Written as mods write
// props: CRLF, mixed case, a rem header, back slashes in the mesh path.
#pragma once

#include <string_view>

#include "gamemaker/game_folder.h"
#include "gamemaker/level_ground.h"
#include "gamemaker/level_meshes.h"
#include "gamemaker/mesh_writer.h"

namespace gamemaker {

inline constexpr std::string_view DEMO_LADDER = "Ladder_Wood";
// The ladder in its own frame [m]: x across, y up with the origin at its top (a climber's height is measured down
// from there), z from the climber into the ladder; its back (z = 0.1) leans on the wall.
inline constexpr float DEMO_LADDER_TOP_M = 4.6f;  // above the cottage's roof (4.4 m)
inline constexpr Box DEMO_LADDER_LEFT_RAIL{{-0.5f, -DEMO_LADDER_TOP_M, 0}, {-0.4f, 0, 0.1f}, 192};
inline constexpr Box DEMO_LADDER_RIGHT_RAIL{{0.4f, -DEMO_LADDER_TOP_M, 0}, {0.5f, 0, 0.1f}, 193};
inline constexpr Box DEMO_LADDER_LOWER_RUNGS{{-0.4f, -DEMO_LADDER_TOP_M, 0.02f}, {0.4f, 2.3f - DEMO_LADDER_TOP_M, 0.08f},
                                             194};
inline constexpr Box DEMO_LADDER_UPPER_RUNGS{{-0.4f, 2.3f - DEMO_LADDER_TOP_M, 0.02f}, {0.4f, 0, 0.08f}, 195};
// Against the cottage's west wall (the cottage stands turned half round at (840, 600), so its local x = 5 side
// faces west, at x = 835), 2.5 m south of the wall's middle, clear of the lines the bots' probes are tried on;
// turned +90° so that its z axis looks east into the wall and its rails run along z, placed 0.1 m off the wall so
// that its back touches it, and DEMO_LADDER_TOP_M over the ground there.
inline constexpr DemoMeshPlacement DEMO_LADDER_AT{DEMO_LADDER, 834.9, 597.5, 90, ""};

// Adds the ladder's mesh and template to the base mod and its placement to level `level`, after the other
// writers' static objects and before the level's own.
void add_demo_ladder(ModLayout& mod, std::string_view level, const DemoTerrain& terrain);

}  // namespace gamemaker
