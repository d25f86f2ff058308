// One tile and the tile grid, from a hand-made world: the values the parameters give, the grid over a 1000 m
// level, what the terrain's water and material make unwalkable, a closed box whose inside is dropped while its
// top stays with detail triangles, a deck far above the ground at its own height, the levels refused for their
// width or height range, and the merge that does not depend on the order results arrive in.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "gamemaker/mesh_writer.h"
#include "nav/navmesh/tile_build.h"
#include "sim/collision_mesh.h"
#include "sim/obstacles.h"
#include "support/box_world.h"
#include "world/world.h"

namespace {

using navmesh::Params;

using box_world::flat_world;

sim::Obstacle box_at(base::Vec3f at, base::Vec3f lo, base::Vec3f hi) {
  return sim::Obstacle{
      .template_name = "box",
      .meshes = {std::make_shared<const sim::CollisionMesh>(sim::collision_mesh(gamemaker::box_mesh(lo, hi)))},
      .position = at};
}

// The tile grid of a world the build accepts.
navmesh::TileGrid grid_of(const world::World& w, std::span<const navmesh::TileGeometry> geometry) {
  auto g = navmesh::tile_grid(w, geometry, Params{});
  EXPECT_TRUE(g) << g.error();
  return g ? std::move(*g) : navmesh::TileGrid{};
}

TEST(NavmeshTileBuild, ValuesTheFixedParametersGive) {
  const navmesh::Derived d = navmesh::derive(Params{});
  EXPECT_EQ(d.tile_m, 32.0f);
  EXPECT_EQ(d.walkable_radius, 2);
  EXPECT_EQ(d.border, 5);
  EXPECT_EQ(d.walkable_height, 15);
  EXPECT_EQ(d.walkable_climb, 4);
  EXPECT_EQ(d.ledge_climb, 6);
  EXPECT_NEAR(d.terrain_limit, 0.7880108f, 1e-6f);
  EXPECT_NEAR(d.object_limit, 0.6946584f, 1e-6f);
  EXPECT_EQ(d.max_edge_len, 48);
  EXPECT_EQ(d.detail_sample_dist, 1.5f);
}

TEST(NavmeshTileBuild, GridOfAThousandMetreLevel) {
  world::World w = flat_world(10, 0);
  w.world_size = 1000;
  // An object whose box ends 1 m short of the edge of tile column 1 (x = 64) is listed there too.
  const sim::Obstacle boxes[] = {box_at({40, 10, 40}, {-2, 0, -2}, {21, 2, 2})};
  const auto geometry = navmesh::gather_geometry(boxes, Params{});
  ASSERT_EQ(geometry.size(), 1u);
  const navmesh::TileGrid g = grid_of(w, geometry);
  EXPECT_EQ(g.side, 32u);
  EXPECT_EQ(g.lists.size(), 32u * 32u);
  EXPECT_EQ(g.lists[1 + 1 * 32], std::vector<uint32_t>{0});
  EXPECT_EQ(g.lists[2 + 1 * 32], std::vector<uint32_t>{});  // 63 m + 1.25 m does not reach x = 64 + 32
  EXPECT_FLOAT_EQ(g.ymin, 9.0f);  // one metre below the lowest ground, in whole cells
  EXPECT_FLOAT_EQ(g.ymax, 1.5f + 12 + 1);
}

// The polygons of tile (0, 0) of a flat world with the given water level and materials.
size_t walkable_polys(double water, std::optional<uint8_t> material) {
  world::World w = flat_world(10, water);
  if (material) {
    w.material_size = 16;
    w.material_map = std::vector<uint8_t>(16 * 16, *material);
  }
  const navmesh::TileGrid g = grid_of(w, {});
  auto r = navmesh::build_tile(w, {}, {}, Params{}, 0, 0, g.ymin, g.ymax);
  EXPECT_TRUE(r) << r.error();
  return r ? r->polys.size() : 0;
}

TEST(NavmeshTileBuild, WaterDepthAndMaterialDecideTheTerrain) {
  struct Case {
    const char* what;
    double water;
    std::optional<uint8_t> material;
    bool walkable;
  };
  const Case cases[] = {
      {"dry", 0, std::nullopt, true},
      {"exactly the wading depth under water", 11.5, std::nullopt, true},
      {"deeper", 11.6, std::nullopt, false},
      {"material 7", 0, uint8_t{7}, false},
      {"material 6", 0, uint8_t{6}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(walkable_polys(c.water, c.material) > 0, c.walkable) << c.what;
  }
}

// Where the ground ends (at 0 and at the last height sample, (res - 1) × cell = 62 m here) the outermost cell has
// no neighbour beyond it, which the ledge filter takes for a drop, and the walkable area is then eroded by the
// agent's radius: the polygons keep 0.25 + 0.5 m off every edge of the ground. (The grids open the cells up to
// the ground's edge, so this is where they and the mesh differ along a level's edges.)
TEST(NavmeshTileBuild, TheWalkableAreaStopsARadiusAndACellShortOfTheGroundsEdge) {
  const world::World w = flat_world(10, 0);
  const navmesh::TileGrid g = grid_of(w, {});
  ASSERT_EQ(g.side, 2u);
  const float inset = Params{}.agent_radius + Params{}.cell_size;
  float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
  for (uint32_t t = 0; t < 4; ++t) {
    auto r = navmesh::build_tile(w, {}, {}, Params{}, t % 2, t / 2, g.ymin, g.ymax);
    ASSERT_TRUE(r) << r.error();
    ASSERT_FALSE(r->polys.empty());
    for (const navmesh::TilePoly& tp : r->polys) {
      for (uint16_t v : tp.verts) {
        for (int a = 0; a < 2; ++a) {
          lo[a] = std::min(lo[a], r->verts[v][a * 2]);
          hi[a] = std::max(hi[a], r->verts[v][a * 2]);
        }
      }
    }
  }
  for (int a = 0; a < 2; ++a) {
    EXPECT_FLOAT_EQ(lo[a], inset) << "axis " << a;
    EXPECT_FLOAT_EQ(hi[a], 62 - inset) << "axis " << a;
  }
}

TEST(NavmeshTileBuild, AClosedBoxLosesItsInsideAndKeepsItsTop) {
  const world::World w = flat_world(10, 0);
  const sim::Obstacle boxes[] = {box_at({16, 10, 16}, {-5, 0, -5}, {5, 3, 5})};
  const auto geometry = navmesh::gather_geometry(boxes, Params{});
  ASSERT_EQ(geometry.size(), 1u);
  ASSERT_TRUE(geometry[0].normal_y) << "the box is consistently wound";
  const navmesh::TileGrid g = grid_of(w, geometry);
  const std::vector<uint32_t> list{0};
  auto r = navmesh::build_tile(w, geometry, list, Params{}, 0, 0, g.ymin, g.ymax);
  ASSERT_TRUE(r) << r.error();
  bool top = false;
  for (size_t p = 0; p < r->polys.size(); ++p) {
    const navmesh::TilePoly& tp = r->polys[p];
    navmesh::Point c{};
    for (uint16_t v : tp.verts) {
      for (int a = 0; a < 3; ++a) c[a] += r->verts[v][a] / static_cast<float>(tp.verts.size());
    }
    const bool inside = c[0] > 11.5f && c[0] < 20.5f && c[2] > 11.5f && c[2] < 20.5f;
    if (inside && c[1] < 11) ADD_FAILURE() << "a polygon inside the box at " << c[0] << ", " << c[2];
    if (inside && c[1] > 12.5f) {
      top = true;
      EXPECT_FALSE(tp.ground);
      EXPECT_FALSE(r->detail[p].empty()) << "the top is off the terrain";
    }
    if (tp.ground) {
      EXPECT_TRUE(r->detail[p].empty());
    }
    for (uint16_t e : tp.nei) EXPECT_TRUE(e == 0xFFFF || (e & 0x8000) || e < r->polys.size());
  }
  EXPECT_TRUE(top);
}

// One vertical volume holds the whole level, from a metre under its lowest ground to above its highest object: a
// deck far above the ground must come out at its own height, not cut off where a narrower span height would end.
TEST(NavmeshTileBuild, ADeckFarAboveTheGroundComesOutAtItsHeight) {
  const world::World w = flat_world(10, 0);
  constexpr float DECK_M = 900;  // 890 m above the ground
  const sim::Obstacle decks[] = {box_at({32, 10, 32}, {-8, DECK_M - 11, -8}, {8, DECK_M - 10, 8})};
  const auto geometry = navmesh::gather_geometry(decks, Params{});
  auto mesh = navmesh::build_tiles(w, geometry, Params{}, 2);
  ASSERT_TRUE(mesh) << mesh.error();
  size_t on_deck = 0;
  for (const navmesh::Poly& p : mesh->polys) {
    float lo = 1e9f, hi = -1e9f;
    for (uint32_t i = p.first; i < p.first + p.n; ++i) {
      lo = std::min(lo, mesh->verts[mesh->idx[i]][1]);
      hi = std::max(hi, mesh->verts[mesh->idx[i]][1]);
    }
    if (hi < 11) continue;  // the ground
    ++on_deck;
    EXPECT_NEAR(lo, DECK_M, 0.2f);
    EXPECT_NEAR(hi, DECK_M, 0.2f);
    EXPECT_FALSE(p.ground);
  }
  EXPECT_GT(on_deck, 0u);
}

// A level the build cannot hold gets no mesh but a message saying why, before any tile is built with wrong heights
// or part of the world is left out.
TEST(NavmeshTileBuild, ALevelTheBuildCannotHoldIsRefusedWithAMessage) {
  struct Case {
    const char* what;
    double world_m;
    float deck_m;  // a deck's height above the ground, 0 for none
    const char* message;
  };
  const Case cases[] = {
      {"heights spanning more than 6.5 km", 64, 7000, "a heightfield: the box is "},
      {"1250 tiles a side", 40000, 0,
       "navigation mesh: the world is 40000 m wide, 1250 tiles of 32 m a side, more than 1024"},
  };
  for (const Case& c : cases) {
    world::World w = flat_world(10, 0);
    w.world_size = c.world_m;
    std::vector<sim::Obstacle> decks;
    if (c.deck_m > 0) decks.push_back(box_at({32, 10, 32}, {-8, c.deck_m - 1, -8}, {8, c.deck_m, 8}));
    const auto geometry = navmesh::gather_geometry(decks, Params{});
    // The grid is refused first, so that a world too wide is never built tile by tile.
    auto grid = navmesh::tile_grid(w, geometry, Params{});
    ASSERT_EQ(grid.has_value(), c.deck_m > 0) << c.what;
    auto mesh = navmesh::build_tiles(w, geometry, Params{}, 2);
    ASSERT_FALSE(mesh) << c.what;
    EXPECT_EQ(mesh.error().rfind(c.message, 0), 0u) << c.what << ": " << mesh.error();
  }
}

TEST(NavmeshTileBuild, ResultsMergeTheSameInAnyOrder) {
  const world::World w = flat_world(10, 0);
  const navmesh::TileGrid g = grid_of(w, {});
  ASSERT_EQ(g.side, 2u);
  std::vector<std::pair<uint64_t, navmesh::TileResult>> results;
  for (uint32_t t = 0; t < 4; ++t) {
    auto r = navmesh::build_tile(w, {}, {}, Params{}, t % 2, t / 2, g.ymin, g.ymax);
    ASSERT_TRUE(r);
    r->secs = {};
    results.emplace_back(t, std::move(*r));
  }
  const navmesh::NavMesh in_order = navmesh::merge_tiles(Params{}, g, results);
  std::reverse(results.begin(), results.end());
  std::swap(results[0], results[2]);
  const navmesh::NavMesh shuffled = navmesh::merge_tiles(Params{}, g, results);
  EXPECT_TRUE(in_order.same_record(shuffled));
  EXPECT_TRUE(navmesh::check_invariants(in_order));
  // Flat ground across the whole world: every tile meets its neighbours.
  EXPECT_FALSE(in_order.seams.empty());
  EXPECT_TRUE(std::is_sorted(in_order.seams.begin(), in_order.seams.end()));
}

}  // namespace
