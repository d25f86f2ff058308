// The cover cache file: one record's bytes written out from the file's table, what decodes and what does not,
// the file's name and folder, and loading: a miss builds and saves, a hit loads the same points, and a file of
// another mesh, another generation or damaged bytes is built again, while another version text is used as it is.
#include <gtest/gtest.h>

#include <fstream>

#include "base/platform.h"
#include "cover_world.h"
#include "gamemaker/temp_folder.h"
#include "nav/cover/cover.h"

namespace cover {
namespace {

CoverPoints small_record() {
  CoverPoints c;
  c.mesh_hash = 0x0102030405060708ull;
  c.version = "1.24.0";
  c.origin_x = 16;
  c.origin_z = -32;
  c.width = 1;
  c.height = 1;
  c.starts = {0, 1};
  c.points = {CoverPoint{.pos = {1, 2, -0.5f}, .poly = 9, .low = 0x81, .high = 0x01, .roof = true}};
  return c;
}

TEST(CoverFile, TheBytesOfOneRecord) {
  const std::vector<uint8_t> want{
      1, 0, 0, 0,                                      // format
      1, 0, 0, 0,                                      // generation
      8, 7, 6, 5, 4, 3, 2, 1,                          // mesh hash
      6, 0, 0, 0, 0, 0, 0, 0, '1', '.', '2', '4', '.', '0',  // version
      0x00, 0x00, 0x80, 0x41,                          // origin x 16
      0x00, 0x00, 0x00, 0xC2,                          // origin z −32
      1, 0, 0, 0, 1, 0, 0, 0,                          // width, height
      2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,  // starts
      1, 0, 0, 0, 0, 0, 0, 0,                          // one point:
      0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0xBF,  // 1, 2, −0.5
      9, 0, 0, 0, 0x81, 0x01, 1};                                              // poly, low, high, roof
  EXPECT_EQ(encode(small_record()), want);
  auto back = decode(want);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, small_record());
}

TEST(CoverFile, WhatDoesNotDecode) {
  const auto good = encode(small_record());
  auto with = [&](size_t at, uint8_t v) {
    auto b = good;
    b[at] = v;
    return b;
  };
  const size_t roof = good.size() - 1, starts_count = 4 + 4 + 8 + 14 + 16;
  struct Case {
    std::vector<uint8_t> bytes;
    const char* why;
  };
  for (const Case& c : {Case{std::vector<uint8_t>(good.begin(), good.end() - 1), "short"},
                        Case{with(roof, 2), "roof byte 2"},
                        Case{with(16 + 8, 0xFF), "version not UTF-8"},
                        Case{with(16, 0xFF), "version longer than the file"},
                        Case{with(starts_count, 3), "starts that do not fit the grid"},
                        Case{with(starts_count + 8 + 4, 0), "starts that do not reach the points"},
                        Case{{}, "empty"}}) {
    EXPECT_FALSE(decode(c.bytes)) << c.why;
  }
  // Bytes after the record and another version text are accepted.
  auto longer = good;
  longer.push_back(0);
  EXPECT_TRUE(decode(longer));
}

TEST(CoverFile, NameAndFolder) {
  EXPECT_EQ(file_name("Gazala", 0xabcdefull), "Gazala-0000000000abcdef-g1.cover");
  EXPECT_EQ(cache_dir("/games/Battlefield 1942"), base::path_from_utf8("/games/cache/cover"));
  EXPECT_EQ(cache_dir("bf1942"), base::path_from_utf8("./cache/cover"));
}

std::vector<uint8_t> read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void write_all(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

TEST(CoverFile, MissesBuildAndSaveHitsLoad) {
  cover_tests::CoverWorld w(cover_tests::yard());
  gamemaker::TempFolder tmp;
  const auto folder = tmp.path() / "cache" / "cover";
  const auto first = load_or_build(w.solid, w.mesh, 4, folder, "yard");
  EXPECT_EQ(first.state, LoadState::Saved);
  const auto path = folder / file_name("yard", navmesh::mesh_hash(w.mesh));
  ASSERT_TRUE(std::filesystem::exists(path));
  EXPECT_EQ(read_all(path), encode(first.points));
  const auto again = load_or_build(w.solid, w.mesh, 1, folder, "yard");
  EXPECT_EQ(again.state, LoadState::Loaded);
  EXPECT_EQ(again.points, first.points);

  // The file's own points are taken on a hit: a marked one shows they were not computed again.
  CoverPoints marked = first.points;
  marked.version = "9.9";
  marked.points.at(0).roof = !marked.points.at(0).roof;
  write_all(path, encode(marked));
  const auto other_version = load_or_build(w.solid, w.mesh, 1, folder, "yard");
  EXPECT_EQ(other_version.state, LoadState::Loaded);
  EXPECT_EQ(other_version.points, marked);

  struct Miss {
    std::function<void(CoverPoints&)> change;
    const char* why;
  };
  for (const Miss& m : {Miss{[](CoverPoints& c) { c.generation = 2; }, "generation 2"},
                        Miss{[](CoverPoints& c) { c.format = 2; }, "format 2"},
                        Miss{[](CoverPoints& c) { c.mesh_hash ^= 1; }, "another mesh"}}) {
    CoverPoints changed = marked;
    m.change(changed);
    write_all(path, encode(changed));
    const auto rebuilt = load_or_build(w.solid, w.mesh, 4, folder, "yard");
    EXPECT_EQ(rebuilt.state, LoadState::Saved) << m.why;
    EXPECT_EQ(rebuilt.points, first.points) << m.why;
  }
  write_all(path, {1, 2, 3});
  EXPECT_EQ(load_or_build(w.solid, w.mesh, 4, folder, "yard").points, first.points) << "damaged";
}

TEST(CoverFile, AFolderThatCannotBeMadeLeavesThePointsInUse) {
  cover_tests::CoverWorld w(cover_tests::yard());
  gamemaker::TempFolder tmp;
  write_all(tmp.path() / "cache", {1});  // a file where the folder should be
  const auto r = load_or_build(w.solid, w.mesh, 2, tmp.path() / "cache" / "cover", "yard");
  EXPECT_EQ(r.state, LoadState::NotSaved);
  EXPECT_EQ(r.points, build(w.solid, w.mesh, 1));
}

}  // namespace
}  // namespace cover
