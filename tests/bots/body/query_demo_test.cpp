// Ways through the demo level: the level's graph is built once (its mesh loaded or built beside the game), and
// over its query world a path search leads from every spawn point to every control point, round the walking
// course's wall and, once the link passes give it its link, through the doorway and up the tower's ladder; no way
// leads into the course's walled-in place, and the flood agrees with the search on what is reachable. The
// lengths are walked from crossing midpoint to crossing midpoint, as the search counts them.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <array>
#include <cmath>
#include <string_view>
#include <thread>

#include "bots/body/mesh_graph.h"
#include "gamemaker/demo_game.h"
#include "gamemaker/level_course.h"
#include "gamemaker/level_transports.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/temp_folder.h"
#include "nav/cover/cover.h"
#include "nav/navgen/navgen.h"
#include "nav/navmesh/full_level.h"
#include "nav/navmesh/lookups.h"
#include "sim/level.h"
#include "sim/level_slots.h"
#include "sim/segment_queries.h"
#include "world/terrain.h"

namespace query {
namespace {

namespace fs = std::filesystem;

bool named(const std::optional<std::string>& kind, std::string_view want) {
  if (!kind || kind->size() != want.size()) return false;
  for (size_t i = 0; i < want.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>((*kind)[i])) != want[i]) return false;
  }
  return true;
}

class QueryDemo : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!navmesh_tests::FULL_DEMO_BUILDS) return;
    root_ = new gamemaker::TempFolder();
    const fs::path game = root_->path() / "Battlefield 1942";
    ASSERT_TRUE(gamemaker::make_demo_game(game));
    auto loaded = sim::load_level(game.string(), gamemaker::DEMO_CHILD_MOD, gamemaker::DEMO_LEVEL, "conquest",
                                  [](std::string_view) { return std::optional<std::string>(); });
    ASSERT_TRUE(loaded) << loaded.error().text();
    level_ = loaded->release();
    cell_ = new GraphCell();
  }
  static void TearDownTestSuite() {
    delete cell_;
    delete level_;
    delete root_;
    cell_ = nullptr, level_ = nullptr, root_ = nullptr;
  }
  void SetUp() override {
    if (!navmesh_tests::FULL_DEMO_BUILDS) GTEST_SKIP() << "the demo level's full mesh takes minutes under the sanitizers";
    ASSERT_TRUE(level_);
  }

  static const nav::MeshGraph& graph() {
    const auto* g = dynamic_cast<const nav::MeshGraph*>(world_query(*cell_, *level_));
    EXPECT_TRUE(g);
    return *g;
  }
  // The points of the level's static objects of one kind, in the world's order.
  static std::vector<Point> points(std::string_view kind) {
    std::vector<Point> out;
    for (const auto& o : level_->world.static_objects) {
      if (named(o.kind, kind)) {
        out.push_back({static_cast<float>(o.position.x), static_cast<float>(o.position.y),
                       static_cast<float>(o.position.z)});
      }
    }
    return out;
  }
  // A way point as the bots place one: the polygon there, else the nearest within 64 m.
  static PolyPoint place(const NavQuery& q, float x, float z) {
    const auto at = nav::nearest_accepted(q, x, z);
    EXPECT_TRUE(at) << x << "/" << z;
    const std::optional<uint32_t> poly = at ? std::optional(at->poly) : std::nullopt;
    return PolyPoint{.poly = poly.value_or(0), .pos = {x, navmesh::poly_height(*q.mesh, poly.value_or(0), x, z), z}};
  }
  static PathResult search(const NavQuery& q, const PolyPoint& from, const PolyPoint& to) {
    SearchState s;
    begin_search(s, q, from, to, {}, AVOID_RADIUS_M);
    return find_path(s, q, 0xFFFFFFFF);
  }
  // The length of a way walked from crossing midpoint to crossing midpoint (links from end to end) [m].
  static float walked(const PolyPoint& from, const PathResult& r, const PolyPoint& to) {
    float length = 0;
    Point at = from.pos;
    auto go = [&](const Point& p) {
      length += std::hypot(p[0] - at[0], p[2] - at[2]);
      at = p;
    };
    for (const Crossing& c : r.path) {
      if (c.kind == CrossingKind::OffMesh) {
        go(c.a), go(c.b);
      } else {
        go(Point{(c.a[0] + c.b[0]) / 2, (c.a[1] + c.b[1]) / 2, (c.a[2] + c.b[2]) / 2});
      }
    }
    go(to.pos);
    return length;
  }

  static inline gamemaker::TempFolder* root_ = nullptr;
  static inline sim::Level* level_ = nullptr;
  static inline GraphCell* cell_ = nullptr;
};

TEST_F(QueryDemo, TheLevelsGraphIsBuiltOnceForEveryReader) {
  std::vector<const body::PathGraph*> seen(4);
  {
    std::vector<std::jthread> readers;
    for (auto& s : seen) readers.emplace_back([&] { s = world_query(*cell_, *level_); });
  }
  ASSERT_TRUE(seen[0]);
  for (const auto* s : seen) EXPECT_EQ(s, seen[0]);
  const NavQuery& q = graph().query();
  EXPECT_EQ(q.mesh, navmesh::world_navmesh(*level_)) << "the level's own mesh, shared";
  ASSERT_TRUE(q.notes);
  EXPECT_TRUE(q.notes->notes.empty());
  EXPECT_EQ(q.island.size(), q.mesh->polys.size());
  EXPECT_TRUE(fs::exists(root_->path() / "cache" / "navmesh")) << "the mesh is kept beside the game";
}

// The island's control point alone is cut off: the basin's deep water parts its island (of more than 900 cells,
// so the team's connection test tells the two apart) from the mainland of the spawn points.
TEST_F(QueryDemo, EverySpawnPointHasAWayToEveryControlPointButTheIslands) {
  const NavQuery& q = graph().query();
  const auto spawns = points("spawnpoint");
  const auto controls = points("controlpoint");
  ASSERT_FALSE(spawns.empty());
  ASSERT_GE(controls.size(), 2u);
  int islands = 0;
  for (const Point& c : controls) {
    const PolyPoint to = place(q, c[0], c[2]);
    // The flood from the control point must reach every polygon the search reaches it from.
    const auto costs = flood(q, c[0], c[2], 0.5f);
    if (std::hypot(c[0] - gamemaker::DEMO_ISLAND_FLAG_X_M, c[2] - gamemaker::DEMO_ISLAND_FLAG_Z_M) < 1) {
      ++islands;
      const auto island = graph().island_at(c[0], c[2]);
      ASSERT_TRUE(island && *island != 0);
      EXPECT_GT(graph().island_size(*island), 900u);
      for (const Point& sp : spawns) {
        const PolyPoint from = place(q, sp[0], sp[2]);
        EXPECT_NE(search(q, from, to).outcome, SearchOutcome::Found) << sp[0] << "/" << sp[2];
        EXPECT_NE(q.island[from.poly], q.island[to.poly]);
        EXPECT_EQ(costs[from.poly], NO_WAY);
        EXPECT_GT(graph().island_size(*graph().island_at(sp[0], sp[2])), 900u);
      }
      continue;
    }
    for (const Point& sp : spawns) {
      const PolyPoint from = place(q, sp[0], sp[2]);
      const PathResult r = search(q, from, to);
      EXPECT_EQ(r.outcome, SearchOutcome::Found) << sp[0] << "/" << sp[2] << " -> " << c[0] << "/" << c[2];
      EXPECT_EQ(q.island[from.poly], q.island[to.poly]);
      EXPECT_NE(costs[from.poly], NO_WAY) << sp[0] << "/" << sp[2] << " -> " << c[0] << "/" << c[2];
      if (&sp == &spawns[0]) {
        fmt::print("spawn {:.0f}/{:.0f} -> control point {:.0f}/{:.0f}: {} crossings, {:.0f} m, {} expansions\n",
                   sp[0], sp[2], c[0], c[2], r.path.size(), walked(from, r, to), r.expansions);
      }
    }
  }
  EXPECT_EQ(islands, 1);
}

// The course's wall stands at x = 922 … 922.2 from z = 697 to 707 with a doorway 1 m wide at z = 701.5 … 702.5,
// too narrow for the mesh once the walker's radius is taken off. With the doorway avoided (its link, where the
// link passes made one, is closed with the polygons round it) the way from one side to the other near the wall's
// north end goes round that end: at least 2 × √(2² + 1.5²) = 5 m instead of 4.5 m. Where the wall stands on a
// raised floor, going round takes links off the floor and back onto it; never the doorway's.
constexpr float WEST_X = 920, EAST_X = 924.5f, DOOR_Z = 702, NORTH_Z = 706;

TEST_F(QueryDemo, TheWayPastTheCoursesWallGoesRoundIt) {
  ASSERT_EQ(gamemaker::DEMO_COURSE.x_m + gamemaker::COURSE_WALL_X_M, 922);
  const nav::MeshGraph& g = graph();
  const NavQuery& q = g.query();
  const PolyPoint west = place(q, WEST_X, NORTH_Z), east = place(q, EAST_X, NORTH_Z);
  EXPECT_FALSE(g.reach({WEST_X, NORTH_Z}, {EAST_X, NORTH_Z})) << "no straight walk through the wall";
  const std::array<float, 2> door[] = {{922.1f, DOOR_Z}};
  for (const auto& [from, to] : {std::pair{west, east}, std::pair{east, west}}) {
    SearchState s;
    begin_search(s, q, from, to, door, 1.2f);
    const PathResult r = find_path(s, q, 0xFFFFFFFF);
    ASSERT_EQ(r.outcome, SearchOutcome::Found);
    bool round_the_end = false;
    for (const Crossing& c : r.path) {
      if (c.kind == CrossingKind::OffMesh) {
        EXPECT_NE(static_cast<uint32_t>(q.mesh->links[c.link].kind), 3u) << "not through the doorway";
      }
      round_the_end = round_the_end || std::max(c.a[2], c.b[2]) > 707.4f;
    }
    EXPECT_TRUE(round_the_end) << "the way passes beyond the wall's end";
    EXPECT_GT(walked(from, r, to), 5.0f);
    // The flood agrees: the start's way to the goal is at least the wall's detour.
    EXPECT_GE(flood(q, to.pos[0], to.pos[2], 0)[from.poly], 500u);
  }
}

// The doorway's link (LinkKind 3) comes from the link passes; with it the way goes through the door.
TEST_F(QueryDemo, TheWayThroughTheDoorwayTakesItsLink) {
  const NavQuery& q = graph().query();
  std::optional<uint32_t> door;
  for (uint32_t i = 0; i < q.mesh->links.size(); ++i) {
    const navmesh::Link& l = q.mesh->links[i];
    if (static_cast<uint32_t>(l.kind) == 3 && std::fabs((l.from[0] + l.to[0]) / 2 - 922.1f) < 1.5f &&
        std::fabs((l.from[2] + l.to[2]) / 2 - DOOR_Z) < 1.0f) {
      door = i;
    }
  }
  if (!door) GTEST_SKIP() << "the mesh has no doorway link yet (the link passes make it)";
  const PolyPoint west = place(q, WEST_X, DOOR_Z), east = place(q, EAST_X, DOOR_Z);
  for (const auto& [from, to] : {std::pair{west, east}, std::pair{east, west}}) {
    const PathResult r = search(q, from, to);
    ASSERT_EQ(r.outcome, SearchOutcome::Found);
    bool through = false;
    for (const Crossing& c : r.path) through = through || (c.kind == CrossingKind::OffMesh && c.link == *door);
    EXPECT_TRUE(through) << "a doorway link is crossed both ways";
  }
}

// The tower's top is reached only by its ladder: without the ladder link it is an island of its own, and a search
// from the ground runs dry; with it the way climbs the ladder.
TEST_F(QueryDemo, TheTowerTopIsReachedByItsLadderOrNotAtAll) {
  const NavQuery& q = graph().query();
  const auto& c = gamemaker::DEMO_COURSE;
  // Over the tower's middle stands its roof alone: the tower is a closed box, so the floor its walls enclose on the
  // ground is buried and dropped, and a goal given there by its ground position lands on the roof.
  const float x = c.x_m + 2, z = c.z_m + 2;
  std::optional<uint32_t> roof_poly;
  for (uint32_t p : candidates(q, x, z)) {
    EXPECT_FALSE(q.mesh->polys[p].ground) << "polygon " << p << " on the ground inside the tower";
    if (!roof_poly || navmesh::poly_height(*q.mesh, p, x, z) > navmesh::poly_height(*q.mesh, *roof_poly, x, z)) {
      roof_poly = p;
    }
  }
  ASSERT_TRUE(roof_poly) << "the tower's top is walkable";
  EXPECT_EQ(locate(q, x, z), roof_poly);
  const PolyPoint roof{.poly = *roof_poly, .pos = {x, navmesh::poly_height(*q.mesh, *roof_poly, x, z), z}};
  const auto terrain_h = terrain::height_at(level_->world, x, z);
  ASSERT_TRUE(terrain_h);
  EXPECT_NEAR(roof.pos[1] - static_cast<float>(terrain_h->height_m), gamemaker::COURSE_TOWER_TOP_M, 0.4f);
  EXPECT_EQ(nav::locate_3d(q, roof.pos), roof.poly);
  const PolyPoint ground = place(q, WEST_X, DOOR_Z);
  bool ladder = false;
  for (const auto& l : q.mesh->links) ladder = ladder || l.kind == navmesh::LinkKind::Ladder;
  const PathResult up = search(q, ground, roof);
  if (!ladder) {
    EXPECT_NE(q.island[ground.poly], q.island[roof.poly]);
    EXPECT_EQ(up.outcome, SearchOutcome::NoPath);
    const PathResult down = search(q, roof, ground);
    EXPECT_EQ(down.outcome, SearchOutcome::NoPath);
    GTEST_SKIP() << "the mesh has no ladder link yet (the link passes make it)";
  }
  // The ladder's foot must lie on ground a walker reaches: a foot in the tower's walled-in inside leaves the
  // ladder out of reach from outside.
  for (const navmesh::Link& l : q.mesh->links) {
    if (l.kind != navmesh::LinkKind::Ladder || std::fabs(l.from[0] - (c.x_m + 4)) > 1.5f) continue;
    const PolyPoint foot{.poly = l.a, .pos = l.from};
    EXPECT_EQ(search(q, ground, foot).outcome, SearchOutcome::Found)
        << "the ladder's foot at " << l.from[0] << "/" << l.from[2] << " lies in polygon " << l.a
        << ", which no way from the ground reaches";
  }
  ASSERT_EQ(up.outcome, SearchOutcome::Found);
  bool climbed = false;
  for (const Crossing& step : up.path) {
    climbed = climbed ||
              (step.kind == CrossingKind::OffMesh && q.mesh->links[step.link].kind == navmesh::LinkKind::Ladder);
  }
  EXPECT_TRUE(climbed);
}

// The walled-in place at the course's east end (x 930 … 934, z 700 … 704): a floor that the mesh does not join to
// the ground round it (the gap in its east wall is narrower than the walker). Nothing leads in, so a search from the spawn point runs dry; until the link passes give it
// an escape link it is an island of its own, and nothing leads out either; with the escape link the way out
// takes it.
TEST_F(QueryDemo, NoPathLeadsIntoTheCoursesWalledInPlace) {
  const NavQuery& q = graph().query();
  const auto spawns = points("spawnpoint");
  ASSERT_FALSE(spawns.empty());
  const auto& c = gamemaker::DEMO_COURSE;
  const PolyPoint from = place(q, spawns[0][0], spawns[0][2]);
  const auto inside = locate(q, c.x_m + 32, c.z_m + 2);
  ASSERT_TRUE(inside);
  const PolyPoint walled{.poly = *inside, .pos = {c.x_m + 32, navmesh::poly_height(*q.mesh, *inside, c.x_m + 32,
                                                                                    c.z_m + 2), c.z_m + 2}};
  const PathResult in = search(q, from, walled);
  EXPECT_EQ(in.outcome, SearchOutcome::NoPath);
  EXPECT_GE(in.expansions, 1u);
  const PathResult out = search(q, walled, from);
  // The pit's gap, too narrow for the mesh, is its escape: one way out, which makes it part of the ground's island.
  EXPECT_EQ(q.island[from.poly], q.island[walled.poly]) << "the escape link out of the pit";
  if (q.island[from.poly] != q.island[walled.poly]) {
    EXPECT_EQ(out.outcome, SearchOutcome::NoPath) << "between two islands no way leads either way";
    return;
  }
  ASSERT_EQ(out.outcome, SearchOutcome::Found);
  bool escaped = false;
  for (const Crossing& x : out.path) {
    escaped = escaped || (x.kind == CrossingKind::OffMesh && q.mesh->links[x.link].kind == navmesh::LinkKind::Escape);
  }
  EXPECT_TRUE(escaped) << "the way out takes the escape link";
}

// The level's cover points: computed once, kept beside the game under "cache/cover" in a file named by the
// level and the mesh's hash, and found by the graph round the course's tower, on the ground's island.
TEST_F(QueryDemo, TheLevelsCoverPointsAreKeptBesideTheGameAndFoundByTheGraph) {
  const auto points = cover::world_cover(*level_);
  ASSERT_TRUE(points);
  EXPECT_EQ(cover::world_cover(*level_), points) << "made once";
  const NavQuery& q = graph().query();
  EXPECT_EQ(points->mesh_hash, navmesh::mesh_hash(*q.mesh));
  EXPECT_FALSE(points->points.empty());
  const fs::path file =
      root_->path() / "cache" / "cover" / cover::file_name(level_->world.level, navmesh::mesh_hash(*q.mesh));
  ASSERT_TRUE(fs::exists(file));
  gamemaker::TempFolder elsewhere;
  fs::copy_file(file, elsewhere.path() / file.filename());
  const auto obstacles = sim::static_obstacles(*level_);
  const auto grid = sim::obstacle_grid(*level_);
  const sim::SolidWorld solid{level_->world, *obstacles, *grid};
  const auto again = cover::load_or_build(solid, *q.mesh, 1, elsewhere.path(), level_->world.level);
  EXPECT_EQ(again.state, cover::LoadState::Loaded);
  EXPECT_EQ(again.points, *points);
  EXPECT_EQ(cover::build(solid, *q.mesh, 1), *points) << "one worker finds what four found";
  // Printed so that the Windows build's run can be compared with Linux's: the same points, the same file.
  uint64_t h = 0xcbf29ce484222325ull;
  for (uint8_t b : cover::encode(*points)) h = (h ^ b) * 0x100000001b3ull;
  fmt::print("demo level cover points: {}, file hash {:016x}\n", points->points.size(), h);

  const auto& c = gamemaker::DEMO_COURSE;
  const PolyPoint beside = place(q, c.x_m - 1, c.z_m + 2);
  const auto near = graph().cover_near(*points, beside.pos, 6, 8);
  ASSERT_FALSE(near.empty()) << "the tower's west wall gives cover";
  for (const cover::CoverPoint& p : near) {
    EXPECT_EQ(q.island[p.poly], q.island[beside.poly]);
    EXPECT_LE(std::hypot(p.pos[0] - beside.pos[0], p.pos[2] - beside.pos[2]), 6.0f);
  }
}

// Where the infantry grid and the mesh may answer differently, each by its own rules.
enum class Leeway : uint8_t {
  None,        // they agree
  NoGround,    // past the terrain's last height sample: closed to both
  MeshEroded,  // within the mesh's agent radius and one cell of that edge: closed to the mesh
  WadingLine,  // near ground too deep to wade: either may be open
  NearObject,  // near a static object: either may be open
};
constexpr std::array<std::string_view, 5> LEEWAY_NAMES{"none", "no ground", "mesh eroded", "wading line",
                                                       "near an object"};

struct LeewayRules {
  const world::World& world;
  navmesh::Params mesh;
  navgen::NavgenSettings grid;
  std::vector<std::array<double, 4>> footprints;  // per static obstacle: its faces' smallest x, z, largest x, z

  Leeway at(double x, double z) const {
    const double cell = world.world_size / static_cast<double>(world.res);
    // The terrain has heights from 0 to its last sample on either axis (4 m short of the far sides here). Past
    // that the grid has no ground to open and the mesh no terrain to walk on. Inside it, the mesh builder drops
    // the outermost heightfield cell (its neighbour beyond is missing, which the ledge filter takes for a drop)
    // and then erodes the walkable area by the agent's radius, while the grid opens every cell whose corner has
    // a height (growing only blocked cells inside the grid, so nothing closes the near edges' first cells).
    const double rim = cell * static_cast<double>(world.res - 1);
    const double edge = std::min({x, z, rim - x, rim - z});
    if (edge < 0) return Leeway::NoGround;
    if (edge < mesh.agent_radius + mesh.cell_size) return Leeway::MeshEroded;
    // The mesh closes every terrain triangle with a corner deeper than the wading depth and erodes round it; the
    // grid tests the height at the corner of the point's 1 m cell and grows what it closes by its radius. So the
    // two lines differ within a terrain cell plus the grid's cell and radius of where the ground goes too deep.
    const double deep = world.water_level - grid.depth;
    const double reach = cell + 1.0 + grid.radius;
    const auto i0 = static_cast<int64_t>(std::floor((x - reach) / cell));
    const auto j0 = static_cast<int64_t>(std::floor((z - reach) / cell));
    bool too_deep = false, wadeable = false;
    for (int64_t i = std::max<int64_t>(i0, 0); static_cast<double>(i) * cell <= x + reach; ++i) {
      for (int64_t j = std::max<int64_t>(j0, 0); static_cast<double>(j) * cell <= z + reach; ++j) {
        const auto h = terrain::height_at(world, static_cast<double>(i) * cell, static_cast<double>(j) * cell);
        if (h) (h->height_m < deep ? too_deep : wadeable) = true;
      }
    }
    if (too_deep && wadeable) return Leeway::WadingLine;
    // The grid closes the cells under an object's faces in its height band (a face sample lands in the cell of
    // its point moved half a metre) and grows them by its radius; the mesh keeps only its agent radius off the
    // walls and walks on the objects' tops.
    const double near = grid.radius + 1.5;
    for (const auto& f : footprints) {
      if (x >= f[0] - near && x <= f[2] + near && z >= f[1] - near && z <= f[3] + near) return Leeway::NearObject;
    }
    return Leeway::None;
  }
};

// The ground-plane box of the faces of every static obstacle, from the collision mesh the grid samples.
std::vector<std::array<double, 4>> footprints(const sim::Level& level) {
  std::vector<std::array<double, 4>> out;
  for (const sim::Obstacle& o : *sim::static_obstacles(level)) {
    if (o.meshes.empty()) continue;
    const sim::CollisionMesh& mesh = *o.meshes[o.meshes.size() == 1 ? 0 : 1];
    std::array<double, 4> box{HUGE_VAL, HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
    for (uint32_t v = 0; v < mesh.vertices.size(); ++v) {
      const sim::Vec3 w = navgen::obstacle_vertex(o, mesh, v);
      box = {std::min<double>(box[0], w.x), std::min<double>(box[1], w.z), std::max<double>(box[2], w.x),
             std::max<double>(box[3], w.z)};
    }
    out.push_back(box);
  }
  return out;
}

// The infantry grid made from the terrain and the mesh agree on what is walkable at 100 points spread over the
// whole level by a fixed sequence, and at points across each of its four edges: water too deep to wade and slopes
// too steep are closed to both, open ground is walkable in both. Where their rules make them differ (the
// `Leeway` rules above: the ground's edge, the wading line, the static objects) the test holds them to those
// rules instead, and prints every difference with the rule that explains it.
TEST_F(QueryDemo, TheInfantryGridAndTheMeshAgreeOnWhatIsWalkable) {
  const NavQuery& q = graph().query();
  const auto settings = navgen::settings(*level_, navgen::AgentKind::Infantry);
  const auto grid = navgen::terrain_pass(*level_, settings, 4);
  const uint64_t n = navgen::grid_side(*level_);
  ASSERT_EQ(grid.size(), n * n);
  const LeewayRules rules{level_->world, q.mesh->params, settings, footprints(*level_)};
  ASSERT_FALSE(rules.footprints.empty());

  const auto size = static_cast<float>(n);
  uint32_t seed = 12345;
  auto next = [&] {  // in [0, size)
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f * size;
  };
  std::vector<std::pair<float, float>> points;
  for (int k = 0; k < 100; ++k) {
    const float x = next();
    points.emplace_back(x, next());
  }
  // Across the four edges, from the level's side inwards: over the far sides' strip without ground, the bands
  // where the mesh is eroded, and onto the open ground.
  for (float in : {0.1f, 0.4f, 0.7f, 0.8f, 1.5f, 3.0f, 3.9f, 4.2f, 4.6f, 4.9f, 6.0f, 12.0f}) {
    points.emplace_back(in, next());
    points.emplace_back(size - in, next());
    points.emplace_back(next(), in);
    points.emplace_back(next(), size - in);
  }

  std::array<uint32_t, LEEWAY_NAMES.size()> met{};
  uint32_t open_points = 0, closed_points = 0, eroded_open = 0;
  for (const auto& [x, z] : points) {
    const bool grid_open = grid[static_cast<uint64_t>(z) * n + static_cast<uint64_t>(x)] == 0;
    const bool mesh_open = locate(q, x, z).has_value();
    const Leeway why = rules.at(x, z);
    ++met[static_cast<size_t>(why)];
    switch (why) {
      case Leeway::None:
        EXPECT_EQ(mesh_open, grid_open) << x << "/" << z << ": no rule lets them differ here";
        (grid_open ? open_points : closed_points) += 1;
        break;
      case Leeway::NoGround:
        EXPECT_FALSE(grid_open) << x << "/" << z;
        EXPECT_FALSE(mesh_open) << x << "/" << z;
        break;
      case Leeway::MeshEroded:
        EXPECT_FALSE(mesh_open) << x << "/" << z;
        eroded_open += grid_open ? 1 : 0;
        break;
      case Leeway::WadingLine:
      case Leeway::NearObject:
        break;
    }
    if (grid_open != mesh_open) {
      fmt::print("grid {} and mesh {} at {}/{}: {}\n", grid_open ? "open" : "closed", mesh_open ? "open" : "closed", x,
                 z, LEEWAY_NAMES[static_cast<size_t>(why)]);
    }
  }
  for (size_t k = 0; k < met.size(); ++k) fmt::print("{}: {} points\n", LEEWAY_NAMES[k], met[k]);
  EXPECT_GE(met[static_cast<size_t>(Leeway::None)], 100u) << "the rules leave most of the level to agree on";
  EXPECT_GT(open_points, 0u);
  EXPECT_GT(closed_points, 0u) << "some points fall on closed ground";
  EXPECT_GT(met[static_cast<size_t>(Leeway::NoGround)], 0u);
  EXPECT_GT(eroded_open, 0u) << "the grid is open where the mesh is eroded along the edges";
}

// The walking course gives every kind of link: the ladder up the tower, drops off its top and the platforms,
// the jump up to the far platform, the doorway, and the escape out of the pit through its narrow gap.
TEST_F(QueryDemo, TheCourseHasEveryKindOfLink) {
  const NavQuery& q = graph().query();
  const auto& c = gamemaker::DEMO_COURSE;
  std::array<uint32_t, navmesh::LINK_KINDS> on_course{};
  bool pit_escape = false;
  for (const navmesh::Link& l : q.mesh->links) {
    const float x = l.from[0] - c.x_m, z = l.from[2] - c.z_m;
    if (x < -2 || x > 38 || z < -7 || z > 11) continue;
    ++on_course[static_cast<uint32_t>(l.kind)];
    pit_escape = pit_escape || (l.kind == navmesh::LinkKind::Escape && x > 30 && x < 34 && z > 0 && z < 4);
  }
  for (uint32_t k = 0; k < navmesh::LINK_KINDS; ++k) {
    EXPECT_GT(on_course[k], 0u) << navmesh::name(static_cast<navmesh::LinkKind>(k));
  }
  EXPECT_EQ(on_course[0], 1u) << "one ladder";
  EXPECT_TRUE(pit_escape);
}

}  // namespace
}  // namespace query
