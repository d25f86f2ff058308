/*
 * Checks two text functions against tables of inputs: one folds a path to a single spelling, the
 * other splits an archive's file name into a lower-case name and a patch number.
 */
#include "vfs/paths.h"

#include <gtest/gtest.h>

namespace {

TEST(NormalizePath, FoldsSlashesCaseAndDotParts) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"\\Bf1942\\.\\Levels\\\\X\\..\\Init.con", "bf1942/levels/init.con"},
      {"textures\\Foo.DDS", "textures/foo.dds"},
      {"./textures//foo.dds", "textures/foo.dds"},
      {"/a/b/", "a/b"},
      {"../../a", "a"},
      {"a/../..", ""},
      {"", ""},
      {"ÄÖ/Straße", "äö/straße"},
      {"İ", "i\xCC\x87"},
  };
  // A .. at the root is dropped. Lower-casing can lengthen the text: İ, two bytes, becomes i and a
  // combining dot, three bytes.
  for (const auto& c : cases) EXPECT_EQ(vfs::normalize_path(c.in), c.out) << c.in;
}

}  // namespace

namespace {

TEST(ParseArchiveName, SplitsOffThePatchNumber) {
  struct Case {
    const char* in;
    const char* name;
    // -1 also stands for no number. The suffix is an underscore and exactly three characters, a
    // sign counting as one, so _01 and _0001 stay in the name.
    int32_t patch;
  } cases[] = {
      {"Objects_001.rfa", "objects", 1},
      {"standardmesh_+12.rfa", "standardmesh", 12},
      {"x_-03.rfa", "x", -3},
      {"bf1942_levels.rfa", "bf1942_levels", -1},
      {"a_01.rfa", "a_01", -1},
      {"a_0001.rfa", "a_0001", -1},
      {"a_999", "a", 999},
      {"a_1_002.RFA", "a_1", 2},
      {"a_002_x.rfa", "a_002_x", -1},
      {"b_+1x.rfa", "b_+1x", -1},
      {"Ärger_004.rfa", "ärger", 4},
      {"two.dots_005.rfa", "two.dots", 5},
      {".rfa", "", -1},
  };
  for (const auto& c : cases) {
    vfs::ArchiveName got = vfs::parse_archive_name(c.in);
    EXPECT_EQ(got.name, c.name) << c.in;
    EXPECT_EQ(got.patch, c.patch) << c.in;
  }
}

}  // namespace
