// The demo level's walking course for the navigation links and grids: a tower with a ladder up its side (its top
// edge a ledge to drop from), two platforms with a gap to jump, a wall with a narrow doorway standing on a raised
// floor, and a small pit walled in on every side but for a gap in its east wall too narrow for the mesh. Beside it the level's "AIpathFinding.con" gives the
// search-map settings of both kinds and their seed points, written as the game's levels write them.
#pragma once

#include <string_view>
#include <vector>

#include "gamemaker/game_folder.h"
#include "gamemaker/level_ground.h"
#include "gamemaker/level_meshes.h"
#include "gamemaker/mesh_writer.h"

namespace gamemaker {

// The course in its own frame [m]: x east, z north, y up from the ground at its origin.
inline constexpr float COURSE_TOWER_TOP_M = 3.0f;
inline constexpr Box COURSE_TOWER{{0, 0, 0}, {4, COURSE_TOWER_TOP_M, 4}};
inline constexpr uint32_t LADDER_MATERIAL = 192;
inline constexpr Box COURSE_LADDER{{4, 0, 1.5f}, {4.1f, COURSE_TOWER_TOP_M, 2.5f}, LADDER_MATERIAL};
// The gap between them is 0.5 m wide; the far platform is higher by more than a step, so the way up is a jump
// (between floors of one height the air over a gap is clear and the crossing counts as walked).
inline constexpr Box COURSE_GAP_NEAR{{8, 0, 0}, {12, 1, 4}};
inline constexpr Box COURSE_GAP_FAR{{12.5f, 0, 0}, {16.5f, 1.6f, 4}};
inline constexpr float COURSE_WALL_X_M = 22;                    // the doorway wall runs along z at this x
inline constexpr Box COURSE_DOOR{{22, 0, 1.5f}, {22.2f, 2.2f, 2.5f}};  // the opening: 1 m wide, 2.2 m high
// The doorway wall's floor: raised off the sloping ground far enough that its polygons are not the terrain's (a
// doorway joins floors, not open ground), low enough to jump onto; it reaches down into the ground.
inline constexpr Box COURSE_DOOR_FLOOR{{18, -1.5f, -5}, {26, 0.4f, 9}};
inline constexpr float COURSE_PIT_WALL_TOP_M = 2.8f;            // above any jump's opening
inline constexpr Box COURSE_PIT{{30, 0, 0}, {34, 0, 4}};         // the pit's floor is the ground itself
inline constexpr float COURSE_PIT_GAP_M = 0.9f;                 // in the east wall, round z = 2

// The solid boxes of the course, the ladder's in its ladder material.
std::vector<Box> course_boxes();

// Where StaticObjects/NavCourse.con puts it; y is the demo ground's height there, written to 1 cm.
inline constexpr DemoMeshPlacement DEMO_COURSE{"Demo_NavCourse", 900, 700, 0, ""};

// The level's path-finding settings script.
std::string_view course_pathfinding_script();

// Adds the course's mesh, template and placement and the level's "AIpathFinding.con" to the base mod `base`.
void add_level_course(ModLayout& base, std::string_view level, const DemoTerrain& terrain);

}  // namespace gamemaker
