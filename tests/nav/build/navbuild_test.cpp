// The builder's own behaviour, on every system: each failing stage's text on bad input, the grid the game's tile
// box gives, and the same results everywhere (digests of every stage over the test scenes, the values of the
// Linux build that the oracle tests find equal to the Recast library's).
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>

#include "nav/build/navbuild.h"
#include "pipeline.h"
#include "scenes.h"

namespace {

using navbuild::Box;
using navbuild_scenes::Params;

// NaN is neither below, equal to nor above any number, so a range check such as "size <= 0" lets
// it through; that is why it gets rows of its own beside the zero and negative ones.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

// The tile is 32 m wide and its box starts 1.25 m before it. With the same margin on the far side
// that is 34.5 m, or 138 cells of 0.25 m.
TEST(NewHeightfield, TheGameTileBoxGives138CellsStartingBeforeTheTile) {
  const Params p;
  const navbuild_scenes::Scene s = navbuild_scenes::demo_tile(p, 2, 3);
  auto hf = navbuild::new_heightfield(s.box, p.cs, p.ch);
  ASSERT_TRUE(hf) << hf.error().text();
  EXPECT_EQ(hf->width, 138);
  EXPECT_EQ(hf->height, 138);
  // Exact comparison is fine here: 62.75 and 94.75 have exact float values.
  EXPECT_EQ(hf->bmin[0], 2 * 32.0f - 1.25f);
  EXPECT_EQ(hf->bmin[2], 3 * 32.0f - 1.25f);
}

TEST(NewHeightfield, RefusesBadBoxesAndCells) {
  struct Case {
    const char* what;
    Box box;
    float cs;
    float ch;
  };
  const Box good{{0, 0, 0}, {10, 10, 10}};
  // Each row breaks one thing. In "huge box" both corners are finite but their distance, 6e38,
  // overflows a float. In "less than a cell" the width is 0.4 of a cell. In the last row 6554 m at
  // 0.1 m is 65540 height steps, more than the 65535 that 16 bits hold.
  const Case cases[] = {
      {"NaN corner", {{NaN, 0, 0}, {10, 10, 10}}, 0.25f, 0.1f},
      {"infinite corner", {{0, 0, 0}, {10, INF, 10}}, 0.25f, 0.1f},
      {"no width", {{0, 0, 0}, {0, 10, 10}}, 0.25f, 0.1f},
      {"negative depth", {{0, 0, 10}, {10, 10, 0}}, 0.25f, 0.1f},
      {"no height", {{0, 5, 0}, {10, 5, 10}}, 0.25f, 0.1f},
      {"zero cell size", good, 0, 0.1f},
      {"NaN cell height", good, 0.25f, NaN},
      {"negative cell height", good, 0.25f, -0.1f},
      {"too many cells", {{0, 0, 0}, {1e6f, 10, 10}}, 0.25f, 0.1f},
      {"huge box", {{-3e38f, 0, 0}, {3e38f, 10, 10}}, 0.25f, 0.1f},
      {"less than a cell", {{0, 0, 0}, {0.1f, 10, 10}}, 0.25f, 0.1f},
      {"taller than span tops reach", {{0, -3, 0}, {10, 6551, 10}}, 0.25f, 0.1f},
  };
  for (const Case& c : cases) {
    auto hf = navbuild::new_heightfield(c.box, c.cs, c.ch);
    ASSERT_FALSE(hf) << c.what;
    EXPECT_EQ(hf.error().stage, "a heightfield") << c.what;
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the text begins with the stage's name.
    EXPECT_EQ(hf.error().text().rfind("a heightfield: ", 0), 0u) << c.what;
  }
}

// A valid field of 16 by 16 cells and 100 height steps. The tests that use it take a new one for
// each call, so spans from one call never reach the next.
navbuild::Heightfield small_field() {
  return *navbuild::new_heightfield(Box{{0, 0, 0}, {4, 10, 4}}, 0.25f, 0.1f);
}

TEST(RasteriseTriangles, RefusesBadIndicesAndCounts) {
  const std::vector<float> verts = {0, 1, 0, 4, 1, 0, 0, 1, 4};
  struct Case {
    const char* what;
    std::vector<int32_t> tris;
    std::vector<uint8_t> areas;
  };
  // There are three vertices, so the valid indices are 0 to 2, and one triangle needs exactly one
  // area byte. The last row's area list is empty because two indices make no whole triangle.
  const Case cases[] = {
      {"index past the end", {0, 1, 3}, {63}},
      {"negative index", {0, -1, 2}, {63}},
      {"area bytes missing", {0, 1, 2}, {}},
      {"indices not in threes", {0, 1}, {}},
  };
  for (const Case& c : cases) {
    navbuild::Heightfield hf = small_field();
    auto r = navbuild::rasterise_triangles(hf, verts, c.tris, c.areas, 1);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().stage, "rasterized") << c.what;
  }
  // This field never went through new_heightfield. The triangle passed with it is valid, so the
  // refusal is about the field itself.
  navbuild::Heightfield unmade;
  auto r = navbuild::rasterise_triangles(unmade, verts, std::vector<int32_t>{0, 1, 2}, std::vector<uint8_t>{1}, 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().stage, "rasterized");
}

TEST(RasteriseTriangles, CornersThatAreNotNumbersMakeNoSpansAndAreasKeepSixBits) {
  // Vertices 0 to 2 form a good triangle, 3 has a NaN, 4 an infinity, and 5 is finite but close to
  // the largest float.
  const std::vector<float> verts = {0, 1, 0, 4, 1, 0, 0, 1, 4, NaN, 1, 0, 4, INF, 4, 3e38f, -3e38f, 3e38f};
  auto spans_of = [&](std::vector<int32_t> tris) {
    navbuild::Heightfield hf = small_field();
    const std::vector<uint8_t> areas(tris.size() / 3, 255);
    EXPECT_TRUE(navbuild::rasterise_triangles(hf, verts, tris, areas, 1));
    std::vector<int> found;
    // Each column holds the index of its first span, and the spans are chained through next until
    // NO_SPAN, so this gathers the areas of the whole field.
    for (uint32_t head : hf.columns) {
      for (uint32_t s = head; s != navbuild::NO_SPAN; s = hf.spans[s].next) found.push_back(hf.spans[s].area);
    }
    return found;
  };
  // Two triangles, each with one bad corner and two good ones: a single bad corner is enough to
  // drop the triangle, and the call still succeeds.
  EXPECT_TRUE(spans_of({3, 1, 2, 4, 1, 2}).empty());
  // A triangle of huge but finite corners is clipped like any other, without overflow.
  spans_of({5, 1, 2});
  // Half the grid, the area byte 255 kept as the six bits of the walkable area.
  const std::vector<int> half = spans_of({0, 1, 2});
  // The legs are 4 m, or 16 cells, and the cells cut by the slanted side count too: the rows hold
  // 16, 15, ... 1 cells, 136 in all.
  EXPECT_EQ(half.size(), 16u * 17u / 2u);
  for (int a : half) EXPECT_EQ(a, navbuild::WALKABLE_AREA);
}

// Span heights use the span record's 16 bits: a floor 6.4 km above the box's bottom is where its triangle is, and
// so is one just below the top of the tallest box a heightfield takes.
TEST(RasteriseTriangles, SpansReachTheTopOfTheTallestBox) {
  struct Case {
    float top_m;
    float floor_m;
    int smax;
  };
  // The floors lie half a height step between two steps, away from float rounding at the edges:
  // 6400.05 m is 64000.5 steps and its top rounds up to 64001; 6553.25 m is 65532.5 and gives
  // 65533, the last step of a 6553.3 m box.
  const Case cases[] = {{6500, 6400.05f, 64001}, {6553.3f, 6553.25f, 65533}};
  for (const Case& c : cases) {
    auto hf = navbuild::new_heightfield(Box{{0, 0, 0}, {4, c.top_m, 4}}, 0.25f, 0.1f);
    ASSERT_TRUE(hf) << hf.error().text();
    const float y = c.floor_m;
    // The triangle reaches past the box so that every column is covered: its slanted side runs
    // along x + z = 8, just through the box's far corner at (4, 4).
    const std::vector<float> verts = {-1, y, -1, 9, y, -1, -1, y, 9};
    ASSERT_TRUE(navbuild::rasterise_triangles(*hf, verts, std::vector<int32_t>{0, 2, 1}, std::vector<uint8_t>{63}, 1));
    const navbuild::Span& s = hf->spans[hf->columns[0]];
    EXPECT_EQ(s.smax, c.smax) << c.top_m;
    EXPECT_EQ(s.next, navbuild::NO_SPAN);
  }
}

TEST(RasteriseTriangles, RefusesMoreSpansThanTheCap) {
  // Layers of separate spans over a big grid until the pool is full.
  navbuild::Heightfield hf = *navbuild::new_heightfield(Box{{0, 0, 0}, {1024, 100, 1024}}, 1.0f, 0.1f);
  std::vector<float> verts;
  std::vector<int32_t> tris;
  std::vector<uint8_t> areas;
  // One layer fills 1024 x 1024 columns with a span each. The division rounds down and one layer
  // is added, so the layers together always need more spans than the cap. The 100 m box has room
  // for 20 of them, the last at 96 m; a cap that needs more layers needs a taller box here.
  const int layers = static_cast<int>(navbuild::MAX_SPANS / (1024u * 1024u)) + 1;
  for (int l = 0; l < layers; ++l) {
    // Layers 5 m apart are 50 height steps apart, so their spans stay separate instead of merging
    // into one.
    const float y = 1.0f + static_cast<float>(l) * 5.0f;
    // The index of this layer's first vertex, three floats to a vertex: 0, 4, 8 and so on. Both
    // triangles of the square count from it.
    const int32_t b = static_cast<int32_t>(verts.size() / 3);
    verts.insert(verts.end(), {0, y, 0, 1024, y, 0, 1024, y, 1024, 0, y, 1024});
    tris.insert(tris.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
    areas.insert(areas.end(), {63, 63});
  }
  auto r = navbuild::rasterise_triangles(hf, verts, tris, areas, 1);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().stage, "rasterized");
  // The pool must stay within the cap even when the call fails, so the limit has to hold before a
  // span is added, not after.
  EXPECT_LE(hf.spans.size(), navbuild::MAX_SPANS);
}

TEST(BuildCompactHeightfield, RefusesAColumnOfTooManyOpenSpans) {
  navbuild::Heightfield hf = *navbuild::new_heightfield(Box{{0, 0, 0}, {1, 800, 1}}, 1.0f, 0.1f);
  std::vector<float> verts;
  std::vector<int32_t> tris;
  std::vector<uint8_t> areas;
  // Floors 2 m apart are 20 height steps apart, far more than the walkable height of 2 passed
  // below, so each one stays open and the single column gets five more than its limit.
  for (int l = 0; l < navbuild::MAX_COLUMN_SPANS + 5; ++l) {
    const float y = 1.0f + static_cast<float>(l) * 2.0f;
    const int32_t b = static_cast<int32_t>(verts.size() / 3);
    verts.insert(verts.end(), {-1, y, -1, 3, y, -1, -1, y, 3});
    tris.insert(tris.end(), {b, b + 2, b + 1});
    areas.push_back(63);
  }
  // Rasterising must succeed: the limit for one column belongs to the compact stage, and only that
  // stage may refuse.
  ASSERT_TRUE(navbuild::rasterise_triangles(hf, verts, tris, areas, 1));
  auto chf = navbuild::build_compact_heightfield(hf, 2, 1);
  ASSERT_FALSE(chf);
  EXPECT_EQ(chf.error().stage, "a compact heightfield");
  navbuild::Heightfield unmade;
  EXPECT_EQ(navbuild::build_compact_heightfield(unmade, 2, 1).error().stage, "a compact heightfield");
}

TEST(BuildRegions, RefusesAFieldWithoutItsDistances) {
  const Params p;
  const navbuild_scenes::Scene s = navbuild_scenes::all_scenes(p).front();
  navbuild::Heightfield hf = *navbuild::new_heightfield(s.box, p.cs, p.ch);
  ASSERT_TRUE(navbuild::rasterise_triangles(hf, s.verts, s.tris, s.areas, p.walkable_climb));
  auto chf = navbuild::build_compact_heightfield(hf, p.walkable_height, p.walkable_climb);
  ASSERT_TRUE(chf);
  // build_distance_field is left out on purpose. Everything before this call succeeded, so the
  // missing distances are what is refused.
  auto r = navbuild::build_regions(*chf, p.border, p.min_region_area, p.merge_region_area);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().stage, "regions");
}

// The border band is taken within the field: a negative one is none, and one of any width past the field's
// side covers all of it, so that the later stages, which take the band twice from the field's width, never overflow.
TEST(BuildRegions, TheBorderBandIsTakenWithinTheField) {
  const Params p;
  const navbuild_scenes::Scene s = navbuild_scenes::all_scenes(p).front();
  // Builds the whole field anew for each width, because build_regions writes its regions and
  // border into the field it is given.
  auto regions_with = [&](int border) {
    navbuild::Heightfield hf = *navbuild::new_heightfield(s.box, p.cs, p.ch);
    EXPECT_TRUE(navbuild::rasterise_triangles(hf, s.verts, s.tris, s.areas, p.walkable_climb));
    navbuild::CompactHeightfield chf = *navbuild::build_compact_heightfield(hf, p.walkable_height, p.walkable_climb);
    navbuild::build_distance_field(chf);
    EXPECT_TRUE(navbuild::build_regions(chf, border, p.min_region_area, p.merge_region_area));
    return chf;
  };
  const navbuild::CompactHeightfield none = regions_with(0);
  // Besides the plain -1, a value whose double does not fit a 32-bit int, so any arithmetic on it
  // before it is brought to 0 would overflow.
  for (int border : {-1, -2135756498}) {
    const navbuild::CompactHeightfield negative = regions_with(border);
    EXPECT_EQ(negative.border_size, 0) << border;
    EXPECT_EQ(negative.max_regions, none.max_regions) << border;
  }
  for (int border : {none.width, 2135756498}) {
    const navbuild::CompactHeightfield all = regions_with(border);
    // The longer side is taken, so the band covers the field in both directions even when it is
    // not square.
    EXPECT_EQ(all.border_size, std::max(all.width, all.height)) << border;
    // With the whole field inside the border no region is left to trace, so the contour stage must
    // run through and return an empty set.
    const navbuild::ContourSet cset = navbuild::build_contours(all, p.max_error, p.max_edge_len, p.contour_flags);
    EXPECT_TRUE(cset.contours.empty()) << border;
  }
}

TEST(BuildPolyMesh, RefusesPolygonsWiderThanTheCap) {
  // A polygon needs at least three corners, so 0 and 2 are refused as well as one more than the
  // cap.
  for (int nvp : {0, 2, navbuild::MAX_VERTS_PER_POLY + 1}) {
    auto mesh = navbuild::build_poly_mesh(navbuild::ContourSet{}, nvp);
    ASSERT_FALSE(mesh) << nvp;
    EXPECT_EQ(mesh.error().stage, "a polygon mesh");
  }
}

TEST(BuildDetailMesh, AMeshThatDoesNotFitItsFieldGivesNoDetail) {
  navbuild::PolyMesh mesh;
  mesh.nvp = 6;
  mesh.nverts = 3;
  mesh.npolys = 1;
  mesh.verts = {0, 0, 0, 500, 0, 0, 0, 0, 500};
  // One polygon takes twice nvp entries: six corner indices, then six for its neighbours, with
  // 0xFFFF for an unused place. Only three corners are used here.
  mesh.polys = {0, 1, 2, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  mesh.regs = {1};
  mesh.areas = {63};
  navbuild::CompactHeightfield chf;
  // The vertices lie up to 500 cells out while the field has no cells at all. This stage returns a
  // plain mesh and no error, so an empty result is how it declines.
  const navbuild::DetailMesh d = navbuild::build_detail_mesh(mesh, chf, 1.5f, 0.1f);
  EXPECT_TRUE(d.meshes.empty());
}

TEST(BuildDetailMesh, WithoutEdgeSamplesEveryPolygonIsFannedFromItsCorners) {
  // With no sample distance the polygon's outline has no samples; the polygon's own corners make the hull.
  Params p;
  p.detail_sample_dist = 0;
  auto b = navbuild_scenes::build_all(navbuild_scenes::all_scenes(p).at(2), p);
  ASSERT_TRUE(b) << b.error().text();
  // Keeps the loop below from passing with nothing to check.
  ASSERT_GT(b->pmesh.npolys, 10);
  for (int i = 0; i < b->pmesh.npolys; ++i) {
    // Counts the polygon's corners. The bound comes first in the loop's condition because a
    // polygon with all nvp corners has no end mark, and the entries after them are its neighbours.
    int n = 0;
    while (n < p.nvp && b->pmesh.polys[i * p.nvp * 2 + n] != navbuild::MESH_NULL_IDX) ++n;
    // Each polygon has four numbers in meshes; the second is its vertex count and the fourth its
    // triangle count. A fan over n corners has n - 2 triangles, so five corners give three.
    EXPECT_EQ(b->dmesh.meshes[i * 4 + 1], static_cast<uint32_t>(n));
    EXPECT_EQ(b->dmesh.meshes[i * 4 + 3], static_cast<uint32_t>(n - 2));
  }
}

// Every stage's output over every test scene, as a digest. The Windows build must give the same values; they are
// those of the Linux build, whose every stage equals the Recast library's on these scenes.
TEST(Pipeline, GivesTheSameResultsOnEverySystem) {
  struct Expected {
    const char* scene;
    uint64_t digest;
  };
  // The rows are compared by position, so they must stand in the order all_scenes returns. Any
  // change to a stage's output on a scene changes that scene's digest.
  static constexpr Expected EXPECTED[] = {
      {"flat", 0x216ce56b67be0f2full},
      {"slopes", 0xfc67f86d9645e42cull},
      {"steps", 0x2115a9b729c55326ull},
      {"overhangs", 0x0dd0ee9d6e760634ull},
      {"thin_walls", 0xc45daf14a47e0561ull},
      {"water", 0xd27e6b1e54b17e60ull},
      {"hills", 0x4951eed1fb1d9b2aull},
      {"pillars", 0x6ecde3657140ed0bull},
      {"rubble", 0x0d825afaec33fbb7ull},
      {"demo_0_0", 0xa503da6c66a49a60ull},
      {"demo_3_0", 0x32f670c90f43cce2ull},
      {"demo_6_0", 0x9f917669bdefa13dull},
      {"demo_9_0", 0xb6b62cd0ff8b70a4ull},
      {"demo_12_0", 0xf554aab6588011eeull},
      {"demo_15_0", 0xea341180a50afbd7ull},
      {"demo_0_3", 0xd662900dca051a17ull},
      {"demo_3_3", 0x6986e79554a48ca2ull},
      {"demo_6_3", 0x0abfe6aa7ffb1364ull},
      {"demo_9_3", 0x4ad18bf4b1a5e232ull},
      {"demo_12_3", 0xc9af2bcb67894d2cull},
      {"demo_15_3", 0xee4a1043b553c0a6ull},
      {"demo_0_6", 0xc853ca7747b1c627ull},
      {"demo_3_6", 0xa6cd3838ebe5ecd1ull},
      {"demo_6_6", 0xcb50d5b22c5e2dc6ull},
      {"demo_9_6", 0x61e1a0bbc4a391b4ull},
      {"demo_12_6", 0x7cd60957ab3f4939ull},
      {"demo_15_6", 0xd02a730508d4bc09ull},
      {"demo_0_9", 0x8ae569c96e685817ull},
      {"demo_3_9", 0xc767636c62edbd10ull},
      {"demo_6_9", 0x441775b5e86c3c9full},
      {"demo_9_9", 0x02f93a57d2bac513ull},
      {"demo_12_9", 0x62ab20d04aba47a5ull},
      {"demo_15_9", 0x5cfed4aaee9a8eadull},
      {"demo_0_12", 0x32228dfaf7e946f6ull},
      {"demo_3_12", 0x2c2d659d5d33aaa8ull},
      {"demo_6_12", 0xf2d73ee55423bf1full},
      {"demo_9_12", 0x561d5463cfa964b5ull},
      {"demo_12_12", 0x60a3f2cb20f3a9d5ull},
      {"demo_15_12", 0xfe6b54411182ec2full},
      {"demo_0_15", 0x129fc925a618d294ull},
      {"demo_3_15", 0x36dd7c2757f2a2bbull},
      {"demo_6_15", 0xffebae1697c2bcb9ull},
      {"demo_9_15", 0x34ebce0b8eb5a260ull},
      {"demo_12_15", 0xb1bf68ca3d661f93ull},
      {"demo_15_15", 0x6ff426e2b3e10bd5ull},
      {"terrain_2km", 0x43fc764378251114ull},
      {"deck_800m", 0xcdc961da8fe84477ull},
  };
  const Params p;
  const std::vector<navbuild_scenes::Scene> scenes = navbuild_scenes::all_scenes(p);
  // Stops on a different count, since the loop indexes both lists with the same i.
  ASSERT_EQ(scenes.size(), std::size(EXPECTED));
  for (size_t i = 0; i < scenes.size(); ++i) {
    const navbuild_scenes::Scene& s = scenes[i];
    // Shows a scene that was added, dropped or moved as a wrong name, not just as a puzzling
    // digest.
    EXPECT_EQ(s.name, EXPECTED[i].scene);
    auto b = navbuild_scenes::build_all(s, p);
    ASSERT_TRUE(b) << s.name << ": " << b.error().text();
    EXPECT_EQ(navbuild_scenes::digest(*b), EXPECTED[i].digest) << s.name;
  }
}

// Tiles built at once on four threads, each taking the next scene, give what one thread gives: the builder keeps
// no state between calls.
TEST(PipelineThreads, ScenesBuiltOnFourThreadsAtOnceGiveTheSameResults) {
  const Params p;
  const std::vector<navbuild_scenes::Scene> scenes = navbuild_scenes::all_scenes(p);
  std::vector<uint64_t> alone(scenes.size());
  // The reference values, built one after another before any worker starts.
  for (size_t i = 0; i < scenes.size(); ++i) alone[i] = navbuild_scenes::digest(*navbuild_scenes::build_all(scenes[i], p));
  // Sized in full before the threads start: each worker writes only the elements whose index it
  // took, so the vector never moves and needs no lock.
  std::vector<uint64_t> together(scenes.size(), 0);
  std::atomic<size_t> next{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t) {
    workers.emplace_back([&] {
      // next++ hands out each index once, whichever thread asks. Every worker stops at its first
      // index past the end, so the counter finishes four above the number of scenes.
      for (size_t i = next++; i < scenes.size(); i = next++) {
        together[i] = navbuild_scenes::digest(*navbuild_scenes::build_all(scenes[i], p));
      }
    });
  }
  // The workers use this function's locals by reference, so all of them must have ended before the
  // results are read and the locals go away.
  for (std::thread& w : workers) w.join();
  EXPECT_EQ(together, alone);
}

}  // namespace
