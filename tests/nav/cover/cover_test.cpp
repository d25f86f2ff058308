// The cover probe and what the build makes of it: the eight directions at a spot for the low and the high eye
// and the roof, the spots along outer edges, the thinning on 1 m cells, the 16 m buckets and the walk over the
// points near a spot, and the same points whatever the number of worker threads.
#include "nav/cover/cover.h"

#include <gtest/gtest.h>

#include "cover_world.h"
#include "nav/navmesh/lookups.h"

namespace cover {
namespace {

using cover_tests::CoverWorld;
using cover_tests::GROUND;

// Spots 1 m from the yard's walls. The block stands at x 20 … 26, z 20 … 26 (3 m), the low wall at x 30 … 30.4.
TEST(CoverProbe, DirectionsForTheLowAndTheHighEyeAndTheRoof) {
  CoverWorld w(cover_tests::yard());
  struct Case {
    navmesh::Point spot;
    uint8_t low, high;
    bool roof;
  };
  for (const Case& c : {
           Case{{19, GROUND, 23}, 0b00000001, 0b00000001, false},  // west of the block: direction 0 (+x)
           Case{{27, GROUND, 23}, 0b00010000, 0b00010000, false},  // east of it: direction 4 (−x)
           Case{{29, GROUND, 23}, 0b00000001, 0, false},           // before the low wall: the high eye sees over
           Case{{23, GROUND, 32}, 0, 0, false},                    // under the roof but nothing beside it
           Case{{40, GROUND, 40}, 0, 0, false},                    // open ground
       }) {
    const auto p = probe_spot(w.solid, c.spot, 7);
    if (c.low == 0) {
      EXPECT_FALSE(p) << c.spot[0] << "/" << c.spot[2];
      continue;
    }
    ASSERT_TRUE(p) << c.spot[0] << "/" << c.spot[2];
    EXPECT_EQ(p->low & c.low, c.low) << c.spot[0] << "/" << c.spot[2];
    EXPECT_EQ(p->high, static_cast<uint8_t>(p->high & p->low)) << "high is a subset of low";
    EXPECT_EQ(p->high & c.low, c.high) << c.spot[0] << "/" << c.spot[2];
    EXPECT_EQ(p->roof, c.roof);
    EXPECT_EQ(p->poly, 7u);
  }
  // The roof: a spot under the shelter beside its post.
  const auto sheltered = probe_spot(w.solid, {20.6f, GROUND, 30.7f}, 0);
  ASSERT_TRUE(sheltered);
  EXPECT_TRUE(sheltered->roof);
}

TEST(CoverProbe, SpotsLieOnOuterEdgesAtTheirPolygonsHeight) {
  CoverWorld w(cover_tests::yard());
  size_t found = 0;
  for (uint32_t p = 0; p < w.mesh.polys.size(); ++p) {
    for (const CoverPoint& c : probe(w.solid, w.mesh, p)) {
      ++found;
      EXPECT_EQ(c.poly, p);
      EXPECT_NE(c.low, 0);
      // On an edge of the polygon with nothing across it.
      const auto ring = navmesh::corners(w.mesh, p);
      bool on_edge = false;
      for (uint32_t i = 0; i < ring.size(); ++i) {
        if (w.mesh.nei[w.mesh.polys[p].first + i] != navmesh::NO_NEIGHBOUR) continue;
        const auto& a = ring[i];
        const auto& b = ring[(i + 1) % ring.size()];
        const float cross = (b[0] - a[0]) * (c.pos[2] - a[2]) - (b[2] - a[2]) * (c.pos[0] - a[0]);
        on_edge = on_edge || std::fabs(cross) < 1e-2f;
      }
      EXPECT_TRUE(on_edge);
    }
  }
  EXPECT_GT(found, 4u);
}

CoverPoint at(float x, float y, float z) { return CoverPoint{.pos = {x, y, z}, .low = 1}; }

TEST(CoverThinning, ACandidateNearAKeptPointIsDropped) {
  struct Case {
    navmesh::Point second;
    bool kept;
  };
  for (const Case& c : {Case{{10.99f, 5, 10}, false}, Case{{11, 5, 10}, true}, Case{{10, 6.2f, 10}, true},
                        Case{{10, 5.99f, 10}, false}, Case{{10.75f, 5, 10.75f}, true}, Case{{9.2f, 5, 9.6f}, false}}) {
    const std::vector<CoverPoint> kept{at(10, 5, 10)};
    CellMap cells;
    cells[cell_of(10, 10)].push_back(0);
    EXPECT_EQ(near_taken(cells, kept, c.second), !c.kept) << c.second[0] << "/" << c.second[1] << "/" << c.second[2];
  }
}

TEST(CoverIndex, NoPointsGiveOneEmptyBucket) {
  const CoverPoints c = index({}, 42);
  EXPECT_EQ(c.origin_x, 0);
  EXPECT_EQ(c.origin_z, 0);
  EXPECT_EQ(c.width, 1u);
  EXPECT_EQ(c.height, 1u);
  EXPECT_EQ(c.starts, (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(c.mesh_hash, 42u);
  EXPECT_EQ(c.version, "1.24.0");
  NearWalk walk = points_near(c, 0, 0, 1000);
  EXPECT_EQ(next_near(walk), nullptr);
}

TEST(CoverIndex, BucketsOfSixteenMetresSortedStably) {
  // Origin (32, 0): the point 16 m past it falls into the second column.
  const CoverPoints c = index({at(48, 0, 5), at(33, 0, 20), at(40, 1, 1), at(32, 0, 0)}, 1);
  EXPECT_EQ(c.origin_x, 32);
  EXPECT_EQ(c.origin_z, 0);
  EXPECT_EQ(c.width, 2u);
  EXPECT_EQ(c.height, 2u);
  EXPECT_EQ(c.starts, (std::vector<uint32_t>{0, 2, 3, 4, 4}));
  ASSERT_EQ(c.points.size(), 4u);
  EXPECT_EQ(c.points[0].pos[0], 40);  // bucket 0, in the order given
  EXPECT_EQ(c.points[1].pos[0], 32);
  EXPECT_EQ(c.points[2].pos[0], 48);  // bucket 1
  EXPECT_EQ(c.points[3].pos[0], 33);  // bucket 2
}

TEST(CoverIndex, TheWalkYieldsThePointsWithinTheRadiusInclusive) {
  std::vector<CoverPoint> pts;
  for (int i = 0; i < 10; ++i) pts.push_back(at(static_cast<float>(i * 10), 0, static_cast<float>(i * 7)));
  const CoverPoints c = index(pts, 1);
  for (const auto& [x, z, r] : {std::tuple{0.0f, 0.0f, 5.0f}, std::tuple{30.0f, 21.0f, 0.0f},
                                std::tuple{45.0f, 30.0f, 20.0f}, std::tuple{-500.0f, -500.0f, 10000.0f}}) {
    std::vector<float> want, got;
    for (const CoverPoint& p : pts) {
      if (std::hypot(p.pos[0] - x, p.pos[2] - z) <= r) want.push_back(p.pos[0]);
    }
    NearWalk walk = points_near(c, x, z, r);
    while (const CoverPoint* p = next_near(walk)) got.push_back(p->pos[0]);
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << x << "/" << z << " r " << r;
  }
}

TEST(CoverWorkers, OneFourAndSixteenWorkersGiveThePoints) {
  CoverWorld w(cover_tests::yard());
  const CoverPoints one = build(w.solid, w.mesh, 1);
  EXPECT_FALSE(one.points.empty());
  EXPECT_EQ(one.mesh_hash, navmesh::mesh_hash(w.mesh));
  for (uint32_t workers : {0u, 4u, 16u}) EXPECT_EQ(build(w.solid, w.mesh, workers), one) << workers;
  // The slices: 10 polygons on 4 threads are 0–2, 3–5, 6–8 and 9; more threads than polygons leave some empty.
  const auto lists = probe_all(w.solid, w.mesh, 64);
  EXPECT_EQ(lists.size(), 64u);
  std::vector<CoverPoint> joined, single;
  for (const auto& l : lists) joined.insert(joined.end(), l.begin(), l.end());
  for (uint32_t p = 0; p < w.mesh.polys.size(); ++p) {
    for (const CoverPoint& c : probe(w.solid, w.mesh, p)) single.push_back(c);
  }
  EXPECT_EQ(joined, single);
}

}  // namespace
}  // namespace cover
