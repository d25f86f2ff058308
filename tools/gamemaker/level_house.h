// The demo level's cottage: a house on short piers whose floor stands a metre above the ground, with walls, a
// glazed window (the pane of the see-through material) in its south wall, an open doorway in its north wall and a
// flat roof. The bots' probes are tried on it: under the floor, through the window, through the door. The mesh
// goes into standardmesh.rfa, its template into objects.rfa, its placement into the level's static objects, run
// after the other writers' scripts and before the level's own objects, so that the obstacles before it keep their
// places and the level's own objects stay the last placed.
#pragma once

#include <string_view>
#include <vector>

#include "gamemaker/game_folder.h"
#include "gamemaker/level_ground.h"
#include "gamemaker/level_meshes.h"
#include "gamemaker/mesh_writer.h"

namespace gamemaker {

// The cottage in its own frame [m]: x across (-5 to 5), z from south (-4) to north (4), y up from the ground.
inline constexpr float COTTAGE_FLOOR_BOTTOM_M = 1.0f;
inline constexpr float COTTAGE_FLOOR_TOP_M = 1.2f;
inline constexpr float COTTAGE_WALL_TOP_M = 4.2f;
inline constexpr float COTTAGE_ROOF_TOP_M = 4.4f;
inline constexpr float COTTAGE_WALL_M = 0.2f;            // wall thickness
inline constexpr Box COTTAGE_WINDOW{{-1, 2.2f, -4}, {1, 3.2f, -3.8f}};  // the opening in the south wall
inline constexpr Box COTTAGE_PANE{{-1, 2.2f, -3.92f}, {1, 3.2f, -3.88f}, SEE_THROUGH_MATERIAL};
inline constexpr Box COTTAGE_DOOR{{-0.5f, 1.2f, 3.8f}, {0.5f, 3.2f, 4}};  // the opening in the north wall

// The solid boxes of the cottage: piers, floor, the four walls round their openings, the pane and the roof.
std::vector<Box> cottage_boxes();

// Where StaticObjects/Cottage.con puts it; y is the demo ground's height there, written to 1 cm.
inline constexpr DemoMeshPlacement DEMO_COTTAGE{"Demo_Cottage", 840, 600, 180, ""};

// Adds `run <script>` to the level's StaticObjects.con in folder `dir` after the runs at its head, before the
// level's own objects, so that the obstacles placed before keep their places and the level's own stay last.
void run_before_level_objects(std::vector<RfaFile>& level_files, std::string_view dir, std::string_view script);

// Adds the cottage's mesh, template and placement to the base mod `base` for level `level`.
void add_level_house(ModLayout& base, std::string_view level, const DemoTerrain& terrain);

}  // namespace gamemaker
