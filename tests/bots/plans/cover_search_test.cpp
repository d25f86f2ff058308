// The position search over a world that counts its rays and a table graph: the shared ray budget, the ring and
// its drops, the cover sector test before any ray, the order of the sorted candidates, the straight way first,
// the directness filter without a goal, the sources a call may use, and positions that are not numbers.
#include "bots/plans/cover_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "search_oracle.h"

namespace tactics {
namespace {

using search_oracle::Box;
using search_oracle::Oracle;
using search_oracle::TableGraph;

constexpr Vec3 BOT{0, 11, 0};      // on flat ground at 10
constexpr Vec3 THREAT{0, 11, 40};  // straight ahead on +z
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

const Seeker SEEKER{.player = 7, .time = 12.25, .position = BOT};

std::optional<TpsChoice> search(const Oracle& world, std::span<const TpsQuery> queries, const TpsRequest& request,
                                const TableGraph* graph = nullptr, Seeker seeker = SEEKER) {
  static const cover::CoverPoints none;
  SearchScratch scratch;
  return cover_positions(world, seeker, graph, &none, queries, request, scratch);
}

float ground(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

cover::CoverPoint cover_at(float x, float z, uint8_t low, uint8_t high) {
  return cover::CoverPoint{.pos = {x, 10, z}, .poly = 3, .low = low, .high = high};
}

TEST(CoverSearch, QueriesShareTheBudgetOfTwentyFourRays) {
  // Every line blocked: hidden when crouched, never seeing when standing, so every candidate spends its whole list.
  struct Case {
    std::vector<TpsQuery> queries;
    uint32_t rays;
  } cases[] = {
      {{FIRING}, 20},                   // ten ring points at two rays each
      {{FIRING, FIRING}, 24},           // the first may use 12 (six candidates), the second the rest
      {{CORNER}, 24},                   // three rays a candidate: eight fit, 24 exactly
      {{CORNER, CORNER}, 24},           // 12 and then 12: four candidates each
      {{FIRING, FIRING, FIRING}, 24},   // 8, 16, 24
      {{COVER_MATE}, 0},                // no mates: every candidate fails the filter, no ray at all
  };
  for (const Case& c : cases) {
    Oracle world;
    world.sight_always = true;
    EXPECT_FALSE(search(world, c.queries, {.threat = THREAT}));
    EXPECT_EQ(world.rays(), c.rays) << c.queries.size() << " queries, the first " << c.queries[0].label;
  }
}

TEST(CoverSearch, TheFirstOfTwoQueriesStartsNoCandidateOnceMoreThanTenRaysAreUsed) {
  // Graph points give the first query more candidates than its twelve rays can test.
  TableGraph graph;
  for (int i = 0; i < 12; ++i) graph.nodes.push_back({-6.0f + i, 10, -3});
  Oracle world;
  world.sight_always = true;
  const std::vector<TpsQuery> queries{FIRING, with_radius(FIRING, 0)};  // the second has only ring points at 0 m
  EXPECT_FALSE(search(world, queries, {.threat = THREAT}, &graph));
  // The first query's six nearest graph points at two rays each; then the second query's ring points, all at
  // the bot, take the remaining twelve.
  EXPECT_EQ(world.rays(), 24u);
  ASSERT_EQ(world.sights.size(), 24u);
  for (size_t i = 0; i < 12; i += 2) EXPECT_EQ(world.sights[i].to.z, -3.0f) << i;
  EXPECT_LT(ground(world.sights[12].to, BOT), 1e-4f);
}

TEST(CoverSearch, ARadiusOfFourPutsTheWholeRingAtFourMetres) {
  Oracle world;
  world.sight_always = false;
  EXPECT_FALSE(search(world, std::vector{with_radius(FIRING, 4)}, {.threat = THREAT}));
  ASSERT_EQ(world.walks.size(), 10u);
  for (const Vec3& p : world.walks) EXPECT_NEAR(ground(p, BOT), 4.0f, 1e-4f);
  EXPECT_EQ(world.rays(), 10u) << "every ring point a candidate, each failing its first ray";
}

TEST(CoverSearch, RingPointsInWaterOffTheTerrainOrNotWalkableAreNoCandidates) {
  // The ring round the threat's line: points 1, 3, 5, 7 lie at x > 1; points 5 to 9 at z > 1; point 0 at (0, -6).
  struct Case {
    const char* what;
    float terrain_end_x, water_from_z, ground;
    std::vector<Box> no_walk;
    size_t walks, candidates;
  } cases[] = {
      {"all", 1e9f, 1e9f, 10, {}, 10, 10},
      {"off the terrain beyond x = 1", 1, 1e9f, 10, {}, 6, 6},
      {"under water beyond z = 1", 1e9f, 1, 10, {}, 5, 5},
      {"point 0 cannot be walked to", 1e9f, 1e9f, 10, {Box{{-1, 0, -7}, {1, 0, -5}}}, 10, 9},
      {"terrain exactly 0.3 m above the water", 1e9f, 1e9f, 0.3f, {}, 10, 10},
      {"terrain 0.29 m above the water", 1e9f, 1e9f, 0.29f, {}, 0, 0},
  };
  for (const Case& c : cases) {
    Oracle world;
    world.sight_always = false;  // the first ray fails: one ray a candidate
    world.terrain_end_x = c.terrain_end_x;
    world.water_from_z = c.water_from_z;
    world.ground = c.ground;
    world.no_walk = c.no_walk;
    const Vec3 bot{0, c.ground + 1, 0};
    EXPECT_FALSE(search(world, std::vector{FIRING}, {.threat = {0, c.ground + 1, 40}}, nullptr,
                        Seeker{.player = 7, .position = bot}));
    EXPECT_EQ(world.walks.size(), c.walks) << c.what << ": only dry points on the terrain are walked to";
    EXPECT_EQ(world.rays(), c.candidates) << c.what;
    for (const auto& ray : world.sights) EXPECT_FLOAT_EQ(ray.to.y, c.ground + 1 - 0.2f) << c.what;
  }
}

TEST(CoverSearch, CoverOutsideTheThreatsSectorOrTooHighIsDroppedBeforeAnyRay) {
  // From (0, -5) the threat lies at +z: sector 2. From (-3, 40) it lies at -x exactly (z - z = -0): sector 4,
  // as -4 is taken modulo 8.
  struct Case {
    const char* what;
    cover::CoverPoint cover;
    TpsQuery query;
    Vec3 threat;
    bool tested;
  } cases[] = {
      {"low cover toward the threat", cover_at(0, -5, 0b100, 0), FIRING, THREAT, true},
      {"no low cover toward the threat: Sector", cover_at(0, -5, 0b010, 0), FIRING, THREAT, false},
      {"high cover too, with SeesStanding: Wall", cover_at(0, -5, 0b100, 0b100), FIRING, THREAT, false},
      {"high cover too, without SeesStanding", cover_at(0, -5, 0b100, 0b100), CORNER, THREAT, true},
      {"sector -4 is sector 4", cover_at(3, 0.0f, 0b10000, 0), FIRING, {-30, 11, -0.0f}, true},
      {"sector 4 only at 4", cover_at(3, 0.0f, 0b1000, 0), FIRING, {-30, 11, -0.0f}, false},
      {"a sector that is not a number: Sector", cover_at(NaN, -5, 0xff, 0), FIRING, THREAT, false},
  };
  for (const Case& c : cases) {
    TableGraph graph;
    graph.covers = {c.cover};
    Oracle world;
    world.sight_always = false;
    EXPECT_FALSE(search(world, std::vector{c.query}, {.threat = c.threat, .use_cover = true}, &graph)) << c.what;
    const bool tested = std::any_of(world.sights.begin(), world.sights.end(), [&](const auto& ray) {
      return (ray.to.x == c.cover.pos[0] || std::isnan(ray.to.x)) && ray.to.z == c.cover.pos[2];
    });
    EXPECT_EQ(tested, c.tested) << c.what;
    if (c.tested) {
      EXPECT_EQ(world.sights[0].to.x, c.cover.pos[0]) << c.what << ": a cover spot ranks first";
    }
  }
}

TEST(CoverSearch, CandidatesAreTestedByScoreThenXThenZ) {
  // Five graph points 5 m from the bot score alike; the ring's nearest lie 6 m off and come after them.
  TableGraph graph;
  graph.nodes = {{4, 10, -3}, {-3, 10, 4}, {3, 10, -4}, {-3, 10, -4}, {0, 10, -2}};
  Oracle world;
  world.sight_always = false;
  EXPECT_FALSE(search(world, std::vector{FIRING}, {.threat = THREAT}, &graph));
  const std::vector<std::pair<float, float>> expected = {{0, -2}, {-3, -4}, {-3, 4}, {3, -4}, {4, -3}};
  ASSERT_GE(world.sights.size(), expected.size() + 1);
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(world.sights[i].to.x, expected[i].first) << i;
    EXPECT_EQ(world.sights[i].to.z, expected[i].second) << i;
  }
  EXPECT_NEAR(ground(world.sights[expected.size()].to, BOT), 6.0f, 1e-4f) << "then the ring's 6 m points";
}

TEST(CoverSearch, CandidatesEqualInScoreXAndZKeepTheirGatheringOrder) {
  // Two cover points at one spot, told apart by their polygons: the first handed out is tested first.
  Oracle world;
  world.walls = {Box{{-50, 0, 20}, {50, 11.4f, 21}}};
  for (const uint32_t first : {3u, 4u}) {
    TableGraph graph;
    cover::CoverPoint a = cover_at(2, -3, 0b100, 0), b = a;
    a.poly = first;
    b.poly = 7 - first;
    graph.covers = {a, b};
    const auto choice = search(world, std::vector{FIRING}, {.threat = THREAT, .use_cover = true}, &graph);
    ASSERT_TRUE(choice && choice->cover);
    EXPECT_EQ(choice->cover->poly, first);
  }
}

TEST(CoverSearch, TheStraightWayIsTestedFirstAndCountsOneRay) {
  Oracle blocked;
  blocked.segment_always = true;
  blocked.sight_always = true;
  EXPECT_FALSE(search(blocked, std::vector{FIRING}, {.threat = THREAT, .straight_way = true}));
  EXPECT_EQ(blocked.segments.size(), 10u);
  EXPECT_TRUE(blocked.sights.empty()) << "no sight line after a failed straight way";
  ASSERT_FALSE(blocked.segments.empty());
  EXPECT_FLOAT_EQ(blocked.segments[0].from.y, BOT.y - 0.5f);
  EXPECT_FLOAT_EQ(blocked.segments[0].to.y, 11 - 0.5f);

  // Free: one segment and two sight lines a candidate, eight candidates in the budget.
  Oracle free;
  free.segment_always = false;
  free.sight_always = true;
  EXPECT_FALSE(search(free, std::vector{FIRING}, {.threat = THREAT, .straight_way = true}));
  EXPECT_EQ(free.segments.size(), 8u);
  EXPECT_EQ(free.sights.size(), 16u);
}

TEST(CoverSearch, MinDirectnessPassesWithoutAGoal) {
  const TpsQuery advance = FIRING_ADVANCE;
  Oracle without;
  without.sight_always = false;
  EXPECT_FALSE(search(without, std::vector{advance}, {.threat = THREAT}));
  EXPECT_EQ(without.rays(), 10u) << "no goal: every ring point passes";

  Oracle with;
  with.sight_always = false;
  EXPECT_FALSE(search(with, std::vector{advance}, {.has_goal = true, .goal = {100, 10, 0}, .threat = THREAT}));
  // Toward +x at least 0.3: the ring points at -18 and +18 degrees and those at +-54 (cos 54 = 0.59).
  EXPECT_EQ(with.rays(), 4u);
  for (const auto& ray : with.sights) EXPECT_GT(ray.to.x, 0.3f * ground(ray.to, BOT));
}

TEST(CoverSearch, WithoutAGraphOnlyRingPointsAreCandidates) {
  TableGraph graph;
  graph.covers = {cover_at(0, -5, 0xff, 0)};
  graph.nodes = {{0, 10, -3}};
  Oracle with;
  with.sight_always = false;
  EXPECT_FALSE(search(with, std::vector{FIRING}, {.threat = THREAT, .use_cover = true}, &graph));
  EXPECT_EQ(with.rays(), 12u);
  Oracle without;
  without.sight_always = false;
  EXPECT_FALSE(search(without, std::vector{FIRING}, {.threat = THREAT, .use_cover = true}));
  EXPECT_EQ(without.rays(), 10u);
  Oracle no_cover;
  no_cover.sight_always = false;
  EXPECT_FALSE(search(no_cover, std::vector{FIRING}, {.threat = THREAT, .use_cover = false}, &graph));
  EXPECT_EQ(no_cover.rays(), 11u) << "cover points only when the request asks for them";
}

TEST(CoverSearch, TheFirstSpotHiddenCrouchedAndSeeingStandingIsChosenAndTheSameTwice) {
  // A low wall across the threat's line, 1.4 m above the ground: it hides a crouching eye and not a standing one.
  Oracle world;
  world.walls = {Box{{-50, 0, 20}, {50, 11.4f, 21}}};
  TableGraph graph;
  graph.covers = {cover_at(2, -3, 0b100, 0)};
  const TpsRequest request{.threat = THREAT, .use_cover = true};
  const auto first = search(world, std::vector{FIRING}, request, &graph);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->source, Source::Cover);
  EXPECT_EQ(first->query, 0u);
  EXPECT_EQ(first->rays, 2u);
  EXPECT_EQ(first->spot, (Vec3{2, 11, -3}));
  EXPECT_EQ(first->cover, graph.covers[0]);
  EXPECT_EQ(search(world, std::vector{FIRING}, request, &graph), first);

  // Without cover, after a query that no spot passes: a ring point 6 m off, the nearest.
  const auto ring = search(world, std::vector{COVER_MATE, FIRING}, {.threat = THREAT});
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->source, Source::Ring);
  EXPECT_EQ(ring->query, 1u);
  EXPECT_NEAR(ground(ring->spot, BOT), 6.0f, 1e-4f);
  EXPECT_EQ(ring->rays, 2u);
}

TEST(CoverSearch, PositionsThatAreNotNumbersGiveNoChoice) {
  TableGraph graph;
  graph.nodes = {{0, 10, -3}};
  struct Case {
    const char* what;
    Vec3 bot, threat;
    std::vector<Vec3> mates;
    TpsQuery query;
  } cases[] = {
      {"bot", {NaN, 11, 0}, THREAT, {}, FIRING},
      {"bot height", {0, NaN, 0}, THREAT, {}, FIRING},
      {"threat", BOT, {0, NaN, 40}, {}, FIRING},
      {"infinite threat", BOT, {0, 11, std::numeric_limits<float>::infinity()}, {}, FIRING},
      {"mates", BOT, THREAT, {{NaN, 11, -2}, {0, NaN, NaN}}, COVER_MATE},
  };
  for (const Case& c : cases) {
    Oracle world;
    world.sight_always = true;
    EXPECT_FALSE(search(world, std::vector{c.query}, {.mates = c.mates, .threat = c.threat}, &graph,
                        Seeker{.position = c.bot}))
        << c.what;
    EXPECT_EQ(world.rays(), 0u) << c.what;
  }
  Oracle world;
  EXPECT_FALSE(search(world, {}, {.threat = THREAT})) << "no queries";
  EXPECT_EQ(world.rays(), 0u);
}

TEST(CoverSearch, AViewWithoutItsSoldierGivesNoChoice) {
  SearchScratch scratch;
  EXPECT_FALSE(cover_positions(sim::BotView{}, nullptr, std::vector{FIRING}, {.threat = THREAT}, scratch));
}

}  // namespace
}  // namespace tactics
