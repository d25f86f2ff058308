// The way search over the navigation mesh on meshes of 2 m squares: the goal moved onto the start's island, the
// detour start, the remembered failed detour, the search sliced over ticks and resumed, stale jobs, the retry
// without avoid points and the node budget of 16 askers; then the string pulling of corridors and the candidate
// helpers of a replacement start.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "bots/body/find_way.h"
#include "nav/query/square_mesh.h"

namespace nav {
namespace {

using body::GroundPoint;
using body::WayRequest;
using body::WayResult;
using body::WorldPoint;
using query_tests::square_mesh;

// Nine columns, four rows: the large island is columns 0 to 5, the small one (7, 0) and (8, 0).
query_tests::SquareMesh big_and_small() {
  // Column 6 is missing whole and columns 7 and 8 keep only row 0, so 26 of the 36 squares remain:
  // 24 on the large island (x from 0 to 12 m) and 2 on the small one (x from 14 to 18 m). The
  // expected points and call counts below rest on these numbers.
  std::set<query_tests::Cell> holes;
  for (uint32_t r = 0; r < 4; ++r) holes.insert({6, r});
  for (uint32_t r = 1; r < 4; ++r) holes.insert({7, r}), holes.insert({8, r});
  return square_mesh(9, 4, false, holes);
}

// A winding mesh: walls of missing squares every 8 rows across 128 columns, with gaps at alternate ends, so a way
// from one corner to the other expands far more than one tick's nodes.
const NavQuery& winding() {
  // Built on the first call and then shared by the tests that use it, because the mesh is large
  // and its callers only read it. State of a search lives in each test's own workspace.
  static const NavQuery q = [] {
    std::set<query_tests::Cell> holes;
    // Fifteen walls, at rows 8, 16 and so on up to 120. Wall 0 removes columns 0 to 123 and leaves
    // a gap at 124 to 127, wall 1 leaves the gap at columns 0 to 3, so a way has to cross nearly
    // the full width between two walls.
    for (uint32_t wall = 8, n = 0; wall < 128; wall += 8, ++n) {
      for (uint32_t c = 0; c < 128; ++c) {
        if (n % 2 == 0 ? c < 124 : c >= 4) holes.insert({c, wall});
      }
    }
    // 128 squares of 2 m give a side of 256 m. Goals at z = 255 therefore lie in the last row,
    // 127, and 256 is the first value outside.
    return query::build(square_mesh(128, 128, {.square_m = 2, .per_tile = 8}, holes).mesh);
  }();
  return q;
}

// Rejects every point and counts its calls.
int g_filter_calls = 0;
// Accepting nothing makes the look for a detour start fail after it has tried its candidates. The
// counter is global and not reset here, so a test sets it to 0 before the calls it wants to count.
bool reject_counting(const body::AreaFilter&, GroundPoint) {
  ++g_filter_calls;
  return false;
}

// In an expected way this marks a height that must itself come out as NaN. NaN is unequal even to
// itself, so such values are checked with std::isnan.
const float NaN = std::numeric_limits<float>::quiet_NaN();

// The defaults describe a way that is found without a detour. A row expecting NoWay leaves the way
// empty, and the size check then demands an empty output too.
struct PlaceCase {
  const char* name;
  GroundPoint start;
  std::optional<float> start_y;
  GroundPoint goal;
  bool allow_detour = false;
  WayResult result = WayResult::Way;
  std::vector<WorldPoint> way;
};

// The large island ends at x = 12, so the goal (16, 1) moves 4 m to (12, 0, 1). The asked goal
// follows with a NaN height, as it was given without one. In the same manner the start (1, 12)
// lies 4 m past the mesh's edge at z = 8 and enters at (1, 0, 8).
TEST(FindWay, GoalsAndStartsOnOtherIslands) {
  const NavQuery q = query::build(big_and_small().mesh);
  const PlaceCase cases[] = {
      {.name = "a goal on the small island moves onto the start's within 30 m, the asked goal behind",
       .start = {1, 1}, .goal = {16, 1}, .way = {{12, 0, 1}, {16, NaN, 1}}},
      {.name = "from the small island without a detour", .start = {15, 1}, .goal = {1, 1},
       .result = WayResult::NoWay},
      {.name = "with one the start on the goal's island comes first", .start = {15, 1}, .goal = {1, 1},
       .allow_detour = true, .way = {{12, 0, 1}, {1, 0, 1}}},
      {.name = "with one from a start with its height", .start = {15, 1}, .start_y = 0.3f, .goal = {1, 1},
       .allow_detour = true, .way = {{12, 0, 1}, {1, 0, 1}}},
      {.name = "a start off the mesh is placed on the nearest polygon", .start = {1, 12}, .goal = {1, 1},
       .way = {{1, 0, 8}, {1, 0, 1}}},
      {.name = "a NaN start", .start = {NaN, 1}, .goal = {1, 1}, .result = WayResult::NoWay},
      {.name = "a NaN goal", .start = {1, 1}, .goal = {1, NaN}, .result = WayResult::NoWay},
      {.name = "a goal far off the square", .start = {1, 1}, .goal = {400, 1}, .result = WayResult::NoWay},
  };
  for (const PlaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh workspace for each row keeps a queued job or a remembered failure of one row out of
    // the next, although the rows share a tick and a key.
    body::NavWayPart ws;
    std::vector<WorldPoint> way;
    const WayRequest r{.tick = 1, .key = 7, .goal = c.goal, .allow_detour = c.allow_detour};
    EXPECT_EQ(find_way(ws, q, r, c.start, c.start_y, way), c.result);
    // This has to stop the test on a mismatch, because the loop below indexes the expected way
    // with the positions of the returned one.
    ASSERT_EQ(way.size(), c.way.size());
    for (size_t i = 0; i < way.size(); ++i) {
      for (int k = 0; k < 3; ++k) {
        if (std::isnan(c.way[i][k])) {
          EXPECT_TRUE(std::isnan(way[i][k]));
        } else {
          EXPECT_NEAR(way[i][k], c.way[i][k], 1e-4f) << i << "/" << k;
        }
      }
    }
    EXPECT_LE(ws.jobs.size(), 1u);
  }
}

// The start (15, 1) is on the small island and the goal on the large one, so only a detour could
// give a way, and the filter refuses each candidate. Counting the filter's calls shows whether the
// look was repeated or answered from memory.
TEST(FindWay, AFailedDetourIsRememberedForItsTickAndKey) {
  const NavQuery q = query::build(big_and_small().mesh);
  body::NavWayPart ws;
  std::vector<WorldPoint> way;
  // The data value gives the filter something to be recognised by. The last part of the test drops
  // it and the memory no longer applies.
  const body::AreaFilter with_data{.test = reject_counting, .data = 5};
  const WayRequest r{.tick = 3, .key = 1, .goal = {1, 1}, .filter = with_data, .allow_detour = true};
  g_filter_calls = 0;
  EXPECT_EQ(find_way(ws, q, r, {15, 1}, std::nullopt, way), WayResult::NoWay);
  const int asked = g_filter_calls;
  EXPECT_EQ(asked, 24) << "once for each polygon of the goal's island";
  g_filter_calls = 0;
  EXPECT_EQ(find_way(ws, q, r, {15, 1}, std::nullopt, way), WayResult::NoWay);
  EXPECT_EQ(g_filter_calls, 0) << "the same detour in the same tick is not looked for again";
  // No nodes are spent because without a start on the goal's island no search over the mesh
  // begins.
  EXPECT_EQ(ws.spent, 0u);
  WayRequest next = r;
  next.tick = 4;
  EXPECT_EQ(find_way(ws, q, next, {15, 1}, std::nullopt, way), WayResult::NoWay);
  EXPECT_GT(g_filter_calls, 0) << "a new tick looks again";
  g_filter_calls = 0;
  // The tick stays 4, for which a failure with data has just been remembered. That failure must
  // not answer for the filter without data: two requests with 24 calls each make the expected 48.
  WayRequest no_data = next;
  no_data.filter.data.reset();
  EXPECT_EQ(find_way(ws, q, no_data, {15, 1}, std::nullopt, way), WayResult::NoWay);
  EXPECT_EQ(find_way(ws, q, no_data, {15, 1}, std::nullopt, way), WayResult::NoWay);
  EXPECT_EQ(g_filter_calls, 2 * asked) << "a filter without data is asked every time";
}

// The way an unbudgeted search gives.
std::vector<WorldPoint> whole_way(const NavQuery& q, GroundPoint from, GroundPoint to) {
  // Both results are dereferenced below without a check, so the two points passed in must have a
  // polygon near them.
  const auto a = nearest_accepted(q, from[0], from[1]), b = nearest_accepted(q, to[0], to[1]);
  query::SearchState s;
  query::begin_search(s, q, *a, *b, {}, query::AVOID_RADIUS_M);
  // With the largest possible budget one call runs the search to its end, which gives the
  // reference that a sliced search has to match.
  const query::PathResult result = query::find_path(s, q, UINT32_MAX);
  EXPECT_EQ(result.outcome, query::SearchOutcome::Found);
  // Guards the comparison: were the search to fit into one tick's nodes, the sliced run would
  // never be interrupted and would prove nothing about resuming.
  EXPECT_GT(result.expansions, TICK_NODES) << "the case must span ticks";
  std::vector<Point> corners;
  std::vector<Portal> portals;
  string_pull(a->pos, result.path, b->pos, corners, portals);
  return corners;
}

// The start is in the first row and the goal in the last, with the 15 walls between them. Asking
// again with the same key and goal in the following ticks carries the queued search on.
TEST(FindWay, ASlicedSearchResumedGivesTheUnbudgetedWay) {
  const NavQuery& q = winding();
  const GroundPoint from{1, 1}, to{1, 255};
  body::NavWayPart ws;
  std::vector<WorldPoint> way;
  WayResult result = WayResult::Pending;
  uint64_t tick = 1;
  // The limit of 50 ticks ends the test should the search stay pending for ever.
  for (; tick < 50 && result == WayResult::Pending; ++tick) {
    result = find_way(ws, q, {.tick = tick, .key = 3, .goal = to}, from, std::nullopt, way);
    EXPECT_LE(ws.spent, TICK_NODES);
  }
  ASSERT_EQ(result, WayResult::Way);
  // The loop adds 1 after the tick that found the way, so a value over 3 means the search needed
  // at least three ticks.
  EXPECT_GT(tick, 3u);
  // Compared exactly, without a tolerance: slicing may not change a single corner.
  EXPECT_EQ(way, whole_way(q, from, to));
  EXPECT_TRUE(ws.jobs.empty());

  // The same key with another goal drops the queued search and starts anew.
  EXPECT_EQ(find_way(ws, q, {.tick = 60, .key = 3, .goal = to}, from, std::nullopt, way), WayResult::Pending);
  EXPECT_EQ(find_way(ws, q, {.tick = 61, .key = 3, .goal = {3, 255}}, from, std::nullopt, way),
            WayResult::Pending);
  // One job and not two shows that the key owns a single place in the queue, which the new goal
  // took over.
  ASSERT_EQ(ws.jobs.size(), 1u);
  EXPECT_EQ(ws.jobs[0].goal, (GroundPoint{3, 255}));
}

// Key 1 asks in tick 10 only, then key 2 asks in tick 11 or 12. The clean-up happens inside key
// 2's call, so the queue is looked at after that call.
TEST(FindWay, AJobNobodyAsksForDuringTwoTicksIsDropped) {
  const NavQuery& q = winding();
  for (const uint64_t later : {11u, 12u}) {
    SCOPED_TRACE(later);
    body::NavWayPart ws;
    std::vector<WorldPoint> way;
    ASSERT_EQ(find_way(ws, q, {.tick = 10, .key = 1, .goal = {1, 255}}, {1, 1}, std::nullopt, way),
              WayResult::Pending);
    ASSERT_EQ(find_way(ws, q, {.tick = later, .key = 2, .goal = {3, 255}}, {3, 1}, std::nullopt, way),
              WayResult::Pending);
    ASSERT_FALSE(ws.jobs.empty());
    if (later == 11) {
      EXPECT_EQ(ws.jobs.size(), 2u) << "asked for in the last tick: kept, and served first";
      EXPECT_EQ(ws.jobs[0].key, 1u);
    } else {
      EXPECT_EQ(ws.jobs.size(), 1u) << "silent for two ticks: dropped";
      EXPECT_EQ(ws.jobs[0].key, 2u);
      // With the older job gone the new one is first in the queue and already gets nodes in the
      // call that queued it.
      EXPECT_TRUE(ws.jobs[0].started);
    }
  }
}

TEST(FindWay, ASearchFailingWithAvoidPointsIsRetriedWithout) {
  // Two rooms joined by one square at (4, 2).
  std::set<query_tests::Cell> holes;
  for (uint32_t r = 0; r < 5; ++r) {
    if (r != 2) holes.insert({4, r});
  }
  const NavQuery q = query::build(square_mesh(9, 5, false, holes).mesh);
  body::NavWayPart ws;
  std::vector<WorldPoint> way;
  // The avoid point is the centre of square (4, 2), which spans x 8 to 10 and z 4 to 6. It is the
  // only link between the rooms, so a way has to pass right over the point.
  const GroundPoint avoid[] = {{9, 5}};
  const WayRequest r{.tick = 1, .key = 1, .goal = {17, 5}, .avoid = avoid};
  ASSERT_EQ(find_way(ws, q, r, {1, 5}, std::nullopt, way), WayResult::Way);
  EXPECT_EQ(way.back(), (WorldPoint{17, 0, 5}));
  // The retry happens within the same call and leaves nothing queued behind.
  EXPECT_TRUE(ws.jobs.empty());
}

TEST(FindWay, SixteenKeysNeverSpendOverATicksNodes) {
  const NavQuery& q = winding();
  body::NavWayPart ws;
  std::vector<WorldPoint> way;
  std::vector<bool> done(16, false);
  int finished = 0;
  uint64_t most = 0;
  // The askers take turns within a tick and share one workspace, so the budget is common to them.
  // The limit of 400 ticks only keeps a stuck queue from running for ever.
  for (uint64_t tick = 1; tick < 400 && finished < 16; ++tick) {
    for (uint64_t key = 0; key < 16; ++key) {
      // An asker that has its way must stop asking, as another request would queue its search anew
      // and take nodes from the others.
      if (done[key]) continue;
      // Keys 0 to 15 aim at x = 1, 3 up to 31, the centres of columns 0 to 15 in the last row, so
      // no two askers share a goal.
      const WayRequest r{.tick = tick, .key = key, .goal = {2.0f * float(key) + 1, 255}};
      const WayResult result = find_way(ws, q, r, {1, 1}, std::nullopt, way);
      ASSERT_NE(result, WayResult::NoWay);
      EXPECT_LE(ws.spent, TICK_NODES);
      // Keeps the highest spending seen after a call. The check after the loop wants it to equal
      // the budget, so a queue that stops short of it fails as well.
      most = std::max<uint64_t>(most, ws.spent);
      if (result == WayResult::Way) done[key] = true, ++finished;
    }
  }
  EXPECT_EQ(finished, 16);
  EXPECT_EQ(most, TICK_NODES) << "the budget is spent in full while jobs wait";
}

// A NaN start or goal, or a goal off the mesh's square, gets NoWay at once and leaves the asker no job; another
// asker's queued job stays.
TEST(FindWay, NaNsAndGoalsOffTheSquareGetNoWayAndLeaveNoJob) {
  const NavQuery& q = winding();  // 256 m a side
  const float INF = std::numeric_limits<float>::infinity();
  // The limit is half open: 256.0 is already off the 256 m square. One row passes a start height
  // that is present but NaN, which differs from passing none.
  const struct {
    const char* name;
    GroundPoint start;
    std::optional<float> start_y;
    GroundPoint goal;
  } cases[] = {
      {"NaN goal x", {1, 1}, std::nullopt, {NaN, 255}},
      {"NaN goal z", {1, 1}, std::nullopt, {1, NaN}},
      {"NaN start x", {NaN, 1}, std::nullopt, {1, 255}},
      {"NaN start z", {1, NaN}, 0.0f, {1, 255}},
      {"NaN start height", {1, 1}, NaN, {1, 255}},
      {"infinite goal", {1, 1}, std::nullopt, {INF, 255}},
      {"goal below the square", {1, 1}, std::nullopt, {1, -0.5f}},
      {"goal past the square", {1, 1}, 0.0f, {256.0f, 255}},
      {"goal far past the square", {1, 1}, std::nullopt, {1, 5000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    body::NavWayPart ws;
    std::vector<WorldPoint> way;
    // Keys 1 and 2 both have a search waiting before the bad requests start, so the test can tell
    // dropping the asker's own job from clearing the queue.
    ASSERT_EQ(find_way(ws, q, {.tick = 1, .key = 1, .goal = {3, 255}}, {3, 1}, std::nullopt, way),
              WayResult::Pending);
    ASSERT_EQ(find_way(ws, q, {.tick = 1, .key = 2, .goal = {1, 255}}, {1, 1}, std::nullopt, way),
              WayResult::Pending);
    ASSERT_EQ(ws.jobs.size(), 2u);
    // Tick 2 removes key 2's queued job; ticks 3 and 4 repeat the bad request to show that it does
    // not queue one either.
    for (uint64_t tick = 2; tick < 5; ++tick) {
      EXPECT_EQ(find_way(ws, q, {.tick = tick, .key = 2, .goal = c.goal}, c.start, c.start_y, way),
                WayResult::NoWay);
      EXPECT_TRUE(way.empty());
      ASSERT_LE(ws.jobs.size(), 1u);
      // Key 1's search may have finished in the meantime, so an empty queue is accepted, but a job
      // that is left must be key 1's.
      if (!ws.jobs.empty()) {
        EXPECT_EQ(ws.jobs[0].key, 1u);
      }
      // Key 1 asks in each tick because a job nobody asks for is dropped after two silent ticks.
      // Its result does not matter here.
      find_way(ws, q, {.tick = tick, .key = 1, .goal = {3, 255}}, {3, 1}, std::nullopt, way);
    }
  }
}

TEST(FindWay, TollsMakeTheirPolygonsDearer) {
  // Round a block in the middle: both ways are equally long, the tolled one is left.
  const auto m = square_mesh(5, 5, false, {{2, 1}, {2, 2}, {2, 3}});
  const NavQuery q = query::build(m.mesh);
  body::NavWayPart ws;
  std::vector<WorldPoint> way;
  const WayRequest r{.tick = 1, .key = 1, .goal = {5, 9}};
  ASSERT_EQ(find_way(ws, q, r, {5, 1}, std::nullopt, way), WayResult::Way);
  // The missing block spans x 4 to 6, so the first corner is at x = 6 on the right way and at x =
  // 4 on the left. Which one an equal search picks is left open.
  const bool went_right = way.front()[0] > 5;
  auto tolls = std::make_shared<body::Tolls>();
  // Rows 1 to 3 of the column just used, 3 on the right or 1 on the left, get a toll far above the
  // length of the other way.
  for (uint32_t row = 1; row < 4; ++row) tolls->push_back({m.poly.at({went_right ? 3u : 1u, row}), 100000});
  ws.tolls = tolls;
  ASSERT_EQ(find_way(ws, q, {.tick = 2, .key = 1, .goal = {5, 9}}, {5, 1}, std::nullopt, way), WayResult::Way);
  EXPECT_EQ(way.front()[0] > 5, !went_right);
}

// The expected corners leave out the start and end with the end point, as in the ways that
// find_way returns.
struct PullCase {
  const char* name;
  Point start;
  std::vector<query::Crossing> crossings;
  Point end;
  std::vector<Point> corners;
};

// The order of the two points matters: a is the left end and b the right end as seen by someone
// walking through the edge.
query::Crossing edge(Point a, Point b) { return {.kind = query::CrossingKind::Edge, .a = a, .b = b}; }
// Here a is where the way enters the link and b where it leaves. Both have to be stepped on,
// unlike an edge, which may be crossed at any point between its ends.
query::Crossing off_mesh(Point a, Point b) { return {.kind = query::CrossingKind::OffMesh, .link = 0, .a = a, .b = b}; }

// In the right turn the straight line from (0, 0) to (6, 3) would cross z = 2 at x = 4, beyond the
// first edge's right end at x = 1, so the way bends at (1, 0, 2). From there it crosses x = 3 at z
// = 2.4, inside the second edge, and needs no other corner.
TEST(StringPull, Corridors) {
  const PullCase cases[] = {
      {.name = "no crossings", .start = {0, 0, 0}, .end = {5, 0, 5}, .corners = {{5, 0, 5}}},
      {.name = "no crossings, the end at the start", .start = {1, 0, 1}, .end = {1, 0, 1}, .corners = {{1, 0, 1}}},
      // Heading +z the left side is −x: a right turn bends round b, a left turn round a.
      {.name = "a right turn bends round the right side (b)", .start = {0, 0, 0},
       .crossings = {edge({-1, 0, 2}, {1, 0, 2}), edge({3, 0, 4}, {3, 0, 2})}, .end = {6, 0, 3},
       .corners = {{1, 0, 2}, {6, 0, 3}}},
      {.name = "a left turn bends round the left side (a)", .start = {0, 0, 0},
       .crossings = {edge({-1, 0, 2}, {1, 0, 2}), edge({-3, 0, 2}, {-3, 0, 4})}, .end = {-6, 0, 3},
       .corners = {{-1, 0, 2}, {-6, 0, 3}}},
      {.name = "a straight corridor has no corners", .start = {0, 0, 0},
       .crossings = {edge({-1, 0, 2}, {1, 0, 2}), edge({-1, 0, 4}, {1, 0, 4})}, .end = {0, 0, 6},
       .corners = {{0, 0, 6}}},
      {.name = "an off-mesh link's ends are corners where the way turns", .start = {0, 0, 0},
       .crossings = {off_mesh({2, 0, 2}, {2, 1, 6})}, .end = {0, 0, 8},
       .corners = {{2, 0, 2}, {2, 1, 6}, {0, 0, 8}}},
      {.name = "a corner at the start is left out", .start = {1.00005f, 0, 1.99995f},
       .crossings = {edge({-1, 0, 2}, {1, 0, 2}), edge({3, 0, 4}, {3, 0, 2})}, .end = {6, 0, 3},
       .corners = {{6, 0, 3}}},
  };
  // Both buffers are reused over the rows, so string_pull has to replace what the previous row
  // left in them.
  std::vector<Point> corners;
  std::vector<Portal> portals;
  for (const PullCase& c : cases) {
    SCOPED_TRACE(c.name);
    string_pull(c.start, c.crossings, c.end, corners, portals);
    EXPECT_EQ(corners, c.corners);
  }
}

TEST(StringPull, ACorridorOfTheMeshTurnsAtItsInnerCorner) {
  // An L of squares: along row 0 to column 3, then up column 3.
  std::set<query_tests::Cell> holes;
  for (uint32_t r = 1; r < 4; ++r) {
    for (uint32_t c = 0; c < 3; ++c) holes.insert({c, r});
  }
  const NavQuery q = query::build(square_mesh(4, 4, false, holes).mesh);
  body::NavWayPart ws;
  std::vector<WorldPoint> way;
  ASSERT_EQ(find_way(ws, q, {.tick = 1, .goal = {7, 7}}, {1, 1}, std::nullopt, way), WayResult::Way);
  // Row 0 ends at z = 2 and column 3 begins at x = 6, so the L's inner corner is (6, 0, 2).
  EXPECT_EQ(way, (std::vector<WorldPoint>{{6, 0, 2}, {7, 0, 7}}));
}

// The limit is inclusive both ways: heights 14.0 and 6.0 stay for a reference of 10, 14.01 and
// 5.99 go. The score is the horizontal distance plus four times the height difference, so the
// first is 5 + 16 = 21 and the last 2 + 2 = 4.
TEST(Candidates, HeightsWithinFourMetresAndTheRaisedOnes) {
  const Point reference{0, 10, 0};
  const query::NearPoly near[] = {
      {.poly = 0, .nearest = {3, 14.0f, 4}},  {.poly = 1, .nearest = {0, 14.01f, 0}},
      {.poly = 2, .nearest = {1, 6.0f, 0}},   {.poly = 3, .nearest = {1, 5.99f, 0}},
      {.poly = 4, .nearest = {0, 10.5f, 2}},
  };
  const std::vector<Candidate> c = poly_candidates(near, reference);
  ASSERT_EQ(c.size(), 3u);
  // The candidates keep the order of the input and are not sorted by score: 21 comes before 17 and
  // 4.
  EXPECT_EQ(c[0].poly, 0u);
  EXPECT_FLOAT_EQ(c[0].score, 5 + 4 * 4.0f);
  EXPECT_EQ(c[1].poly, 2u);
  EXPECT_EQ(c[2].poly, 4u);
  EXPECT_FLOAT_EQ(c[2].score, 2 + 4 * 0.5f);
  EXPECT_EQ(raised_candidate(c, 200, reference, {})->poly, 0u) << "more than 1 m above";
  // Without the first candidate there remain one 4 m below and one only 0.5 m above, and neither
  // counts as raised.
  EXPECT_EQ(raised_candidate(std::span(c).subspan(1), 200, reference, {}), std::nullopt);
  EXPECT_EQ(raised_candidate(c, 0, reference, {}), std::nullopt) << "the counter ran out";
}

}  // namespace
}  // namespace nav
