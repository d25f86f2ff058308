// The demo level's solid things with standard meshes: a wall (also placed turned and stretched), a window pane
// of the see-through material, a camouflage net in the projectile collision group, a house on stilts whose
// floor stands 3 m above the ground, and a tank hull whose coarse and fine collision meshes differ. The meshes go
// into standardmesh.rfa, their templates into objects.rfa, their placements into the level's static objects.
#pragma once

#include <cstdint>
#include <string_view>

#include "gamemaker/game_folder.h"
#include "gamemaker/level_ground.h"
#include "gamemaker/mesh_writer.h"

namespace gamemaker {

inline constexpr uint32_t SEE_THROUGH_MATERIAL = 90;

// Collision boxes in each mesh's own frame [m].
inline constexpr Box WALL_BOX{{-5, 0, -0.25f}, {5, 3, 0.25f}};
inline constexpr Box WINDOW_BOX{{-2, 0, -0.05f}, {2, 2, 0.05f}, SEE_THROUGH_MATERIAL};
inline constexpr Box NET_BOX{{-3, 0, -0.1f}, {3, 2.5f, 0.1f}};
inline constexpr Box HOUSE_FLOOR{{-6, 3, -6}, {6, 3.3f, 6}};
inline constexpr Box HOUSE_ROOF{{-6, 6, -6}, {6, 6.3f, 6}};
inline constexpr float HOUSE_PILLAR_HALF_M = 0.2f;  // pillars stand at (±5.6, ±5.6) from 0 to 6 m
inline constexpr Box HULL_COARSE{{-2, 0, -3}, {2, 2.5f, 3}};
inline constexpr Box HULL_FINE{{-1.5f, 0, -2.5f}, {1.5f, 1.8f, 2.5f}};

struct DemoMeshPlacement {
  std::string_view template_name;
  double x_m = 0;
  double z_m = 0;
  double yaw_deg = 0;
  std::string_view scale;  // the "geometry.scale" value, or empty
};

// In the order of StaticObjects/Meshes.con; y is the demo ground's height at (x, z), written to 1 cm.
inline constexpr DemoMeshPlacement DEMO_MESH_PLACEMENTS[] = {
    {"Demo_Wall", 600, 600, 0, ""},
    {"Demo_Wall", 640, 600, 90, "2/1/1"},
    {"Demo_Window", 600, 640, 0, ""},
    {"demo_net", 600, 680, 0, ""},
    {"Demo_Stilt_House", 700, 600, 0, ""},
    {"Demo_Hull", 760, 600, 30, ""},
};

// The height the placement's script line gives (the ground's height rounded to 1 cm).
double placed_height_m(const DemoTerrain& terrain, const DemoMeshPlacement& p);

// Adds the meshes, templates and placements to the base mod `base` for level `level`.
void add_level_meshes(ModLayout& base, std::string_view level, const DemoTerrain& terrain);

}  // namespace gamemaker
