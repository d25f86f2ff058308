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
// The tower's ladder is an object of its own, as a climber hangs off a ladder object's frame: in its frame x runs
// across, y up from its top (0.2 m above the tower's top) and z from the climber into the ladder. It stands against
// the tower's east face, in the course's frame round (4, 2), turned so that its z axis looks west into the face.
inline constexpr std::string_view COURSE_LADDER = "Demo_CourseLadder";
inline constexpr float COURSE_LADDER_TOP_M = COURSE_TOWER_TOP_M + 0.2f;  // above the course's origin
inline constexpr float COURSE_LADDER_LENGTH_M = COURSE_LADDER_TOP_M + 0.3f;  // its foot reaches into the ground
inline constexpr float COURSE_LADDER_X_M = 4.1f;  // its back (z = 0.1 in its frame) touches the face at x = 4
inline constexpr float COURSE_LADDER_Z_M = 2.0f;
inline constexpr double COURSE_LADDER_YAW_DEG = -90;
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

// The solid boxes of the course (the ladder's are its own object's).
std::vector<Box> course_boxes();
// The ladder's rails and rungs in its own frame, in the four ladder materials 192 to 195.
std::vector<Box> course_ladder_boxes();

// Where StaticObjects/NavCourse.con puts it; y is the demo ground's height there, written to 1 cm.
inline constexpr DemoMeshPlacement DEMO_COURSE{"Demo_NavCourse", 900, 700, 0, ""};

// The level's path-finding settings script.
std::string_view course_pathfinding_script();

// Adds the course's and its ladder's meshes, templates and placements and the level's "AIpathFinding.con" to the base mod `base`.
void add_level_course(ModLayout& base, std::string_view level, const DemoTerrain& terrain);

}  // namespace gamemaker
