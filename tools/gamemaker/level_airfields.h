// The demo level's airfields, laid out as a mod's level scripts lay them: by each base a runway strip on the flat
// plain (painted, without a solid part: the planes roll on the ground under it), a plane spawner at its end with
// the nose down the strip, a spawn point at the cockpit in a spawn group of its own (5 for side 1, 6 for side 2)
// where bots enter the plane as they spawn (as the game's airfields seat their pilots), and a helipad with a
// helicopter spawner on it (side 1's pad lies under the transports' helicopter). The Stuka and the dive bomber
// get the Spitfire's wheels.
#pragma once

#include <cstdint>
#include <string_view>

#include "gamemaker/game_folder.h"
#include "gamemaker/level_ground.h"
#include "gamemaker/mesh_writer.h"

namespace gamemaker {

// One side's airfield [m]; the plane stands at the strip's end, the strip runs from it along its nose.
struct DemoAirfield {
  double plane_x_m = 0;
  double plane_z_m = 0;
  double yaw_deg = 0;       // the plane's nose and the strip, from +z toward +x
  double spawn_x_m = 0;     // the pilots' spawn point, by the cockpit's entry
  double spawn_z_m = 0;
  double helipad_x_m = 0;
  double helipad_z_m = 0;
};

inline constexpr double DEMO_RUNWAY_LENGTH_M = 440;
inline constexpr double DEMO_RUNWAY_WIDTH_M = 30;
inline constexpr double DEMO_HELIPAD_SIDE_M = 12;
inline constexpr double DEMO_AIRFIELD_SPAWN_LIFT_M = 1;  // spawners stand this much above the ground
inline constexpr int64_t DEMO_AIRFIELD_SPAWN_GROUP_1 = 5;  // side 1's pilots' spawn group; side 2's is 6
inline constexpr int64_t DEMO_AIRFIELD_SPAWN_GROUP_2 = 6;

// Side 1 takes off eastward along the south edge, side 2 westward along the north edge; the plane of side 1 is
// the Stuka, that of side 2 the Spitfire (the spawner's templates by team).
inline constexpr DemoAirfield DEMO_AIRFIELD_1{.plane_x_m = 300, .plane_z_m = 80, .yaw_deg = 90,
                                              .spawn_x_m = 300, .spawn_z_m = 82,
                                              .helipad_x_m = 300, .helipad_z_m = 230};
inline constexpr DemoAirfield DEMO_AIRFIELD_2{.plane_x_m = 1748, .plane_z_m = 1968, .yaw_deg = -90,
                                              .spawn_x_m = 1748, .spawn_z_m = 1966,
                                              .helipad_x_m = 1715, .helipad_z_m = 1925};

// The runway strip and the pad in their own frames: x across, z along, y up from the ground.
inline constexpr Box DEMO_RUNWAY_BOX{{-15, 0, -220}, {15, 0.05f, 220}};
inline constexpr Box DEMO_HELIPAD_BOX{{-6, 0, -6}, {6, 0.05f, 6}};

// Adds the strip's and the pad's meshes and templates and the planes' wheels to the base mod's archives.
void add_demo_airfield_objects(ModLayout& base);
// Adds the strips and pads to the level's static objects and the plane and helicopter spawners and the spawn
// points to its conquest script.
void add_level_airfields(ModLayout& base, std::string_view level, const DemoTerrain& terrain);

}  // namespace gamemaker
