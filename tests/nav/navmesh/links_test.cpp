// The link passes on a flat 64 m world with boxes of the test's own: a ladder against a closed tower (by material
// and height), drops off platforms by their height, a jump over a gap, a doorway in a wall on a raised floor
// linked one way, a small raised step nothing climbs with its escape down, and the strong components of the
// polygon graph. Each world is built tile by tile as the level's build does, with the height grid attached.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>

#include "gamemaker/mesh_writer.h"
#include "nav/navmesh/links.h"
#include "nav/navmesh/lookups.h"
#include "nav/navmesh/tile_build.h"
#include "sim/level_obstacles.h"
#include "sim/obstacle/obstacle_set.h"
#include "sim/obstacles.h"
#include "sim/segment_queries.h"
#include "support/box_world.h"
#include "world/world.h"

namespace navmesh {
namespace {

using box_world::boxes_at;
using box_world::flat_world;
using box_world::GROUND;

// The built world: its mesh (tiles, height grid, no links yet) and what the segment tests read.
struct Built {
  explicit Built(std::vector<gamemaker::Box> boxes)
      : obstacles{boxes_at(20, 20, boxes)},
        grid(obstacle::build(obstacles, sim::OBSTACLE_GRID_MARGIN_M)),
        solid{world, obstacles, grid} {
    Params params;
    auto built = build_tiles(world, gather_geometry(obstacles, params), params, 2);
    EXPECT_TRUE(built) << built.error();
    if (built) mesh = std::move(*built);
    mesh.height_grid = height_grid(world);
  }
  // The polygon under (x, z) nearest to height y, in the obstacle's frame.
  uint32_t poly_at(float x, float z, float y) const {
    auto p = nearest_poly(mesh, 20 + x, GROUND + y, 20 + z, 0.3f, 0.4f);
    EXPECT_TRUE(p) << x << "/" << y << "/" << z;
    return p.value_or(0xFFFFFFFF);
  }
  world::World world = flat_world();
  std::vector<sim::Obstacle> obstacles;
  obstacle::ObstacleSet grid;
  sim::SolidWorld solid;
  NavMesh mesh;
};

std::vector<Link> of_kind(std::span<const Link> links, LinkKind kind) {
  std::vector<Link> out;
  std::copy_if(links.begin(), links.end(), std::back_inserter(out), [&](const Link& l) { return l.kind == kind; });
  return out;
}

TEST(NavmeshLinks, TheTimingLineHasTwoDecimalsPerPass) {
  EXPECT_EQ(link_times_line(LinkTimes{.ladders = 0.01f, .drops = 1.27f, .jumps = 14.9f}),
            "links: ladders 0.01 s, drops 1.27 s, jumps 14.90 s\n");
  EXPECT_EQ(link_times_line(LinkTimes{}), "links: ladders 0.00 s, drops 0.00 s, jumps 0.00 s\n");
}

TEST(NavmeshLinks, LadderMaterialsAreTheFourFrom192) {
  for (uint32_t m = 0; m < 300; ++m) EXPECT_EQ(is_ladder_material(m), m >= 192 && m <= 195) << m;
}

// A closed tower 4 × 3 × 4 m with a ladder bar against its east side. The bar's faces are all of the ladder's
// material, so their normals sum to nothing: the foot is then looked for on the side away from the top (where the
// demo level's tower, whose ground inside is a polygon, would otherwise put it inside).
struct LadderCase {
  uint32_t material;
  float height;  // of the ladder bar [m]
  bool linked;
};

TEST(NavmeshLinks, ALadderJoinsTheGroundOutsideToTheTowersTop) {
  for (const LadderCase& c : {LadderCase{192, 3, true}, LadderCase{193, 3, true}, LadderCase{195, 3, true},
                              LadderCase{191, 3, false}, LadderCase{196, 3, false}, LadderCase{192, 0.9f, false}}) {
    Built b({gamemaker::Box{{0, 0, 0}, {4, 3, 4}}, gamemaker::Box{{4, 0, 1.5f}, {4.1f, c.height, 2.5f}, c.material}});
    const auto links = ladder_pass(b.mesh, b.solid);
    ASSERT_EQ(links.size(), c.linked ? 1u : 0u) << c.material << " " << c.height;
    if (!c.linked) continue;
    const Link& l = links[0];
    EXPECT_EQ(l.kind, LinkKind::Ladder);
    EXPECT_EQ(l.b, b.poly_at(2, 2, 3)) << "the top";
    EXPECT_TRUE(b.mesh.polys[l.a].ground);
    EXPECT_GT(closest_point_on_poly(b.mesh, l.a, 24.05f, 22)[0], 24.1f) << "east of the ladder";
    EXPECT_NEAR(l.from[0], 24.05f, 1e-4f);
    EXPECT_NEAR(l.to[1] - l.from[1], c.height, 1e-4f);
  }
}

// A platform 6 × 6 m: a fall of more than a step and at most 5 m is a drop, one link per pair of polygons; a
// platform the mesh climbs onto has no open edge to drop from.
TEST(NavmeshLinks, DropsLeadOffPlatformsByTheirHeight) {
  for (const auto& [height, drops] : {std::pair{0.3f, false}, std::pair{1.0f, true}, std::pair{4.8f, true},
                                      std::pair{5.3f, false}}) {
    Built b({gamemaker::Box{{0, -1, 0}, {6, height, 6}}});
    const auto links = drop_pass(b.mesh, b.solid);
    EXPECT_EQ(!links.empty(), drops) << height;
    std::set<std::pair<uint32_t, uint32_t>> pairs;
    for (const Link& l : links) {
      EXPECT_TRUE(pairs.emplace(l.a, l.b).second) << "one drop per pair";
      EXPECT_FALSE(b.mesh.polys[l.a].ground);
      EXPECT_TRUE(b.mesh.polys[l.b].ground);
      EXPECT_GT(l.from[1] - l.to[1], 0.55f);
    }
    // Every refused sample says why.
    for (uint32_t p = 0; p < b.mesh.polys.size(); ++p) {
      for (const LinkCandidate& c : drop_links(b.mesh, b.solid, p)) {
        EXPECT_TRUE(c.accepted || !c.reason.empty());
      }
    }
  }
}

// Platforms 1 m and 1.6 m high with a gap of 0.5 m between them: the way up is a jump, the way down a drop.
// Between platforms of one height the air over the gap is clear and the crossing is "walked": no link.
TEST(NavmeshLinks, AGapUpToAHigherPlatformIsJumped) {
  for (float far_top : {1.6f, 1.0f}) {
    Built b({gamemaker::Box{{0, -1, 0}, {4, 1, 4}}, gamemaker::Box{{4.5f, -1, 0}, {8.5f, far_top, 4}}});
    const auto drops = drop_pass(b.mesh, b.solid);
    const auto links = jump_pass(b.mesh, b.solid, drops);
    const uint32_t near = b.poly_at(2, 2, 1), far = b.poly_at(6.5f, 2, far_top);
    auto linked = [&](std::span<const Link> list, uint32_t a, uint32_t c, LinkKind k) {
      return std::any_of(list.begin(), list.end(), [&](const Link& l) { return l.a == a && l.b == c && l.kind == k; });
    };
    EXPECT_EQ(linked(links, near, far, LinkKind::Jump), far_top > 1) << far_top;
    EXPECT_FALSE(linked(links, far, near, LinkKind::Jump)) << far_top;
    EXPECT_EQ(linked(drops, far, near, LinkKind::Drop), far_top > 1) << far_top;
    if (far_top > 1) continue;
    const Rects rects = poly_bounds(b.mesh, 0, static_cast<uint32_t>(b.mesh.polys.size()));
    for (const LinkCandidate& c : jump_link(b.mesh, b.solid, near, rects, 0)) {
      if (std::fabs(c.from[0] - 23.5f) < 0.01f) {
        EXPECT_EQ(c.reason, "walked, no jambs");
      }
    }
  }
}

// A wall with a door 1 m wide on a raised floor: doorway links, each pair of polygons in one direction only;
// with no floor (both sides the terrain's) the same door is "walked" and gets none.
TEST(NavmeshLinks, ANarrowDoorwayOnAFloorIsLinkedOnce) {
  const std::vector<gamemaker::Box> wall{{{4, 0, -4}, {4.2f, 2.5f, 1.5f}},
                                         {{4, 0, 2.5f}, {4.2f, 2.5f, 8}},
                                         {{4, 2.2f, 1.5f}, {4.2f, 2.5f, 2.5f}}};
  auto with_floor = wall;
  with_floor.push_back(gamemaker::Box{{0, -1, -6}, {8, 0.7f, 10}});
  for (bool floor : {true, false}) {
    Built b(floor ? with_floor : wall);
    const auto doors = of_kind(jump_pass(b.mesh, b.solid, {}), LinkKind::Doorway);
    if (!floor) {
      EXPECT_TRUE(doors.empty());
      continue;
    }
    ASSERT_FALSE(doors.empty());
    for (const Link& d : doors) {
      EXPECT_NEAR(d.from[2], 22, 0.5f);
      EXPECT_LT(std::min(d.from[0], d.to[0]), 24);
      EXPECT_GT(std::max(d.from[0], d.to[0]), 24.2f);
      for (const Link& e : doors) EXPECT_FALSE(e.a == d.b && e.b == d.a) << "one way per pair";
    }
  }
}

// A hand-made mesh of polygons with no neighbours, joined only by the links given.
NavMesh loose_polys(uint32_t n) {
  NavMesh m;
  m.side = 1;
  m.tile_first = {0, n};
  m.stats.resize(1);
  for (uint32_t p = 0; p < n; ++p) {
    const float x = static_cast<float>(p) * 3;
    const auto v = static_cast<uint32_t>(m.verts.size());
    m.verts.insert(m.verts.end(), {Point{x, 0, 0}, Point{x, 0, 1}, Point{x + 1, 0, 1}});
    m.polys.push_back(Poly{.first = static_cast<uint32_t>(m.idx.size()), .n = 3});
    m.idx.insert(m.idx.end(), {v, v + 1, v + 2});
    m.nei.insert(m.nei.end(), 3, NO_NEIGHBOUR);
  }
  return m;
}

TEST(NavmeshLinks, StrongComponentsFollowTheLinksWays) {
  const NavMesh m = loose_polys(3);
  auto link = [](uint32_t a, uint32_t b, LinkKind k) { return Link{.a = a, .b = b, .kind = k}; };
  // 0 → 1 → 2 with no way back: 2 completes first.
  const std::vector<Link> chain{link(0, 1, LinkKind::Drop), link(1, 2, LinkKind::Jump)};
  EXPECT_EQ(strong_components(m, chain), (std::vector<uint32_t>{2, 1, 0}));
  struct Case {
    LinkKind kind;
    bool one;
  };
  for (const Case& c : {Case{LinkKind::Drop, false}, Case{LinkKind::Jump, false}, Case{LinkKind::Escape, false},
                        Case{LinkKind::Ladder, true}, Case{LinkKind::Doorway, true}}) {
    const auto comp = strong_components(loose_polys(2), std::vector<Link>{link(0, 1, c.kind)});
    EXPECT_EQ(comp[0] == comp[1], c.one) << name(c.kind);
  }
  EXPECT_TRUE(strong_components(NavMesh{}, {}).empty());
}

// A pit 4 × 4 m walled in on every side, with a gap of 0.9 m in its east wall that the mesh closes: nothing
// leads into it, and its floor, a small component with no way out, gets escape links out through the gap.
TEST(NavmeshLinks, ASmallPlaceNothingLeavesGetsEscapesOut) {
  Built b({gamemaker::Box{{-0.3f, -1, -0.3f}, {4.3f, 2.8f, 0}}, gamemaker::Box{{-0.3f, -1, 4}, {4.3f, 2.8f, 4.3f}},
           gamemaker::Box{{-0.3f, -1, 0}, {0, 2.8f, 4}}, gamemaker::Box{{4, -1, 0}, {4.3f, 2.8f, 1.55f}},
           gamemaker::Box{{4, -1, 2.45f}, {4.3f, 2.8f, 4}}});
  const uint32_t step = b.poly_at(2, 2, 0);
  std::vector<Link> links = ladder_pass(b.mesh, b.solid);
  for (const Link& l : drop_pass(b.mesh, b.solid)) links.push_back(l);
  for (const Link& l : jump_pass(b.mesh, b.solid, links)) links.push_back(l);
  for (const Link& l : links) EXPECT_NE(l.b, step) << "nothing leads into the pit";
  const auto comp = strong_components(b.mesh, links);
  const auto escapes = escape_pass(b.mesh, b.solid, links);
  ASSERT_FALSE(escapes.empty());
  for (const Link& l : escapes) {
    EXPECT_EQ(l.kind, LinkKind::Escape);
    EXPECT_EQ(comp[l.a], comp[step]);
    EXPECT_NE(comp[l.b], comp[step]);
  }
}

// Hand-made meshes listed in the first 32 m tile over the flat world with no obstacles: polygons given by their corners (in
// ring order) and their edges' neighbours.
struct HandPoly {
  std::vector<Point> ring;
  std::vector<uint32_t> nei;
};
NavMesh hand_mesh(const std::vector<HandPoly>& polys) {
  NavMesh m;
  m.side = 2;  // all polygons are listed in tile 0; they may reach into the others
  m.stats.resize(4);
  for (const HandPoly& h : polys) {
    m.polys.push_back(Poly{.first = static_cast<uint32_t>(m.idx.size()), .n = static_cast<uint8_t>(h.ring.size())});
    for (size_t i = 0; i < h.ring.size(); ++i) {
      m.idx.push_back(static_cast<uint32_t>(m.verts.size()));
      m.verts.push_back(h.ring[i]);
      m.nei.push_back(h.nei[i]);
    }
  }
  const auto n = static_cast<uint32_t>(m.polys.size());
  m.tile_first = {0, n, n, n, n};
  return m;
}

struct NoObstacles {
  world::World world = flat_world();
  std::vector<sim::Obstacle> obstacles;
  obstacle::ObstacleSet grid = obstacle::build(obstacles, sim::OBSTACLE_GRID_MARGIN_M);
  sim::SolidWorld solid{world, obstacles, grid};
};

// An upper polygon at 20 m whose east edge (x = 10, from z = 10 + `length` down to 10) is open, the others joined
// to the floor polygon below, which lies at `floor` m from x = 10.5 to 14.
NavMesh ledge(float length, float floor) {
  const uint32_t open = NO_NEIGHBOUR;
  return hand_mesh({HandPoly{{{8, 20, 10}, {8, 20, 10 + length}, {10, 20, 10 + length}, {10, 20, 10}}, {1, 1, open, 1}},
                    HandPoly{{{10.5f, floor, 0}, {10.5f, floor, 30}, {14, floor, 30}, {14, floor, 0}}, {0, 0, 0, 0}}});
}

TEST(NavmeshLinks, DropSamplesAlongAnEdgeAndTheFallsLimits) {
  NoObstacles w;
  struct Case {
    float length;
    float floor;
    std::vector<float> samples_z;  // where the records start
    bool accepted;
  };
  for (const Case& c : {Case{0.29f, 15, {}, false}, Case{1.9f, 15, {10.95f}, true},
                        Case{2.0f, 15, {11.5f, 10.5f}, true}, Case{1, 19.5f, {10.5f}, false},
                        Case{1, 19.44f, {10.5f}, true}, Case{1, 14.99f, {10.5f}, false}}) {
    const NavMesh m = ledge(c.length, c.floor);
    const auto records = drop_links(m, w.solid, 0);
    ASSERT_EQ(records.size(), c.samples_z.size()) << c.length << " " << c.floor;
    for (size_t i = 0; i < records.size(); ++i) {
      EXPECT_NEAR(records[i].from[2], c.samples_z[i], 1e-4f);
      EXPECT_EQ(records[i].accepted, c.accepted) << c.length << " " << c.floor;
      EXPECT_EQ(records[i].reason, c.accepted ? "" : "no floor below within reach");
      EXPECT_EQ(records[i].target, c.accepted ? 1u : 0u);
    }
    // Two samples landing on one polygon give one link, from the first.
    const auto links = drop_pass(m, w.solid);
    EXPECT_EQ(links.size(), c.accepted ? 1u : 0u);
    for (const Link& l : links) EXPECT_NEAR(l.from[2], c.samples_z[0], 1e-4f);
  }
}

// A floor polygon of `area` m² (x 1 … 1 + area / 20, z 2 … 22) with nothing leading out, 0.5 m from a large one
// at the same height: both are not the terrain's, so the crossing is "walked, no jambs" (no jump-pass link); a
// component under 400 m² is probed again, and the crossing becomes its escape.
TEST(NavmeshLinks, OnlyComponentsUnder400SquareMetresAreProbedForEscapes) {
  NoObstacles w;
  const uint32_t open = NO_NEIGHBOUR;
  for (const auto& [area, escapes] : {std::pair{399.0f, true}, std::pair{400.0f, false}}) {
    const float east = 1 + area / 20;
    const NavMesh m = hand_mesh({HandPoly{{{1, 10.2f, 2}, {1, 10.2f, 22}, {east, 10.2f, 22}, {east, 10.2f, 2}}, {open, open, open, open}},
                                 HandPoly{{{east + 0.5f, 10.2f, 0}, {east + 0.5f, 10.2f, 32}, {60, 10.2f, 32}, {60, 10.2f, 0}}, {open, open, open, open}}});
    EXPECT_NEAR(poly_area(m, 0), area, 0.01f);
    EXPECT_TRUE(jump_pass(m, w.solid, {}).empty());
    const auto out = escape_pass(m, w.solid, {});
    EXPECT_EQ(!out.empty(), escapes) << area;
    for (const Link& l : out) {
      EXPECT_EQ(l.a, 0u);
      EXPECT_EQ(l.b, 1u);
      EXPECT_EQ(l.kind, LinkKind::Escape);
    }
    EXPECT_EQ(out.size(), escapes ? 1u : 0u) << "one link per ordered pair";
    // A link out of the small polygon counts as its way out: nothing is probed.
    const std::vector<Link> way_out{Link{.a = 0, .b = 1, .kind = LinkKind::Drop}};
    EXPECT_TRUE(escape_pass(m, w.solid, way_out).empty());
  }
}

// A polygon at `near` m whose east edge (x = 10, z 10.5 … 10) is open and, beyond a 1.2 m gap, a landing polygon at
// `far` m, with an optional wall of the given height standing in the gap. The straight-out probe of the edge's two
// samples decides each case.
struct JumpCase {
  float near, far, wall;
  int mode;
  bool accepted;
  LinkKind kind;
  std::string_view reason;
  bool ground = false;  // both polygons the terrain's
};

TEST(NavmeshLinks, JumpProbesAtTheirLimits) {
  const uint32_t open = NO_NEIGHBOUR;
  for (const JumpCase& c : {
           JumpCase{11, 12, 0, 0, true, LinkKind::Jump, ""},                          // 1 m up: jumped
           JumpCase{11, 12.01f, 0, 0, false, {}, "no floor beyond within reach"},     // over 1 m up
           JumpCase{14, 11, 0, 0, false, {}, "walked"},                               // 3 m down: a walk, no link
           JumpCase{14.01f, 11, 0, 0, false, {}, "no floor beyond within reach"},     // over 3 m down
           JumpCase{11, 11.3f, 0, 0, false, {}, "walked, no jambs"},                  // a step, no door frame
           JumpCase{11, 11.3f, 0, 1, true, LinkKind::Doorway, ""},                    // the same when escaping
           JumpCase{10, 10, 0.8f, 0, true, LinkKind::Jump, ""},                       // over a low wall
           JumpCase{10, 10, 2.6f, 0, false, {}, "no opening a jump reaches"},         // a wall too high
           JumpCase{11, 11.6f, 0, 0, false, {}, "a bank of terrain", true},           // terrain to terrain
           JumpCase{11, 11.5f, 0, 0, false, {}, "walked", true},                      // within a step: walked
           JumpCase{11, 11.5f, 0, 1, true, LinkKind::Doorway, "", true},              // and taken when escaping
       }) {
    std::vector<sim::Obstacle> obstacles;
    if (c.wall > 0) obstacles.push_back(boxes_at(0, 0, {gamemaker::Box{{10.5f, -1, 0}, {10.7f, c.wall, 30}}}));
    const world::World world = flat_world();
    const obstacle::ObstacleSet grid = obstacle::build(obstacles, sim::OBSTACLE_GRID_MARGIN_M);
    const sim::SolidWorld solid{world, obstacles, grid};
    NavMesh m = hand_mesh({HandPoly{{{8, c.near, 10}, {8, c.near, 10.5f}, {10, c.near, 10.5f}, {10, c.near, 10}}, {1, 1, open, 1}},
                           HandPoly{{{11.2f, c.far, 0}, {11.2f, c.far, 30}, {14, c.far, 30}, {14, c.far, 0}}, {0, 0, 0, 0}}});
    for (Poly& p : m.polys) p.ground = c.ground;
    const auto records = jump_link(m, solid, 0, poly_bounds(m, 0, 2), c.mode);
    ASSERT_EQ(records.size(), 2u) << "an edge of 0.5 m: samples at a quarter and three quarters";
    EXPECT_NEAR(records[0].from[2], 10.375f, 1e-4f);
    EXPECT_NEAR(records[1].from[2], 10.125f, 1e-4f);
    for (const LinkCandidate& r : records) {
      EXPECT_EQ(r.accepted, c.accepted) << c.near << " " << c.far << " " << c.wall;
      EXPECT_EQ(r.reason, c.reason) << c.near << " " << c.far << " " << c.wall;
      if (!c.accepted) continue;
      EXPECT_EQ(r.kind, c.kind);
      EXPECT_EQ(r.target, 1u);
    }
  }
}

}  // namespace
}  // namespace navmesh
