// The cache file's bytes: the fixed parameters, a polygon and a link written from the layout's tables, sizes of
// empty meshes, round trips, and every way a damaged file is refused (each cut, a bad flag, a bad link kind, a
// count far beyond the data, indices that would leave their lists).
#include <gtest/gtest.h>

#include <cstring>

#include "nav/navmesh/navmesh.h"

namespace {

using navmesh::NavMesh;

std::vector<uint8_t> hex(std::initializer_list<int> v) { return std::vector<uint8_t>(v.begin(), v.end()); }

// A small mesh of two tiles side by side (side 2, four tiles, two of them empty) with every list filled.
NavMesh small_mesh() {
  NavMesh m;
  m.side = 2;
  m.ymin = -1.5f;
  m.verts = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {32, 0, 0}, {33, 0, 0}, {32, 0, 1}};
  m.polys = {{.first = 0, .n = 3, .area = 63, .ground = true, .tile = 0, .detail = 0, .ndetail = 0},
             {.first = 3, .n = 3, .area = 63, .ground = false, .tile = 1, .detail = 0, .ndetail = 1}};
  m.idx = {0, 1, 2, 3, 4, 5};
  m.nei = {navmesh::NO_NEIGHBOUR, navmesh::BORDER + 2, navmesh::NO_NEIGHBOUR, navmesh::BORDER, 0xFFFFFFFF, 0xFFFFFFFF};
  m.tile_first = {0, 1, 2, 2, 2};
  m.seams = {{.a = 0, .edge = 1, .b = 1}};
  m.links = {{.a = 0, .b = 1, .from = {1, 2, 3}, .to = {4, 5, 6}, .kind = navmesh::LinkKind::Escape}};
  m.detail = {{{{32, 0, 0}, {33, 0, 0}, {32, 0, 1}}}};
  m.stats = {{{0.5f, 0, 0, 0}}, {}, {}, {}};
  return m;
}

TEST(NavmeshCodec, FixedParametersHaveTheirThirtyEightBytes) {
  const auto bytes = navmesh::encode_params(navmesh::Params{});
  EXPECT_EQ(bytes, hex({0x00, 0x00, 0x80, 0x3E, 0xCD, 0xCC, 0xCC, 0x3D, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00,
                        0x00, 0x3F, 0x00, 0x00, 0xC0, 0x3F, 0x66, 0x66, 0xE6, 0x3E, 0x00, 0x00, 0x18, 0x42,
                        0x00, 0x00, 0x38, 0x42, 0x00, 0x00, 0xC0, 0x3F, 0x01, 0x01}));
}

TEST(NavmeshCodec, PolygonAndLinkBytesFollowTheLayout) {
  NavMesh m;
  m.verts = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {2, 0, 2}, {3, 0, 3}, {4, 0, 4}, {5, 0, 5}, {6, 0, 6}, {7, 0, 7}};
  m.polys = {{.first = 7, .n = 3, .area = 255, .ground = true, .tile = 2, .detail = 0, .ndetail = 0}};
  m.links = {{.a = 0, .b = 0, .kind = navmesh::LinkKind::Escape}};
  const auto bytes = navmesh::encode(m);
  // params 38, side 4, ymin 4, verts 8 + 120, then the polygon list's count and its one polygon.
  const size_t at = 38 + 4 + 4 + 8 + 12 * 10;
  ASSERT_GE(bytes.size(), at + 8 + 19);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + 8), hex({1, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + at + 8, bytes.begin() + at + 27),
            hex({0x07, 0, 0, 0, 0x03, 0xFF, 0x01, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The link is the last element before the detail and stats lists (two empty lists of 8 bytes each).
  const size_t link_end = bytes.size() - 16;
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + link_end - 4, bytes.begin() + link_end), hex({4, 0, 0, 0}));
  EXPECT_EQ(bytes.size(), navmesh::encoded_size(m));
}

TEST(NavmeshCodec, EmptyMeshesHaveTheSizeOfTheirTileLists) {
  struct Case {
    uint32_t side;
    size_t bytes;
  };
  for (const Case& c : {Case{0, 118}, Case{1, 118 + 4 * 2 + 16 * 1}, Case{3, 118 + 4 * 10 + 16 * 9}}) {
    NavMesh m;
    m.side = c.side;
    if (c.side > 0) {
      m.tile_first.assign(uint64_t{c.side} * c.side + 1, 0);
      m.stats.assign(uint64_t{c.side} * c.side, {});
    }
    const auto bytes = navmesh::encode(m);
    EXPECT_EQ(bytes.size(), c.bytes) << "side " << c.side;
    auto back = navmesh::decode(bytes);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_TRUE(back->same_record(m));
    EXPECT_FALSE(back->height_grid);
  }
}

TEST(NavmeshCodec, AFilledMeshRoundTripsAndExtraBytesAreIgnored) {
  const NavMesh m = small_mesh();
  auto bytes = navmesh::encode(m);
  EXPECT_EQ(bytes.size(), navmesh::encoded_size(m));
  auto back = navmesh::decode(bytes);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_TRUE(back->same_record(m));
  EXPECT_EQ(back->links, m.links);
  bytes.insert(bytes.end(), {1, 2, 3, 4, 5});
  auto longer = navmesh::decode(bytes);
  ASSERT_TRUE(longer);
  EXPECT_TRUE(longer->same_record(m));
}

TEST(NavmeshCodec, EveryCutBeforeTheEndFails) {
  const auto bytes = navmesh::encode(small_mesh());
  for (size_t n = 0; n < bytes.size(); ++n) {
    auto r = navmesh::decode(std::span(bytes).first(n));
    ASSERT_FALSE(r) << "cut at " << n;
    EXPECT_EQ(r.error().kind, navmesh::DecodeErrorKind::EndOfData) << "cut at " << n;
  }
}

TEST(NavmeshCodec, DamagedValuesAreRefused) {
  const NavMesh m = small_mesh();
  const auto good = navmesh::encode(m);
  const size_t polys_at = 38 + 4 + 4 + 8 + 12 * m.verts.size() + 8;
  const size_t link_kind_at = good.size() - (8 + 36 * m.detail.size()) - (8 + 16 * m.stats.size()) - 4;
  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
    navmesh::DecodeErrorKind kind;
  };
  const Case cases[] = {
      {"detail flag 2", 36, 2, navmesh::DecodeErrorKind::BadBool},
      {"links flag 2", 37, 2, navmesh::DecodeErrorKind::BadBool},
      {"ground byte 2", polys_at + 6, 2, navmesh::DecodeErrorKind::BadBool},
      {"link kind 5", link_kind_at, 5, navmesh::DecodeErrorKind::BadLinkKind},
      {"vertex index past the vertices", polys_at + 2 * 19 + 8, 6, navmesh::DecodeErrorKind::BrokenInvariant},
      {"ring past the index list", polys_at, 9, navmesh::DecodeErrorKind::BrokenInvariant},
  };
  for (const Case& c : cases) {
    auto bytes = good;
    bytes[c.at] = c.value;
    auto r = navmesh::decode(bytes);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().kind, c.kind) << c.what;
  }
  // A tile list that runs past the polygon count and comes back to it.
  auto tiles = good;
  const size_t tile_first_at = polys_at + 19 * m.polys.size() + 2 * (8 + 4 * m.idx.size()) + 8;
  tiles[tile_first_at + 4] = 0xFF;
  auto r = navmesh::decode(tiles);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, navmesh::DecodeErrorKind::BrokenInvariant);
  auto four = good;
  four[link_kind_at] = 4;
  EXPECT_TRUE(navmesh::decode(four)) << "link kind 4 is an escape";
}

TEST(NavmeshCodec, AHugeCountFailsAtTheEndOfTheData) {
  NavMesh m;
  auto bytes = navmesh::encode(m);
  // The vertex count says 2^40 with only a few bytes behind it.
  const uint64_t count = uint64_t{1} << 40;
  std::memcpy(bytes.data() + 46, &count, 8);
  auto r = navmesh::decode(bytes);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().kind, navmesh::DecodeErrorKind::EndOfData);
  EXPECT_EQ(r.error().field, "verts");
}

TEST(NavmeshHash, LeavesOutLinkPointsSeamEdgesTileListsAndTimes) {
  const NavMesh m = small_mesh();
  const uint64_t h = navmesh::mesh_hash(m);
  NavMesh same = m;
  same.links[0].from = {9, 9, 9};
  same.seams[0].edge = 2;
  same.tile_first = {0, 0, 2, 2, 2};
  same.stats[0].secs[0] = 7;
  same.params.cell_size = 1;
  EXPECT_EQ(navmesh::mesh_hash(same), h);
  NavMesh other = m;
  other.links[0].kind = navmesh::LinkKind::Drop;
  EXPECT_NE(navmesh::mesh_hash(other), h);
  other = m;
  other.verts[0][1] = 0.5f;
  EXPECT_NE(navmesh::mesh_hash(other), h);
  EXPECT_EQ(navmesh::mesh_hash(NavMesh{}), 0xcbf29ce484222325ull);
}

}  // namespace
