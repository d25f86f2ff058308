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
  for (const auto& c : cases) EXPECT_EQ(vfs::normalize_path(c.in), c.out) << c.in;
}

}  // namespace
