// The demo game's four playable vehicles, written as the game's own vehicle scripts are: a jeep with a driver
// and a passenger, a tank whose turret carries the gun and the commander, a patrol boat with a radar, and a
// fighter plane. Each is a tree of object templates below a PlayerControlObject, with its seats, entry points,
// exits, level-of-detail objects and armour; the meshes the geometry templates name are the mesh writer's.
#pragma once

#include <array>
#include <string_view>

#include "gamemaker/game_folder.h"
#include "gamemaker/mesh_writer.h"

namespace gamemaker {

inline constexpr std::string_view DEMO_JEEP = "Willys";
inline constexpr std::string_view DEMO_TANK = "PanzerIV";
inline constexpr std::string_view DEMO_BOAT = "PTBoat";
inline constexpr std::string_view DEMO_PLANE = "Spitfire";
// The tank turret's coaxial gun, on the second fire key: two firing positions in turn, 20 rounds a magazine at 10 a
// second, reloading by itself in 1.5 s, a tracer drawn as every third round of each barrel.
inline constexpr std::string_view DEMO_TANK_COAX = "PanzerIV_Coax";
inline constexpr std::string_view DEMO_TANK_COAX_BULLET = "PanzerIV_CoaxBullet";
inline constexpr std::string_view DEMO_TANK_COAX_TRACER = "PanzerIV_CoaxTracer";
inline constexpr int DEMO_TANK_COAX_MAG_SIZE = 20;
inline constexpr std::array<std::string_view, 4> DEMO_VEHICLES = {DEMO_JEEP, DEMO_TANK, DEMO_BOAT, DEMO_PLANE};

// The vehicles' meshes, each one box in its own frame [m]: its bounds, its collision mesh and its one render
// level. The jeep's coarse level is the larger, so that a radius that counted it would show.
inline constexpr Box WILLYS_COMPLEX_BOX{{-0.8f, 0, -1.7f}, {0.8f, 1.6f, 1.8f}};
inline constexpr Box WILLYS_SIMPLE_BOX{{-1, 0, -2}, {1, 2, 2.5f}};
inline constexpr Box WILLYS_WHEEL_BOX{{-0.12f, -0.4f, -0.4f}, {0.12f, 0.4f, 0.4f}};  // each of its four sprung wheels
inline constexpr Box PANZER_HULL_BOX{{-1.5f, 0, -3}, {1.5f, 2, 3}};
inline constexpr Box PANZER_BARREL_BOX{{-0.1f, -0.1f, 0}, {0.1f, 0.1f, 3}};
inline constexpr Box PANZER_TRACK_BOX{{-0.3f, -0.4f, -1.3f}, {0.3f, 0.4f, 1.3f}};  // each of its four sprung track runs
inline constexpr Box PTBOAT_HULL_BOX{{-2.5f, 0, -11}, {2.5f, 3, 12}};
inline constexpr Box SPITFIRE_BODY_BOX{{-5.6f, 0, -4.5f}, {5.6f, 2.5f, 4.6f}};
// The plane body's collision mesh, whose bounds are the body's box: a fuselage, the wings low on it ahead of the
// cockpit, the tailplane and the fin. A soldier on the ground stands beside the cockpit behind the wing's
// trailing edge, where the planes' entry points reach him.
inline constexpr std::array<Box, 4> SPITFIRE_BODY_PARTS = {{
    {{-0.6f, 0, -4.5f}, {0.6f, 1.6f, 4.6f}},     // the fuselage
    {{-5.6f, 0, -0.3f}, {5.6f, 0.4f, 1.7f}},     // the wings
    {{-1.8f, 0.6f, -4.5f}, {1.8f, 0.9f, -3.5f}},  // the tailplane
    {{-0.1f, 0.9f, -4.5f}, {0.1f, 2.5f, -3.6f}},  // the fin
}};

// The hulls of the base game's family of land vehicles (their scripts are the scripts writer's, their geometries
// name the files "<vehicle>" and "<vehicle>_wreck" below "standardmesh"): each one box standing on the vehicle's
// origin, so that its corners hold the vehicle on the ground and its faces stop whoever walks into it.
inline constexpr Box SHERMAN_HULL_BOX{{-1.3f, 0, -2.9f}, {1.3f, 2.7f, 2.9f}};
inline constexpr Box T34_HULL_BOX{{-1.5f, 0, -3.0f}, {1.5f, 2.4f, 3.0f}};
inline constexpr Box TIGER_HULL_BOX{{-1.6f, 0, -3.2f}, {1.6f, 2.9f, 3.2f}};
inline constexpr Box M10_HULL_BOX{{-1.5f, 0, -3.0f}, {1.5f, 2.6f, 3.0f}};
inline constexpr Box KUBELWAGEN_HULL_BOX{{-0.8f, 0, -1.9f}, {0.8f, 1.4f, 1.9f}};

// A helicopter whose one engine turns its thrust axis straight up, and a fixed anti-aircraft gun without mobile
// physics that turns on its mount.
inline constexpr std::string_view DEMO_HELICOPTER = "Flettner_282";
inline constexpr float DEMO_HELICOPTER_ROTOR_TORQUE = 150;  // its main rotor's
inline constexpr Box FLETTNER_BODY_BOX{{-0.9f, 0, -3.2f}, {0.9f, 2.2f, 1.8f}};
inline constexpr std::string_view DEMO_FIXED_GUN = "Flak38";
inline constexpr Box FLAK38_BASE_BOX{{-1.2f, 0, -1.2f}, {1.2f, 1.0f, 1.2f}};

// Adds the helicopter's and the fixed gun's scripts and meshes.
void add_demo_helicopter(ModLayout& mod);
void add_demo_fixed_gun(ModLayout& mod);

// Adds the four vehicles' object scripts to the mod's objects.rfa, one folder per vehicle, and their meshes to
// its standardmesh.rfa.
void add_demo_vehicles(ModLayout& mod);

}  // namespace gamemaker
