// The tile build: the level's static collision triangles gathered once in world space, each 32 m tile built from
// the terrain under it and the objects that reach into it by the Recast-method builder on worker threads that take
// the next tile from a shared counter, and the tiles merged in tile order with their seams joined.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <tl/expected.hpp>

#include "nav/navmesh/navmesh.h"

namespace sim {
struct Obstacle;
}
namespace world {
struct World;
}

namespace navmesh {

// One static object's collision triangles, in world space.
struct TileGeometry {
  std::vector<Point> verts;
  std::vector<std::array<uint32_t, 3>> tris;  // into verts
  std::vector<bool> walkable;                 // per triangle: flat enough to walk on
  std::optional<std::vector<float>> normal_y;  // per triangle, only for a consistently wound mesh
  std::array<float, 2> min{};                  // x, z of the box of verts
  std::array<float, 2> max{};
};

struct TilePoly {
  std::vector<uint16_t> verts;  // ring into the tile's verts [3 .. 6]
  std::vector<uint16_t> nei;    // per edge: a polygon of the tile, 0xFFFF, or 0x8000 + side
  uint8_t area = 0;
  bool ground = false;
};

struct TileResult {
  std::vector<Point> verts;
  std::vector<TilePoly> polys;
  std::vector<std::vector<Triangle>> detail;  // per polygon
  std::array<float, 4> secs{};
};

// The builder values the parameters give (whole cells, limits as cosines).
struct Derived {
  float tile_m = 32;
  int walkable_radius = 2;
  int border = 5;
  int walkable_height = 15;
  int walkable_climb = 4;
  int ledge_climb = 6;
  float terrain_limit = 0.7880108f;
  float object_limit = 0.6946584f;
  int max_edge_len = 48;
  float detail_sample_dist = 1.5f;
  float detail_sample_error = 0.1f;
};
Derived derive(const Params& params);

// A world point of an obstacle's mesh: scaled, turned and moved.
Point to_world(const sim::Obstacle& object, const Point& local);

// One entry per obstacle with a collision mesh that keeps a triangle, in obstacle order.
std::vector<TileGeometry> gather_geometry(std::span<const sim::Obstacle> obstacles, const Params& params);

// Builds one tile; fails with the builder's stage text and description.
tl::expected<TileResult, std::string> build_tile(const world::World& world, std::span<const TileGeometry> geometry,
                                                 std::span<const uint32_t> tile_list, const Params& params,
                                                 uint32_t tx, uint32_t tz, float ymin, float ymax);

// Starts max(workers, 1) threads with the same body and waits for all of them. A body that throws, or a thread
// that cannot start, stops the program with a message once every started thread has ended.
void run_workers(uint32_t workers, const std::function<void()>& body);

// The largest tile grid a build accepts; a bigger world is refused before anything is reserved.
inline constexpr uint32_t MAX_SIDE = 1024;

// The tile grid over the world and the build's vertical extent.
struct TileGrid {
  uint32_t side = 0;  // tiles a side [<= MAX_SIDE]
  float ymin = 0;
  float ymax = 0;
  std::vector<std::vector<uint32_t>> lists;  // per tile, increasing geometry indices
};
// Refused, with a message, for a world wider than MAX_SIDE tiles: a partial mesh would leave its far side bare.
tl::expected<TileGrid, std::string> tile_grid(const world::World& world, std::span<const TileGeometry> geometry,
                                              const Params& params);

// Merges tile results (in any order) by tile index into a mesh with its seams.
NavMesh merge_tiles(const Params& params, const TileGrid& grid,
                    std::vector<std::pair<uint64_t, TileResult>> results);

// Every tile on worker threads, merged: all stored fields but `links`; no height grid. The tile grid's refusal, or
// the first failing tile's text when the builder failed (every other tile is still built); a level whose heights
// span more than the builder's spans reach fails so, with the heightfield's text, in every tile.
tl::expected<NavMesh, std::string> build_tiles(const world::World& world, std::span<const TileGeometry> geometry,
                                               const Params& params, uint32_t workers);

// The terrain samples of the world as a grid, missing heights as 0.
HeightGrid height_grid(const world::World& world);

}  // namespace navmesh
