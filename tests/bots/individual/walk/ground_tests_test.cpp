// The ground and passage tests: steps walked and refused, samples off the terrain skipped, the floor test of a bot
// high on the demo's stilt house, drops into water, the knee line onto a rise, the destination filter's dead-end
// distance and eye lines, and the open-cell search that never asks about the bot's own cell.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "bots/body/ground_tests.h"
#include "bots/body/mesh_graph.h"
#include "gamemaker/level_course.h"
#include "gamemaker/level_meshes.h"
#include "support/demo_level_queries.h"
#include "walk_levels.h"

namespace {

using body::GroundPoint;
using walk_tests::demo_level;
using walk_tests::standing;
using walk_tests::view_at;

TEST(GroundWalk, StepsUpToOneAndAHalfMetresAreWalkedDownAndHigherOnesRefused) {
  struct Case {
    double step_m;
    bool down_walked;
  } cases[] = {{1.0, true}, {1.5, true}, {1.6, false}, {3.0, false}};
  for (const Case& c : cases) {
    auto level = walk_tests::step_level(c.step_m);
    ASSERT_FLOAT_EQ(*body::terrain_height(*level, 98, 50) - *body::terrain_height(*level, 96, 50),
                    static_cast<float>(c.step_m));
    const sim::Sim sim = sim::Sim::create(*level, 1.0 / 30);
    const sim::BotView top = view_at(sim, {100, static_cast<float>(11 + c.step_m), 50});
    EXPECT_EQ(body::ground_walk(top, top.position, {90, 50}), c.down_walked) << c.step_m;
    EXPECT_EQ(walker::can_cross(top, {100, 50}, {90, 50}), c.down_walked) << c.step_m;
    const sim::BotView foot = view_at(sim, {90, 11, 50});
    EXPECT_TRUE(body::ground_walk(foot, foot.position, {100, 50})) << "climbs are not limited: " << c.step_m;
  }
}

TEST(GroundWalk, SamplesOffTheTerrainAreSkipped) {
  // The heightmap covers 0 to 510 m; beyond it no sample counts, so no drop is seen there.
  auto level = walk_tests::step_level(3.0);
  const sim::Sim sim = sim::Sim::create(*level, 1.0 / 30);
  struct Case {
    sim::Vec3 from;
    GroundPoint to;
  } cases[] = {
      {{-20, 11, 50}, {40, 50}},    // starts off the terrain
      {{60, 11, 50}, {-30, 50}},    // ends off the terrain
      {{-50, 11, -50}, {-10, -5}},  // never on it
      {{515, 14, 50}, {530, 50}},
  };
  for (const Case& c : cases) {
    const sim::BotView v = view_at(sim, c.from);
    EXPECT_TRUE(body::ground_walk(v, c.from, c.to)) << c.from.x << " to " << c.to[0];
    EXPECT_TRUE(walker::can_cross(v, {c.from.x, c.from.z}, c.to)) << c.from.x << " to " << c.to[0];
  }
  // Off the terrain on both sides of the step, the drop between them still counts.
  const sim::BotView top = view_at(sim, {-10, 14, 50});
  EXPECT_FALSE(body::ground_walk(top, {120, 14, 50}, {-10, 50}));
}

TEST(GroundWalk, AStretchLongerThanTwiceTheWorldOrWithoutALengthIsRefused) {
  const sim::Sim sim = sim::Sim::create(demo_level(), 1.0 / 30);
  const sim::Vec3 o = standing(400, 400);
  const sim::BotView v = view_at(sim, o);
  const float world = static_cast<float>(demo_level().world.world_size);
  EXPECT_TRUE(body::ground_walk(v, o, {400 + 2 * world - 1, 400}));
  EXPECT_FALSE(body::ground_walk(v, o, {400 + 2 * world + 8, 400}));
  EXPECT_FALSE(walker::can_cross(v, {400, 400}, {400 + 2 * world + 8, 400}));
  EXPECT_FALSE(body::ground_walk(v, o, {3.0e38f, 400}));
  EXPECT_FALSE(walker::can_cross(v, {400, 400}, {-INFINITY, 400}));
  // A stretch to or from a point that is not a number has no length: refused, so that no walker steers toward it.
  EXPECT_FALSE(body::ground_walk(v, o, {NAN, 400}));
  EXPECT_FALSE(walker::can_cross(v, {NAN, NAN}, {400, 400}));
}

// The demo's stilt house (placement 4) has its roof 6 to 6.3 m above the ground over 12 m × 12 m round its centre.
TEST(ElevatedWalk, FeetTenMetresUpAreFloorTestedForTwelveMetresInSixProbes) {
  const sim::Sim sim = sim::Sim::create(demo_level(), 1.0 / 30);
  const sim::Vec3 house = sim::testing::demo_point(4, {0, 0, 0});
  const float ground = walk_tests::demo_ground(house.x - 5, house.z);
  struct Case {
    const char* what;
    sim::Vec3 from;  // the bot's position: its feet 1 m lower
    GroundPoint to;
    bool walks;
  } cases[] = {
      // Over open ground west of the house.
      {"9.9 m up: not floor-tested", {house.x - 40, walk_tests::demo_ground(house.x - 40, house.z) + 10.9f, house.z},
       {house.x - 60, house.z}, true},
      {"10 m up: no floor", {house.x - 40, walk_tests::demo_ground(house.x - 40, house.z) + 11, house.z},
       {house.x - 60, house.z}, false},
      {"0.4 m away: unprobed", {house.x - 40, walk_tests::demo_ground(house.x - 40, house.z) + 11, house.z},
       {house.x - 40.4f, house.z}, true},
      {"0.5 m away: probed once", {house.x - 40, walk_tests::demo_ground(house.x - 40, house.z) + 11, house.z},
       {house.x - 40.5f, house.z}, false},
      // Above the roof, feet 10 m above the ground at x - 5: the probes reach down to that ground.
      {"10 m of roof ahead in five probes", {house.x - 5, ground + 11, house.z}, {house.x + 5, house.z}, true},
      {"the sixth probe at 12 m is off the roof", {house.x - 5, ground + 11, house.z}, {house.x + 7, house.z},
       false},
      {"a far target is probed up to 12 m", {house.x - 5, ground + 11, house.z}, {house.x + 95, house.z}, false},
  };
  for (const Case& c : cases) {
    const sim::BotView v = view_at(sim, c.from);
    EXPECT_EQ(body::elevated_walk(v, c.from, c.to), c.walks) << c.what;
    EXPECT_EQ(body::ground_walk(v, c.from, c.to), c.walks) << c.what;
  }
}

TEST(ElevatedWalk, ABotHighOverWaterOrOffTheTerrainIsNotFloorTested) {
  // The basin's floor lies below the water level.
  const sim::Sim sim = sim::Sim::create(demo_level(), 1.0 / 30);
  const float water = static_cast<float>(demo_level().world.water_level);
  const float floor = walk_tests::demo_ground(1280, 560);
  ASSERT_LT(floor, water);
  const sim::Vec3 over_water{1280, floor + 15, 560};
  EXPECT_TRUE(body::elevated_walk(view_at(sim, over_water), over_water, {1300, 560}));
  const sim::Vec3 off{-30, 80, 500};
  EXPECT_TRUE(body::elevated_walk(view_at(sim, off), off, {-50, 500}));
}

TEST(CanCross, ADropIntoWaterIsAllowedAndOntoDryGroundRefused) {
  // A 3 m step down from 13 m to 10 m: with the water at 11 m the lower side is a river bed, with it at 9 m dry.
  for (const double water : {11.0, 9.0}) {
    auto level = walk_tests::step_level(3.0, water);
    const sim::Sim sim = sim::Sim::create(*level, 1.0 / 30);
    const sim::BotView v = view_at(sim, {104, 14, 50});
    EXPECT_EQ(walker::can_cross(v, {104, 50}, {90, 50}), water > 10) << water;
    EXPECT_FALSE(body::ground_walk(v, v.position, {90, 50})) << "the ground walk never goes down a ledge";
    EXPECT_TRUE(walker::can_cross(v, {90, 50}, {104, 50})) << "climbs are not limited";
  }
}

TEST(KneeLine, TowardARiseItEndsSeventyCentimetresAboveThatGround) {
  auto level = walk_tests::step_level(2.0);
  struct Case {
    sim::Vec3 from;
    GroundPoint to;
    float end_y;
  } cases[] = {
      {{90, 11, 50}, {104, 50}, 12.7f},   // onto the rise: raised to its ground + 0.7
      {{104, 13, 50}, {90, 50}, 12.7f},   // down from it: knee height, above the low ground's 10.7
      {{90, 11, 50}, {80, 50}, 10.7f},    // level ground: knee height and ground + 0.7 agree
      {{90, 11, 50}, {-40, 50}, 10.7f},   // off the terrain: knee height
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(walker::knee_end(*level, c.from, c.to).y, c.end_y) << c.to[0];
  }
  const sim::Sim sim = sim::Sim::create(*level, 1.0 / 30);
  // Down from the rise the knee line runs clear above the low ground; up onto it, the 2 m face stands in its way.
  EXPECT_TRUE(walker::knee_line(view_at(sim, {104, 13, 50}), {104, 13, 50}, {90, 50}));
  EXPECT_FALSE(walker::knee_line(view_at(sim, {90, 11, 50}), {90, 11, 50}, {104, 50}));
}

// Open ground south-west of the demo's walls, and the wall at (600, 600): 10 m along x, 3 m high.
TEST(UsableSpot, DeadEndsNearerThanSixMetresAndHiddenPointsAreRefused) {
  const sim::Sim sim = sim::Sim::create(demo_level(), 1.0 / 30);
  const sim::Vec3 o = standing(420, 420);
  const sim::BotView v = view_at(sim, o);
  const GroundPoint p{430, 420};
  struct Case {
    const char* what;
    std::vector<GroundPoint> dead_ends;
    GroundPoint p;
    bool usable;
  } cases[] = {
      {"no dead end", {}, p, true},
      {"a dead end 5.9 m away", {{p[0] + 5.9f, p[1]}}, p, false},
      {"a dead end 6.0 m away", {{p[0] + 6.0f, p[1]}}, p, true},
      {"the second of two dead ends 5.9 m away", {{p[0] + 20, p[1]}, {p[0], p[1] - 5.9f}}, p, false},
      {"a point off the terrain", {}, {-20, 420}, true},
  };
  for (const Case& c : cases) {
    const walker::SpotContext spot{.probe = walker::probe_context(v), .dead_ends = c.dead_ends, .team_walk = 1};
    EXPECT_EQ(walker::usable_spot(spot, c.p), c.usable) << c.what;
    const body::AreaFilter filter = walker::spot_filter(spot);
    EXPECT_EQ(filter.accepts(c.p), c.usable) << c.what << " (through the way search's filter)";
  }
  // Behind the wall both the eye line and the line to 1.4 m above the ground are blocked.
  const sim::Vec3 wall = sim::testing::demo_point(0, {0, 0, 0});
  const sim::Vec3 before = standing(wall.x, wall.z - 8);
  const sim::BotView w = view_at(sim, before, 0, 1);
  const walker::SpotContext spot{.probe = walker::probe_context(w), .dead_ends = {}, .team_walk = 0};
  EXPECT_FALSE(walker::usable_spot(spot, {wall.x, wall.z + 8}));
  EXPECT_TRUE(walker::usable_spot(spot, {wall.x + 12, wall.z - 8}));
}

// The demo's mesh graph with every island question written down.
class AskedGraph final : public body::PathGraph {
 public:
  explicit AskedGraph(const body::PathGraph& g) : g_(g) {}
  mutable std::vector<GroundPoint> asked;
  std::optional<uint32_t> island_at(float x, float z) const override {
    asked.push_back({x, z});
    return g_.island_at(x, z);
  }
  std::optional<uint32_t> nearest_island(float x, float z) const override { return g_.nearest_island(x, z); }
  std::vector<uint32_t> islands_near(float x, float z, float r) const override { return g_.islands_near(x, z, r); }
  void islands_near(float x, float z, float r, std::vector<uint32_t>& out) const override {
    g_.islands_near(x, z, r, out);
  }
  uint32_t island_size(uint32_t i) const override { return g_.island_size(i); }
  uint32_t island_count() const override { return g_.island_count(); }
  bool cell_flag(float x, float z) const override { return g_.cell_flag(x, z); }
  bool reach_toward(GroundPoint a, GroundPoint b, float s) const override { return g_.reach_toward(a, b, s); }
  bool reach(GroundPoint a, GroundPoint b) const override { return g_.reach(a, b); }
  body::DistanceField flood_from(float x, float z, float r) const override { return g_.flood_from(x, z, r); }
  void flood_from(float x, float z, float r, body::FieldScratch& s, body::DistanceField& out) const override {
    g_.flood_from(x, z, r, s, out);
  }
  std::optional<float> field_value(std::span<const uint16_t> f, float x, float z) const override {
    return g_.field_value(f, x, z);
  }
  std::optional<GroundPoint> descend_field(std::span<const uint16_t> f, float x, float z, float s) const override {
    return g_.descend_field(f, x, z, s);
  }
  body::WayResult find_path(body::WayWorkspace& w, const body::WayRequest& r, GroundPoint s,
                            std::vector<GroundPoint>& way) const override {
    return g_.find_path(w, r, s, way);
  }
  std::optional<uint32_t> island_at_point(body::WorldPoint p) const override { return g_.island_at_point(p); }
  bool reach_from_point(body::WorldPoint a, GroundPoint b) const override { return g_.reach_from_point(a, b); }
  bool reach_toward_from_point(body::WorldPoint a, GroundPoint b, float s) const override {
    return g_.reach_toward_from_point(a, b, s);
  }
  void note_segment(body::WorldPoint a, body::WorldPoint b) const override { g_.note_segment(a, b); }
  std::vector<body::WorldPoint> nearby_on_island(body::WorldPoint p, float r, uint64_t n) const override {
    return g_.nearby_on_island(p, r, n);
  }
  std::vector<cover::CoverPoint> cover_near(const cover::CoverPoints& c, body::WorldPoint p, float r,
                                            uint64_t n) const override {
    return g_.cover_near(c, p, r, n);
  }
  void nearby_on_island(body::WorldPoint p, float r, uint64_t n, std::vector<body::WorldPoint>& out) const override {
    g_.nearby_on_island(p, r, n, out);
  }
  void cover_near(const cover::CoverPoints& c, body::WorldPoint p, float r, uint64_t n,
                  std::vector<cover::CoverPoint>& out) const override {
    g_.cover_near(c, p, r, n, out);
  }
  bool link_between(body::WorldPoint a, body::WorldPoint b) const override { return g_.link_between(a, b); }
  body::WayResult find_path_from_point(body::WayWorkspace& w, const body::WayRequest& r, body::WorldPoint s,
                                       std::vector<body::WorldPoint>& way) const override {
    return g_.find_path_from_point(w, r, s, way);
  }

 private:
  const body::PathGraph& g_;
};

TEST(OpenCellNear, TheCellsRoundTheBotAreAskedButNeverItsOwn) {
  const query::GraphCell cell;
  const body::PathGraph* graph = query::world_query(cell, demo_level());
  ASSERT_NE(graph, nullptr);
  const sim::Sim sim = sim::Sim::create(demo_level(), 1.0 / 30);
  struct Case {
    const char* what;
    sim::Vec3 at;
    bool open;
    size_t asked;
  } cases[] = {
      // On the plain every cell is on the level's large island: the first cell asked passes.
      {"open ground", standing(420, 420), true, 1},
      // In the middle of the course's walled pit the walls hide every cell but the one 4 m east, seen through the
      // gap in the east wall: the 27th cell in order, the 26th asked, the bot's own being skipped.
      {"the walled pit", standing(gamemaker::DEMO_COURSE.x_m + 32, gamemaker::DEMO_COURSE.z_m + 2), true, 26},
      // Off the mesh's square no cell is on an island.
      {"off the level", {-40, 30, -40}, false, 48},
  };
  for (const Case& c : cases) {
    AskedGraph asked(*graph);
    const sim::BotView v = view_at(sim, c.at);
    EXPECT_EQ(walker::open_cell_near(walker::probe_context(v), asked), c.open) << c.what;
    EXPECT_EQ(asked.asked.size(), c.asked) << c.what;
    for (const GroundPoint& p : asked.asked) {
      EXPECT_GE(std::hypot(p[0] - c.at.x, p[1] - c.at.z), 2.0f) << c.what;
    }
  }
}

}  // namespace
