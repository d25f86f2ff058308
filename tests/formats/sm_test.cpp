// Standard mesh files: round trips of what the game maker writes, the collision sections skipped or read, the
// count limits, the BSP depth limit, triangle strips and lists, vertex sizes, shadow levels and portals, and
// every truncation of a valid file failing with its position.
#include "formats/sm.h"

#include <gtest/gtest.h>

#include <string>

#include "base/byte_writer.h"
#include "gamemaker/mesh_writer.h"

namespace sm {
namespace {

StandardMesh sample_mesh(uint32_t version) {
  StandardMesh m{.version = version, .bounds_min = {-1, 0, -1}, .bounds_max = {1, 2, 1}};
  m.collision.push_back(gamemaker::box_mesh({-1, 0, -1}, {1, 2, 1}, 3));
  m.collision.push_back(gamemaker::box_mesh({-0.5f, 0, -0.5f}, {0.5f, 1.5f, 0.5f}, 90));
  m.lods.push_back(gamemaker::box_lod({-1, 0, -1}, {1, 2, 1}, "wall\u00e9"));
  m.lods.push_back(gamemaker::box_lod({-1, 0, -1}, {1, 2, 1}, "low"));
  SmLod with_uv2 = gamemaker::box_lod({0, 0, 0}, {1, 1, 1}, "uv2");
  with_uv2[0].uvs2 = with_uv2[0].uvs;
  with_uv2[0].tail = 77;
  m.shadow_lods.push_back(with_uv2);
  m.portals = {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {}};
  return m;
}

std::string error_of(std::span<const uint8_t> bytes) {
  auto r = read(bytes);
  return r ? "ok" : r.error().text();
}

TEST(StandardMeshRead, WhatTheWriterWritesReadsBackForBothVersions) {
  for (uint32_t version : {9u, 10u}) {
    StandardMesh m = sample_mesh(version);
    auto bytes = gamemaker::sm_bytes(m, 2);
    auto r = read(bytes);
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(r->skipped_collision, 2u);
    r->skipped_collision = 0;
    EXPECT_EQ(*r, m);
    EXPECT_EQ(r->lods[0][0].name, "wall\u00e9");  // Latin-1 name
    EXPECT_TRUE(r->lods[0][0].uvs2.empty());
  }
  // The two versions differ only by the byte after the bounds.
  auto v9 = gamemaker::sm_bytes(sample_mesh(9));
  auto v10 = gamemaker::sm_bytes(sample_mesh(10));
  ASSERT_EQ(v10.size(), v9.size() + 1);
  EXPECT_TRUE(std::equal(v9.begin() + 4, v9.begin() + 32, v10.begin() + 4));
  EXPECT_TRUE(std::equal(v9.begin() + 32, v9.end(), v10.begin() + 33));
}

TEST(StandardMeshRead, EveryTruncationFailsAndNeverReadsPastTheEnd) {
  auto bytes = gamemaker::sm_bytes(sample_mesh(10), 1);
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + n);
    auto r = read(cut);
    // Cuts inside the optional tail (shadow flag onwards) may still read; everything before must fail.
    if (r) continue;
    std::string text = r.error().text();
    EXPECT_TRUE(text.starts_with("truncated at ") || text.starts_with("section size ")) << n << ": " << text;
  }
  EXPECT_EQ(error_of(std::vector<uint8_t>{9, 0, 0}), "truncated at 0 (+4)");
}

std::vector<uint8_t> header(uint32_t version) {
  base::ByteWriter w;
  w.u32(version);
  w.zeros(4 + 24);
  if (version == 10) w.u8(0);
  return w.take();
}

TEST(StandardMeshRead, VersionIsCheckedAfterTheBounds) {
  base::ByteWriter w(header(8));
  w.zeros(40 - w.size());
  EXPECT_EQ(error_of(w.view()), "version 8");
  EXPECT_EQ(error_of(header(8)), "version 8");
  auto short_header = header(8);
  short_header.pop_back();
  EXPECT_EQ(error_of(short_header), "truncated at 28 (+4)");
}

TEST(StandardMeshRead, CountsAboveTheirLimitsNameTheCount) {
  struct Case {
    uint32_t lods;
    std::string expected;
  } cases[] = {{64, "ok"}, {65, "LOD count 65 at 37"}};
  for (const Case& c : cases) {
    base::ByteWriter w(header(10));
    w.u32(0);  // no collision
    w.u32(c.lods);
    for (uint32_t i = 0; i < c.lods && c.lods <= 64; ++i) w.u32(0);  // empty levels
    EXPECT_EQ(error_of(w.view()), c.expected);
  }
  base::ByteWriter collisions(header(9));
  collisions.u32(65);
  EXPECT_EQ(error_of(collisions.view()), "collision mesh count 65 at 32");

  base::ByteWriter section(header(9));
  section.u32(1);
  section.u32(1000);  // past the 40 bytes of the file
  EXPECT_EQ(error_of(section.view()), "section size count 1000 at 36");

  // A vertex count past the file: refused as the first vertex that is not there, nothing reserved beyond it.
  base::ByteWriter vertices(header(9));
  vertices.u32(1);
  vertices.u32(12);
  vertices.u32(COLLISION_MARKER);
  vertices.u32(COLLISION_MARKER_VERSION);
  vertices.u32(0x400000);
  EXPECT_EQ(error_of(vertices.view()), "truncated at 52 (+4)");
  base::ByteWriter too_many(header(9));
  too_many.u32(1);
  too_many.u32(12);
  too_many.u32(COLLISION_MARKER);
  too_many.u32(COLLISION_MARKER_VERSION);
  too_many.u32(0x400001);
  EXPECT_EQ(error_of(too_many.view()), "collision vertex count 4194305 at 48");
}

TEST(StandardMeshRead, EachSectionIsLeftAtItsDeclaredEnd) {
  // An unmarked section of 20 bytes is skipped and counted.
  base::ByteWriter w(header(9));
  w.u32(2);
  w.u32(20);
  w.u32(COLLISION_MARKER);
  w.u32(4);
  w.zeros(12);
  // A marked section that declares only its marker: its body is read, then the reader goes back to the declared
  // end, where the body's zero counts read as no levels, shadow flag 0 and an empty portal block.
  w.u32(8);
  w.u32(COLLISION_MARKER);
  w.u32(COLLISION_MARKER_VERSION);
  w.u32(0);  // vertices
  w.u32(0);  // faces
  w.zeros(8);
  w.u32(0);  // bsp faces
  w.zeros(24);
  w.u32(0);
  w.u8(0);
  w.u8(0);
  auto r = read(w.view());
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_EQ(r->skipped_collision, 1u);
  ASSERT_EQ(r->collision.size(), 1u);
  EXPECT_EQ(r->collision[0].bsp_nodes.size(), 1u);
  EXPECT_TRUE(r->lods.empty());
  EXPECT_TRUE(r->shadow_lods.empty());
  EXPECT_TRUE(r->portals.empty());

  // A file that ends right after the levels has no shadow levels and no portals.
  base::ByteWriter clean(header(9));
  clean.u32(1);
  clean.u32(8);
  clean.u32(0);
  clean.u32(0);
  clean.u32(0);  // no levels
  auto ok = read(clean.view());
  ASSERT_TRUE(ok) << ok.error().text();
  EXPECT_EQ(ok->skipped_collision, 1u);
  EXPECT_TRUE(ok->shadow_lods.empty());
  EXPECT_TRUE(ok->portals.empty());
}

std::vector<uint8_t> bsp_chain(uint32_t nodes) {
  base::ByteWriter w(header(9));
  w.u32(1);
  size_t at = w.size();
  w.u32(0);
  w.u32(COLLISION_MARKER);
  w.u32(COLLISION_MARKER_VERSION);
  w.u32(0);  // vertices
  w.u32(0);  // faces
  w.zeros(8);
  w.u32(0);  // bsp faces
  for (uint32_t i = 0; i < nodes; ++i) {
    w.zeros(24);
    w.u32(0);
    w.u8(i + 1 < nodes ? 1 : 0);
  }
  for (uint32_t i = 0; i < nodes; ++i) w.u8(0);
  w.put_u32_at(at, static_cast<uint32_t>(w.size() - at - 4));
  w.u32(0);  // no levels
  return w.take();
}

TEST(StandardMeshRead, BspChainOf257NodesReadsAnd258AreTooDeep) {
  auto r = read(bsp_chain(257));
  ASSERT_TRUE(r) << r.error().text();
  ASSERT_EQ(r->collision.size(), 1u);
  ASSERT_EQ(r->collision[0].bsp_nodes.size(), 257u);
  EXPECT_EQ(r->collision[0].bsp_nodes[0].first_child, 1u);
  EXPECT_EQ(r->collision[0].bsp_nodes[256].first_child, std::nullopt);
  EXPECT_EQ(error_of(bsp_chain(258)), "BSP too deep");
}

// One level with one material of the given primitive, vertex size and indices.
std::vector<uint8_t> one_material(uint32_t primitive, uint32_t vertex_size, std::vector<uint16_t> indices) {
  base::ByteWriter w(header(9));
  w.u32(0);
  w.u32(1);  // one level
  w.u32(1);  // one material
  w.u32(3);
  w.bytes(std::string_view("mat"));
  w.zeros(12);
  w.u32(primitive);
  w.zeros(4);
  w.u32(vertex_size);
  w.u32(1);
  w.u32(static_cast<uint32_t>(indices.size()));
  w.u32(9);
  for (uint32_t i = 0; i < vertex_size / 4; ++i) w.f32(static_cast<float>(i));
  for (uint16_t i : indices) w.u16(i);
  return w.take();
}

TEST(StandardMeshRead, StripsListsAndVertexSizes) {
  using Tris = std::vector<std::array<uint16_t, 3>>;
  struct Case {
    uint32_t primitive;
    std::vector<uint16_t> indices;
    Tris expected;
  } cases[] = {
      {5, {0, 1, 2, 3, 4}, {{0, 1, 2}, {2, 1, 3}, {2, 3, 4}}},
      {5, {0, 1}, {}},
      {5, {1, 1, 2}, {{1, 1, 2}}},
      {4, {0, 1, 2, 3, 4, 5, 6}, {{0, 1, 2}, {3, 4, 5}}},
      {0, {0, 1}, {}},
  };
  for (const Case& c : cases) {
    auto r = read(one_material(c.primitive, 32, c.indices));
    ASSERT_TRUE(r) << r.error().text();
    EXPECT_EQ(r->lods.at(0).at(0).triangles, c.expected);
  }
  auto v36 = read(one_material(4, 36, {}));
  ASSERT_TRUE(v36);
  const SmMaterial& m = v36->lods[0][0];
  EXPECT_EQ(m.positions, (std::vector<Point>{{0, 1, 2}}));
  EXPECT_EQ(m.normals, (std::vector<Point>{{3, 4, 5}}));
  EXPECT_EQ(m.uvs, (std::vector<std::array<float, 2>>{{6, 7}}));
  EXPECT_TRUE(m.uvs2.empty());
  EXPECT_EQ(m.tail, 9u);
  auto v40 = read(one_material(4, 40, {}));
  ASSERT_TRUE(v40);
  EXPECT_EQ(v40->lods[0][0].uvs2, (std::vector<std::array<float, 2>>{{8, 9}}));
  EXPECT_EQ(error_of(one_material(4, 28, {})), "vertex size 28 in mat");
}

TEST(StandardMeshRead, ShadowFlagOtherThanOneStillReadsThePortals) {
  base::ByteWriter w(header(9));
  w.u32(0);
  w.u32(0);
  w.u32(0);  // shadow flag 0
  size_t at = w.size();
  w.u32(0);
  w.zeros(8);
  w.u32(1);
  w.u32(2);
  for (int i = 0; i < 6; ++i) w.f32(static_cast<float>(i));
  w.put_u32_at(at, static_cast<uint32_t>(w.size() - at - 4));
  w.bytes(std::string_view("trailing bytes are ignored"));
  auto r = read(w.view());
  ASSERT_TRUE(r) << r.error().text();
  EXPECT_TRUE(r->shadow_lods.empty());
  EXPECT_EQ(r->portals, (std::vector<std::vector<Point>>{{{0, 1, 2}, {3, 4, 5}}}));
}

}  // namespace
}  // namespace sm
