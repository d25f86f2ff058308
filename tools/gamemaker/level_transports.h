// The demo level's ways across the water: an island in the basin that the water parts from the shore, with a
// neutral control point on it; a patrol boat spawner at the near shore; and at base 1 a spawner of a three-seat
// helicopter and one of a two-seat dive bomber, so a squad that cannot walk to the island may sail or fly there;
// an airship of three seats by base 1 and, by base 2, a plane that takes off vertically; and, not placed, the dive
// bomber for one with its bombs and the helicopter's gunship for one with a nose gun.
#pragma once

#include <string_view>

#include "gamemaker/game_folder.h"
#include "gamemaker/level_ground.h"
#include "gamemaker/mesh_writer.h"

namespace gamemaker {

inline constexpr std::string_view DEMO_TRANSPORT_HELICOPTER = "Sikorsky_H5";  // pilot and two passengers
inline constexpr std::string_view DEMO_GUNSHIP_HELICOPTER = "Sikorsky_H5_Gunship";  // the pilot alone, a nose gun
inline constexpr std::string_view DEMO_TRANSPORT_PLANE = "Stuka";             // pilot and rear gunner
inline constexpr std::string_view DEMO_VTOL_PLANE = "Harrier";  // a plane whose second engine lifts it vertically
inline constexpr std::string_view DEMO_BOMBER = "Stuka_Bomber";  // the Stuka for one, with bombs on c_PIAltFire
inline constexpr std::string_view DEMO_AIRSHIP = "Zeppelin";     // a gasbag over 1000 m of hull, thrust mostly up; three seats
inline constexpr Box SIKORSKY_BODY_BOX{{-1.1f, 0, -4.0f}, {1.1f, 2.6f, 2.4f}};

// The island's control point, the level's fourth, capturable and held by nobody at the start. It stands on the
// island's east slope, so that an aircraft from the west finds a level landing spot on the island's top 45 m away.
inline constexpr double DEMO_ISLAND_FLAG_X_M = 1355;
inline constexpr double DEMO_ISLAND_FLAG_Z_M = 650;
inline constexpr double DEMO_ISLAND_FLAG_RADIUS_M = 15;

// Where the transports' spawners stand: the boat rides the water 80 m off the basin's west shore.
inline constexpr double DEMO_SHORE_BOAT_X_M = 1120;
inline constexpr double DEMO_SHORE_BOAT_Z_M = 505;
inline constexpr double DEMO_HELICOPTER_X_M = 300;
inline constexpr double DEMO_HELICOPTER_Z_M = 230;
inline constexpr double DEMO_DIVE_BOMBER_X_M = 330;
inline constexpr double DEMO_DIVE_BOMBER_Z_M = 160;
// The airship's spawner stands south-west of side 1's airfield, clear of its strip; the vertical take-off jet's
// by base 2, on side 2.
inline constexpr double DEMO_AIRSHIP_X_M = 250;
inline constexpr double DEMO_AIRSHIP_Z_M = 30;
inline constexpr double DEMO_HARRIER_X_M = 1860;
inline constexpr double DEMO_HARRIER_Z_M = 1840;

// Adds the transport aircraft's object scripts and meshes to the mod's archives.
void add_demo_transports(ModLayout& mod);
// Adds the island's control point and the five spawners to the level's conquest scripts.
void add_level_transports(ModLayout& base, std::string_view level, const DemoTerrain& terrain);

}  // namespace gamemaker
