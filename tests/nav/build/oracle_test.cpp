// Our builder against the packaged Recast library, stage by stage, on generated terrains and the demo level's
// tiles. Spans, compact heightfield, erosion and distance field must match bit for bit; so must regions,
// contours and meshes unless a test below names a tie broken another way. Linux only: the library is the oracle.
#include <gtest/gtest.h>

#include <recastnavigation/Recast.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "nav/build/navbuild.h"
#include "scenes.h"

namespace {

using navbuild_scenes::Params;
using navbuild_scenes::Scene;

// Owns the oracle's records for one scene, built stage by stage beside ours.
struct Oracle {
  // The false turns the library's own logging and timers off.
  rcContext ctx{false};
  rcHeightfield* hf = rcAllocHeightfield();
  rcCompactHeightfield* chf = rcAllocCompactHeightfield();
  rcContourSet* cset = rcAllocContourSet();
  rcPolyMesh* pmesh = rcAllocPolyMesh();
  rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
  Oracle() = default;
  // Copying is barred because two copies would hold the same pointers and the destructor would
  // free them twice.
  Oracle(const Oracle&) = delete;
  Oracle& operator=(const Oracle&) = delete;
  // The comparison leaves early through ASSERT macros, which return from the function, so the
  // library's records are freed here and not at its end.
  ~Oracle() {
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
  }
};

using Columns = std::vector<std::vector<std::tuple<int, int, int>>>;

// Turns the index-linked spans into plain lists that compare with ==. Spans keep their chain order
// and a column without spans stays an empty list, so a missing span or another order shows as a
// difference.
Columns columns_of(const navbuild::Heightfield& hf) {
  Columns out(hf.columns.size());
  for (size_t c = 0; c < hf.columns.size(); ++c) {
    for (uint32_t s = hf.columns[c]; s != navbuild::NO_SPAN; s = hf.spans[s].next) {
      out[c].emplace_back(hf.spans[s].smin, hf.spans[s].smax, hf.spans[s].area);
    }
  }
  return out;
}

// Gives the same shape from the library's pointer-linked spans, whose chains end in null.
Columns columns_of(const rcHeightfield& hf) {
  Columns out(static_cast<size_t>(hf.width) * hf.height);
  for (size_t c = 0; c < out.size(); ++c) {
    for (const rcSpan* s = hf.spans[c]; s; s = s->next) out[c].emplace_back(s->smin, s->smax, s->area);
  }
  return out;
}

// The first column that differs, for a readable failure.
std::string first_difference(const Columns& ours, const Columns& theirs, int width) {
  // Checked first because the loop indexes both lists by the length of ours.
  if (ours.size() != theirs.size()) return "column counts differ";
  for (size_t c = 0; c < ours.size(); ++c) {
    if (ours[c] == theirs[c]) continue;
    // Columns lie row by row along x, so with a width of 100 column 205 is x=5 z=2.
    std::string text = "column x=" + std::to_string(c % width) + " z=" + std::to_string(c / width) + " ours:";
    for (auto [a, b, ar] : ours[c]) text += " [" + std::to_string(a) + "," + std::to_string(b) + " a" + std::to_string(ar) + "]";
    text += " theirs:";
    for (auto [a, b, ar] : theirs[c]) text += " [" + std::to_string(a) + "," + std::to_string(b) + " a" + std::to_string(ar) + "]";
    return text;
  }
  // Empty text means that the columns agree; callers compare with "" so that a failure prints the
  // column.
  return "";
}

// The flags say which later fields are ready: the library has no distance array before its
// distance field is built, so it must not be read earlier. A failed ASSERT here leaves just this
// helper, so callers check HasFailure afterwards.
void expect_same_compact(const navbuild::CompactHeightfield& ours, const rcCompactHeightfield& theirs,
                         bool with_dist, bool with_regions) {
  ASSERT_EQ(ours.width, theirs.width);
  ASSERT_EQ(ours.height, theirs.height);
  ASSERT_EQ(ours.span_count, theirs.spanCount);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(ours.bmin[k], theirs.bmin[k]);
    EXPECT_EQ(ours.bmax[k], theirs.bmax[k]);
  }
  // Differences are counted and checked after the loops, so a bad stage gives a few failures
  // instead of one per span.
  int cell_diffs = 0;
  for (size_t c = 0; c < ours.cells.size(); ++c) {
    // An empty cell has no span for its start index to name, so the index is compared just where
    // the count is above zero.
    if (ours.cells[c].count != theirs.cells[c].count ||
        (ours.cells[c].count > 0 && ours.cells[c].first != theirs.cells[c].index)) {
      ++cell_diffs;
    }
  }
  EXPECT_EQ(cell_diffs, 0);
  int span_diffs = 0;
  int area_diffs = 0;
  int dist_diffs = 0;
  int reg_diffs = 0;
  for (int i = 0; i < ours.span_count; ++i) {
    const rcCompactSpan& t = theirs.spans[i];
    // con packs the links to the four neighbours, so this covers connectivity as well as the floor
    // y and the clear height h.
    if (ours.spans[i].y != t.y || ours.spans[i].h != t.h || ours.spans[i].con != t.con) ++span_diffs;
    if (ours.areas[i] != theirs.areas[i]) ++area_diffs;
    if (with_dist && ours.dist[i] != theirs.dist[i]) ++dist_diffs;
    if (with_regions && ours.spans[i].reg != t.reg) ++reg_diffs;
  }
  EXPECT_EQ(span_diffs, 0);
  EXPECT_EQ(area_diffs, 0);
  EXPECT_EQ(dist_diffs, 0);
  EXPECT_EQ(reg_diffs, 0);
  if (with_dist) {
    EXPECT_EQ(ours.max_distance, theirs.maxDistance);
  }
  if (with_regions) {
    EXPECT_EQ(ours.max_regions, theirs.maxRegions);
  }
}

// What the compared scenes went through, so that a test can show the rarer paths were taken.
struct Coverage {
  int holes_merged = 0;     // contours left empty after joining their region's outline
  int border_vertices = 0;  // contour vertices marked for removal by the polygon mesh
  int mixed_polygons = 0;   // polygons refilled from several regions
};

// Builds the scene with both and compares every stage; stops at the first stage that differs.
void compare_every_stage(const Scene& s, const Params& p, Coverage* coverage = nullptr) {
  // Adds the scene's name to failures raised below, including those inside expect_same_compact.
  SCOPED_TRACE(s.name);
  Oracle o;

  // 1. Heightfield.
  auto hf = navbuild::new_heightfield(s.box, p.cs, p.ch);
  ASSERT_TRUE(hf) << hf.error().text();
  int w = 0;
  int h = 0;
  // The library leaves the grid size to its caller, while ours works it out from the box; the two
  // asserts on w and h show that both round alike.
  rcCalcGridSize(s.box.min.data(), s.box.max.data(), p.cs, &w, &h);
  ASSERT_TRUE(rcCreateHeightfield(&o.ctx, *o.hf, w, h, s.box.min.data(), s.box.max.data(), p.cs, p.ch));
  ASSERT_EQ(hf->width, w);
  ASSERT_EQ(hf->height, h);

  // 2. Rasterisation.
  ASSERT_TRUE(navbuild::rasterise_triangles(*hf, s.verts, s.tris, s.areas, p.walkable_climb));
  // The library takes counts of vertices and triangles: three floats make a vertex, and there is
  // one area per triangle.
  ASSERT_TRUE(rcRasterizeTriangles(&o.ctx, s.verts.data(), static_cast<int>(s.verts.size() / 3), s.tris.data(),
                                   s.areas.data(), static_cast<int>(s.areas.size()), *o.hf, p.walkable_climb));
  ASSERT_EQ(first_difference(columns_of(*hf), columns_of(*o.hf), w), "") << "after rasterisation";

  // 3 to 5. Filters.
  navbuild::filter_low_hanging_obstacles(*hf, p.walkable_climb);
  rcFilterLowHangingWalkableObstacles(&o.ctx, p.walkable_climb, *o.hf);
  ASSERT_EQ(first_difference(columns_of(*hf), columns_of(*o.hf), w), "") << "after the low-hanging filter";
  navbuild::filter_ledge_spans(*hf, p.walkable_height, p.ledge_climb);
  rcFilterLedgeSpans(&o.ctx, p.walkable_height, p.ledge_climb, *o.hf);
  ASSERT_EQ(first_difference(columns_of(*hf), columns_of(*o.hf), w), "") << "after the ledge filter";
  navbuild::filter_low_height_spans(*hf, p.walkable_height);
  rcFilterWalkableLowHeightSpans(&o.ctx, p.walkable_height, *o.hf);
  ASSERT_EQ(first_difference(columns_of(*hf), columns_of(*o.hf), w), "") << "after the low-height filter";

  // 6. Compact heightfield.
  auto chf = navbuild::build_compact_heightfield(*hf, p.walkable_height, p.walkable_climb);
  ASSERT_TRUE(chf) << chf.error().text();
  ASSERT_TRUE(rcBuildCompactHeightfield(&o.ctx, p.walkable_height, p.walkable_climb, *o.hf, *o.chf));
  expect_same_compact(*chf, *o.chf, false, false);
  // The helper's EXPECT failures do not stop this function, so this line does, before a later
  // stage builds on differing input.
  ASSERT_FALSE(::testing::Test::HasFailure()) << "compact heightfield";

  // 7. Erosion; 8. distance field.
  navbuild::erode_walkable_area(*chf, p.radius);
  ASSERT_TRUE(rcErodeWalkableArea(&o.ctx, p.radius, *o.chf));
  expect_same_compact(*chf, *o.chf, false, false);
  ASSERT_FALSE(::testing::Test::HasFailure()) << "erosion";
  navbuild::build_distance_field(*chf);
  ASSERT_TRUE(rcBuildDistanceField(&o.ctx, *o.chf));
  expect_same_compact(*chf, *o.chf, true, false);
  ASSERT_FALSE(::testing::Test::HasFailure()) << "distance field";

  // 9. Regions.
  ASSERT_TRUE(navbuild::build_regions(*chf, p.border, p.min_region_area, p.merge_region_area));
  ASSERT_TRUE(rcBuildRegions(&o.ctx, *o.chf, p.border, p.min_region_area, p.merge_region_area));
  expect_same_compact(*chf, *o.chf, true, true);
  ASSERT_FALSE(::testing::Test::HasFailure()) << "regions";

  // 10. Contours.
  const navbuild::ContourSet cset = navbuild::build_contours(*chf, p.max_error, p.max_edge_len, p.contour_flags);
  ASSERT_TRUE(rcBuildContours(&o.ctx, *o.chf, p.max_error, p.max_edge_len, *o.cset, p.contour_flags));
  // The loop below indexes our contours by the library's count, so a mismatch must stop here.
  ASSERT_EQ(static_cast<int>(cset.contours.size()), o.cset->nconts);
  EXPECT_EQ(cset.width, o.cset->width);
  EXPECT_EQ(cset.height, o.cset->height);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(cset.bmin[k], o.cset->bmin[k]);
  for (int c = 0; c < o.cset->nconts; ++c) {
    const rcContour& t = o.cset->conts[c];
    const navbuild::Contour& u = cset.contours[c];
    EXPECT_EQ(u.reg, t.reg) << "contour " << c;
    EXPECT_EQ(u.area, t.area) << "contour " << c;
    // A contour vertex is four integers, three coordinates and a word of region and flags, hence
    // the factor of four.
    EXPECT_EQ(u.rverts, std::vector<int32_t>(t.rverts, t.rverts + t.nrverts * 4)) << "raw contour " << c;
    EXPECT_EQ(u.verts, std::vector<int32_t>(t.verts, t.verts + t.nverts * 4)) << "contour " << c;
  }
  ASSERT_FALSE(::testing::Test::HasFailure()) << "contours";
  // Counted after the contours have proved equal, so the figures hold for both builders.
  if (coverage) {
    for (const navbuild::Contour& c : cset.contours) {
      if (c.verts.empty()) ++coverage->holes_merged;
      // Starts at the fourth value and steps by four, reading indexes 3, 7, 11 and so on, where
      // the flags lie.
      for (size_t k = 3; k < c.verts.size(); k += 4) {
        if (c.verts[k] & navbuild::BORDER_VERTEX) ++coverage->border_vertices;
      }
    }
  }

  // 11. Polygon mesh.
  auto pmesh = navbuild::build_poly_mesh(cset, p.nvp);
  ASSERT_TRUE(pmesh) << pmesh.error().text();
  ASSERT_TRUE(rcBuildPolyMesh(&o.ctx, *o.cset, p.nvp, *o.pmesh));
  ASSERT_EQ(pmesh->nverts, o.pmesh->nverts);
  ASSERT_EQ(pmesh->npolys, o.pmesh->npolys);
  EXPECT_EQ(pmesh->verts, std::vector<uint16_t>(o.pmesh->verts, o.pmesh->verts + o.pmesh->nverts * 3));
  // A polygon takes nvp vertex indexes followed by nvp neighbour entries, so with nvp = 6 ten
  // polygons compare 120 values.
  EXPECT_EQ(pmesh->polys,
            std::vector<uint16_t>(o.pmesh->polys, o.pmesh->polys + o.pmesh->npolys * o.pmesh->nvp * 2));
  EXPECT_EQ(pmesh->regs, std::vector<uint16_t>(o.pmesh->regs, o.pmesh->regs + o.pmesh->npolys));
  EXPECT_EQ(pmesh->areas, std::vector<uint8_t>(o.pmesh->areas, o.pmesh->areas + o.pmesh->npolys));
  for (int k = 0; k < 3; ++k) EXPECT_EQ(pmesh->bmin[k], o.pmesh->bmin[k]);
  EXPECT_EQ(pmesh->cs, o.pmesh->cs);
  EXPECT_EQ(pmesh->ch, o.pmesh->ch);
  ASSERT_FALSE(::testing::Test::HasFailure()) << "polygon mesh";
  if (coverage) {
    for (uint16_t r : pmesh->regs) {
      if (r == navbuild::MULTIPLE_REGS) ++coverage->mixed_polygons;
    }
  }

  // 12. Detail mesh.
  const navbuild::DetailMesh dmesh =
      navbuild::build_detail_mesh(*pmesh, *chf, p.detail_sample_dist, p.detail_sample_error);
  ASSERT_TRUE(rcBuildPolyMeshDetail(&o.ctx, *o.pmesh, *o.chf, p.detail_sample_dist, p.detail_sample_error, *o.dmesh));
  // Vector equality covers the lengths too, so the counts need no checks of their own. The float
  // vertices on the next line are compared exactly, without a tolerance.
  EXPECT_EQ(dmesh.meshes, std::vector<uint32_t>(o.dmesh->meshes, o.dmesh->meshes + o.dmesh->nmeshes * 4));
  EXPECT_EQ(dmesh.verts, std::vector<float>(o.dmesh->verts, o.dmesh->verts + o.dmesh->nverts * 3));
  EXPECT_EQ(dmesh.tris, std::vector<uint8_t>(o.dmesh->tris, o.dmesh->tris + o.dmesh->ntris * 4));
}

class OracleTest : public ::testing::TestWithParam<int> {};

TEST_P(OracleTest, EveryStageMatchesTheLibrary) {
  const Params p;
  // Static, so that cases run in one process share a single build of the scenes.
  static const std::vector<Scene> scenes = navbuild_scenes::all_scenes(p);
  compare_every_stage(scenes.at(static_cast<size_t>(GetParam())), p);
}

// Seeded random rubble under other parameters than the game's: other cell sizes, climbs and radii, several areas
// (so that contours split between areas), every contour flag, polygons of three to six corners.
TEST(Oracle, RandomScenesUnderOtherParametersMatchTheLibrary) {
  // The fixed seed makes a failing scene come back on the next run. Adding or moving a draw
  // changes the scenes after it.
  uint32_t seed = 2024;
  auto next = [&seed]() {
    seed = seed * 1664525u + 1013904223u;
    // Dropping 8 of the 32 bits leaves 24, which a float holds exactly, so the result is at least
    // 0 and below 1.
    return static_cast<float>(seed >> 8) / 16777216.0f;
  };
  // Gives a whole number from 0 to n - 1: with n = 6, a draw of 0.5 gives 3. The min holds the
  // upper bound against rounding.
  auto pick = [&next](int n) { return std::min(static_cast<int>(next() * static_cast<float>(n)), n - 1); };
  Coverage coverage;
  for (int c = 0; c < 60; ++c) {
    Params p;
    // Cells run from 0.15 to 0.4 m in steps of 0.05.
    p.cs = 0.15f + 0.05f * static_cast<float>(pick(6));
    p.ch = 0.05f + 0.05f * static_cast<float>(pick(4));
    p.tile_cells = 64 + 16 * pick(5);
    p.walkable_height = 5 + pick(20);
    p.walkable_climb = pick(8);
    // Never below the walkable climb, and at most three more.
    p.ledge_climb = p.walkable_climb + pick(4);
    p.radius = pick(4);
    p.border = p.radius + 3;
    p.min_region_area = pick(30);
    p.merge_region_area = pick(60);
    p.max_error = 0.5f + next() * 2.5f;
    // Gives 0, 24 or 48; zero turns the splitting of long edges off.
    p.max_edge_len = pick(3) * 24;
    p.contour_flags = pick(4);
    p.nvp = 3 + pick(4);
    // Not zero: the library then reads an empty hull (and crashes), where ours fans the polygon from its corners.
    p.detail_sample_dist = 0.5f + next() * 3;
    p.detail_sample_error = 0.02f + next() * 0.3f;
    const float amp = next() * 2.5f;
    // Tiles may run past the 160 m terrain: 128 cells of 0.4 m make 51.2 m, so tile 3 starts at
    // 153.6 m before its border, and the rest has no ground.
    Scene s = navbuild_scenes::terrain_scene("random_" + std::to_string(c), p, 1 + pick(3), 1 + pick(3),
                                             1 + pick(2), 160, [amp](double x, double z) {
                                               return 10 + amp * std::sin(x * 0.21) * std::cos(z * 0.17);
                                             }, 9.2 + next());
    const float tile_m = static_cast<float>(p.tile_cells) * p.cs;
    const int boxes = pick(80);
    for (int i = 0; i < boxes; ++i) {
      // Measured from the box's low edge, border included, so rubble lands in the border as well.
      const float x = s.box.min[0] + next() * tile_m;
      const float z = s.box.min[2] + next() * tile_m;
      const float y0 = 8 + next() * 3;
      navbuild_scenes::add_box(s, p, x, y0, z, x + 0.1f + next() * 4, y0 + 0.1f + next() * 3, z + 0.1f + next() * 4,
                               next() < 0.5f ? 0.0f : next() * 90);
    }
    // Other walkable areas on some triangles.
    for (uint8_t& a : s.areas) {
      // Unwalkable triangles keep their 0. About one in five of the others, boxes included, gets
      // area 1 to 3 in place of 255.
      if (a != 0 && next() < 0.2f) a = static_cast<uint8_t>(1 + pick(3));
    }
    compare_every_stage(s, p, &coverage);
    // HasFailure looks at the whole test, so after one bad scene the following ones would stop at
    // their first check.
    if (::testing::Test::HasFailure()) break;
  }
  // These totals over the scenes show that the seed still reaches the rarer paths; equal results
  // alone would not.
  EXPECT_GT(coverage.holes_merged, 0);
  EXPECT_GT(coverage.border_vertices, 0);
  EXPECT_GT(coverage.mixed_polygons, 0);
}

// The end is exclusive, so this runs 0 to 46: nine made scenes, 36 demo tiles, the large terrain
// and the deck. A scene added to all_scenes needs a larger range, and with fewer scenes at()
// throws. The names become test names, so they must be unique and hold just letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Scenes, OracleTest, ::testing::Range(0, 47), [](const auto& info) {
  static const std::vector<Scene> scenes = navbuild_scenes::all_scenes(Params{});
  return scenes.at(static_cast<size_t>(info.param)).name;
});

}  // namespace
