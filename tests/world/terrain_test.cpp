/*
 * Checks how raw bytes become a square height grid and how that grid answers height, slope, normal
 * and segment queries. Samples are 1/256 m steps times the vertical scale, and a cell is the world
 * size divided by the sample count, so most cases use 1 m cells where a slope is just a difference
 * of two corner heights. Two kinds of query are told apart: height_at gives no value outside the
 * grid, while height_normal must give a finite result far beyond it. The world-size check comes
 * before queries, because a cell shorter than 1 m breaks the wrapped sampler.
 */
#include "world/terrain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "terrain_fixture.h"

namespace {

using world_test::example_world;
using world_test::make_world;

// Length factor for a slope of 1 along one axis: the unscaled normal (0, 1, -1) has length
// sqrt(2). It is worked out in double and narrowed once, since the normal is compared exactly.
const float INV_SQRT2 = static_cast<float>(1 / std::sqrt(2.0));

TEST(Heightmap, ReadsSquareSampleCounts) {
  struct Case {
    std::vector<uint8_t> bytes;
    std::optional<uint64_t> res;
  };
  // The sample count is the byte count halved, rounding down, and must be a nonzero square. 2000
  // bytes give 1000 samples, which lies between 31² and 32² and is refused; 2049 bytes give 1024
  // samples and a side of 32.
  std::vector<Case> cases = {
      {{}, std::nullopt},
      {{7}, std::nullopt},                         // no whole sample
      {{0x34, 0x12}, 1},
      {{0x34, 0x12, 0xFF}, 1},                      // 3 bytes: the odd last byte is ignored
      {{1, 0, 2, 0, 3, 0}, std::nullopt},           // 3 samples are not a square
      {{1, 0, 2, 0, 3, 0, 0x00, 0x80}, 2},
      {std::vector<uint8_t>(2 * 1000), std::nullopt},
      {std::vector<uint8_t>(2 * 1024 + 1), 32},
  };
  for (const auto& c : cases) {
    auto map = terrain::read_heightmap(c.bytes);
    ASSERT_EQ(map.has_value(), c.res.has_value()) << c.bytes.size() << " bytes";
    if (!map) continue;
    EXPECT_EQ(map->res, *c.res);
    EXPECT_EQ(map->samples.size(), *c.res * *c.res);
  }
  // The last sample has its top bit set, so a signed read would give -32768 instead of 32768.
  auto four = terrain::read_heightmap(std::vector<uint8_t>{1, 0, 2, 0, 3, 0, 0x00, 0x80});
  EXPECT_EQ(four->samples, (std::vector<uint16_t>{1, 2, 3, 0x8000})) << "little-endian, file order";
  EXPECT_EQ(terrain::read_heightmap(std::vector<uint8_t>{0x34, 0x12})->samples[0], 0x1234);
}

TEST(HeightAt, WorkedExample) {
  auto w = example_world();
  struct Case {
    double x, z, height, slope_x, slope_z;
  };
  // At (0.25, 0.75) the corners are 0, 1, 1 and 1 m and u < v, so the slopes are 1 - 1 = 0 and 1 -
  // 0 = 1, and the height is 0.75 × 1. These coordinates are exact in binary, which allows exact
  // comparison.
  for (auto c : {Case{0.25, 0.75, 0.75, 0, 1}, Case{0.75, 0.25, 0.75, 1, 0}, Case{0.5, 0.5, 0.5, 0, 1},
                 Case{0, 0, 5, 0, 1} /* interpolated 0 reads as the sea floor level */}) {
    auto h = terrain::height_at(w, c.x, c.z);
    ASSERT_TRUE(h) << c.x << "," << c.z;
    EXPECT_EQ(h->height_m, c.height) << c.x << "," << c.z;
    EXPECT_EQ(h->slope_x, c.slope_x) << c.x << "," << c.z;
    EXPECT_EQ(h->slope_z, c.slope_z) << c.x << "," << c.z;
  }
  auto g = w.height_normal(0.25f, 0.75f);
  EXPECT_EQ(g.height_m, 0.75f);
  EXPECT_EQ(g.normal, (base::Vec3f{-0.0f, INV_SQRT2, -INV_SQRT2}));
}

TEST(HeightAt, AnswersInsideTheGridOnlyUpToItsLastSample) {
  // 1024 samples over 2048 m: 2 m cells, the grid ends at 2046 m.
  std::vector<uint16_t> samples(1024 * 1024);
  // A ramp along x that repeats in each row. It starts at 256 so that no height is 0, which would
  // read as the sea floor; the last column is 1279 / 256 m.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint16_t>(256 + i % 1024);
  auto w = make_world(1024, 2048, samples);
  auto edge = terrain::height_at(w, 2046, 10);
  ASSERT_TRUE(edge) << "x = 2046 lies in the last cell with u = 1";
  EXPECT_EQ(edge->height_m, (256 + 1023) / 256.0);
  struct Case {
    double x, z;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN compares false with everything, so a range test that only looks for x < 0 or x > limit
  // would let it through to the cell index.
  for (auto c : {Case{2046.0001, 10}, Case{10, 2046.5}, Case{-0.0001, 10}, Case{10, -1}, Case{nan, 10},
                 Case{10, nan}, Case{std::numeric_limits<double>::infinity(), 0}}) {
    EXPECT_FALSE(terrain::height_at(w, c.x, c.z)) << c.x << "," << c.z;
  }
  EXPECT_TRUE(terrain::height_at(w, 0, 0));
  // The far corner has u = v = 1 in the last cell. Taking 2046 / 2 = 1023 as the cell index
  // instead would read a column and a row past the samples.
  EXPECT_TRUE(terrain::height_at(w, 2046, 2046));
}

TEST(HeightAt, TriangleChoiceOnTheDiagonal) {
  // Corners chosen so that each of the four triangles gives different slopes.
  // Row 0: 0, 256, 512; row 1: 768, 2048, 256; row 2: 1024, 512, 0 (× 1/256 m).
  auto w = make_world(3, 3, {0, 256, 512, 768, 2048, 256, 1024, 512, 0});
  struct Case {
    const char* what;
    double x, z, slope_x, slope_z;
  };
  // Cell (0, 0) has corners h00 = 0, h10 = 1, h01 = 3, h11 = 8, so u > v gives (1 - 0, 8 - 1) =
  // (1, 7) and u <= v gives (8 - 3, 3 - 0) = (5, 3). Cell (1, 0) has 1, 2, 8, 1, so its second
  // triangle gives (1 - 8, 1 - 2) = (-7, -1).
  for (auto c : {
           // Even cell (0, 0): u > v uses (h10 - h00, h11 - h10); u <= v uses (h11 - h01, h01 - h00).
           Case{"even, u > v", 0.6, 0.4, 1, 7},
           Case{"even, u = v takes the second triangle", 0.5, 0.5, 5, 3},
           Case{"even, u < v", 0.2, 0.7, 5, 3},
           // Odd cell (1, 0): u + v < 1 uses (h10 - h00, h01 - h00); u + v >= 1 uses (h11 - h01, h11 - h10).
           Case{"odd, u + v < 1", 1.2, 0.3, 1, 7},
           Case{"odd, u + v = 1 takes the second triangle", 1.5, 0.5, -7, -1},
           Case{"odd, u + v > 1", 1.9, 0.8, -7, -1},
       }) {
    auto h = terrain::height_at(w, c.x, c.z);
    ASSERT_TRUE(h) << c.what;
    EXPECT_EQ(h->slope_x, c.slope_x) << c.what;
    EXPECT_EQ(h->slope_z, c.slope_z) << c.what;
  }
  // On the shared diagonal both triangles agree on the height.
  EXPECT_DOUBLE_EQ(terrain::height_at(w, 0.5, 0.5)->height_m, 4);
}

TEST(HeightAt, ZeroHeightReadsAsTheSeaFloorAndScaleApplies) {
  auto w = make_world(4, 12, std::vector<uint16_t>(16, 0));
  w.sea_floor_level = 7.5;
  // Cells are 12 / 4 = 3 m, so x = 9 is the last sample and still answers.
  for (double x : {0.0, 1.3, 5.0, 9.0}) EXPECT_EQ(terrain::height_at(w, x, x / 2)->height_m, 7.5);
  w.heightmap.assign(16, 65535);
  w.y_scale = 2;
  EXPECT_EQ(terrain::height_at(w, 3, 3)->height_m, 65535 / 256.0 * 2);
  auto one = make_world(1, 4, {512});
  EXPECT_EQ(terrain::height_at(one, 0, 0)->height_m, 2) << "a one-sample grid answers only at its one point";
  EXPECT_FALSE(terrain::height_at(one, 0.5, 0));
}

TEST(WorldSize, CheckRefusesSizesThatGiveNoCell) {
  struct Case {
    double world_size;
    uint64_t res;
    const char* error;  // nullptr: accepted
  };
  const double inf = std::numeric_limits<double>::infinity();
  // The resolution needs its own limit: 1e12 m over 2^32 samples passes the size rule and is
  // refused for its resolution alone. Equality is accepted, as 1024 over 1024 shows.
  for (auto c : {
           Case{2048, 1024, nullptr},
           Case{1024, 1024, nullptr},
           Case{1, 1, nullptr},
           Case{1023.5, 1024, "terrain world size 1023.5 is not a finite number at least 1024"},
           Case{0, 1, "terrain world size 0 is not a finite number at least 1"},
           Case{-2048, 1024, "terrain world size -2048 is not a finite number at least 1024"},
           Case{std::nan(""), 1024, "terrain world size nan is not a finite number at least 1024"},
           Case{inf, 1024, "terrain world size inf is not a finite number at least 1024"},
           Case{2048, 0, "terrain resolution 0 is not between 1 and 4294967295"},
           Case{1e12, uint64_t{1} << 32, "terrain resolution 4294967296 is not between 1 and 4294967295"},
       }) {
    auto checked = terrain::check_world_size(c.world_size, c.res);
    if (c.error) {
      ASSERT_FALSE(checked) << c.world_size << " / " << c.res;
      EXPECT_EQ(checked.error(), c.error);
    } else {
      EXPECT_TRUE(checked) << c.world_size << " / " << c.res;
    }
  }
}

TEST(WorldSize, SmallWorldGivesNotANumberWithoutTheCheck) {
  // What the check guards against: 512 m over 1024 samples makes the wrapped sampler's whole-metre cell 0.
  std::vector<uint16_t> samples(1024 * 1024, 300);
  auto bad = make_world(1024, 512, samples);
  EXPECT_FALSE(terrain::check_world_size(bad.world_size, bad.res));
  // The cell of 512 / 1024 = 0.5 m loses its fraction and becomes 0, and dividing by it spoils the
  // height.
  EXPECT_TRUE(std::isnan(terrain::height_normal_wrapped(bad, -3, 5).height_m));
}

TEST(WorldSize, EveryQueryStaysFiniteOnTheSmallestAcceptedWorld) {
  // world_size = res is the smallest size the check lets through: 1 m cells on both samplers.
  for (uint64_t res : {1u, 2u, 3u, 16u}) {
    std::vector<uint16_t> samples(res * res);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<uint16_t>(97 * i % 4096);
    auto w = make_world(res, static_cast<double>(res), samples);
    ASSERT_TRUE(terrain::check_world_size(w.world_size, w.res));
    for (float x : {-1e6f, -37.5f, -1.0f, -0.25f, 0.0f, 0.5f, 1.0f, 2.75f, 15.0f, 1e6f}) {
      for (float z : {-3.5f, 0.0f, 0.9f, 7.0f, 4e5f}) {
        auto g = w.height_normal(x, z);
        EXPECT_TRUE(std::isfinite(g.height_m) && std::isfinite(g.normal.x) && std::isfinite(g.normal.y) &&
                    std::isfinite(g.normal.z))
            << "res " << res << " at " << x << "," << z;
        // Samples stay below 4096, or 16 m, so the segment starts well above the ground. A miss is
        // accepted; only a reported hit has to be finite.
        auto hit = w.segment_hit({x, 100, z}, {1.5f, -200, -0.5f});
        if (hit) {
          EXPECT_TRUE(std::isfinite(hit->point.y) && std::isfinite(hit->normal.y));
        }
      }
    }
  }
}

}  // namespace
