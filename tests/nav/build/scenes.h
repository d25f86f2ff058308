// Test scenes for the navigation-mesh builder: one tile's triangles with their area bytes, made the way the tile
// build makes them (terrain sampled on its grid and split along one diagonal, static objects as boxes, walkable
// by slope and water depth), and the builder's fixed parameters.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "nav/build/navbuild.h"

namespace navbuild_scenes {

// The parameters of the game's tile build.
struct Params {
  float cs = 0.25f;
  float ch = 0.1f;
  int tile_cells = 128;
  int walkable_height = 15;
  int walkable_climb = 4;
  int ledge_climb = 6;
  int radius = 2;
  int border = 5;
  int min_region_area = 8;
  int merge_region_area = 20;
  float max_error = 1.3f;
  int max_edge_len = 48;
  int contour_flags = navbuild::CONTOUR_TESS_WALL_EDGES;
  int nvp = 6;
  float detail_sample_dist = 1.5f;
  float detail_sample_error = 0.1f;
  float agent_height = 1.5f;
  float terrain_limit = 0.7880108f;  // cos 38°
  float object_limit = 0.6946584f;   // cos 46°
  float max_water_depth = 0.5f;
};

struct Scene {
  std::string name;
  navbuild::Box box;
  std::vector<float> verts;
  std::vector<int32_t> tris;
  std::vector<uint8_t> areas;
};

using HeightFn = std::function<double(double x, double z)>;

// The scene of tile (tx, tz) over a terrain sampled every `spacing_m` metres (from 0 to world_m on both axes),
// with water at `water_level` (none when below every height). The box is set from the tile and the heights.
Scene terrain_scene(std::string name, const Params& p, int tx, int tz, double spacing_m, double world_m,
                    const HeightFn& height, double water_level);

// Adds a solid box (world-aligned, or turned by yaw_deg about its centre's vertical axis); its faces are walkable
// when they face up steeply enough. Widens the box's vertical extent when needed.
void add_box(Scene& s, const Params& p, float x0, float y0, float z0, float x1, float y1, float z1, float yaw_deg = 0);

// The generated terrains and the demo level's tiles the oracle tests run over.
std::vector<Scene> all_scenes(const Params& p);

// One 128-cell tile of a 2 km generated hilly terrain, for the benchmark.
Scene large_terrain_tile(const Params& p);
// One tile of the demo level with its objects.
Scene demo_tile(const Params& p, int tx, int tz);

}  // namespace navbuild_scenes
