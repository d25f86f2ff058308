// corvalisk-fingerprints over a synthetic install: its text reads back as tables in the built-in layout, and
// the install checks as the same against them for every file it measured.
#include <gtest/gtest.h>

#include "content/fingerprint.h"
#include "gamemaker/fake_install.h"
#include "gamemaker/temp_folder.h"
#include "run_program.h"

namespace {

TEST(FingerprintTool, MeasuresAnInstallIntoTablesThatReadBack) {
  gamemaker::TempFolder tmp;
  auto root = tmp.path() / "game";
  ASSERT_TRUE(gamemaker::write_fake_install(root, gamemaker::fake_install_files()).has_value());
  auto run = content::testing::run_program(FINGERPRINTS_PROGRAM, {root.string()}, {}, tmp.path(), tmp.path());
  EXPECT_EQ(run.exit_code, 1);  // most listed files are not in the synthetic install
  auto tables = fingerprint::load(run.out);
  ASSERT_TRUE(tables.has_value()) << tables.error();
  ASSERT_EQ(tables->size(), fingerprint::tables().size());
  size_t measured = 0;
  for (size_t t = 0; t < tables->size(); ++t) {
    const auto& table = (*tables)[t];
    ASSERT_EQ(table.files.size(), fingerprint::tables()[t].files.size());
    for (size_t r = 0; r < table.files.size(); ++r) {
      EXPECT_EQ(table.files[r].path, fingerprint::tables()[t].files[r].path);
      if (table.files[r].md5) ++measured;
    }
  }
  EXPECT_EQ(measured, 10u);  // the synthetic files that carry the names of listed ones
  auto checks = fingerprint::check_all(root, *tables);
  uint64_t same = 0;
  for (const auto& c : checks) {
    same += c.same;
    EXPECT_TRUE(c.different.empty());
    EXPECT_TRUE(c.unknown.empty());
  }
  EXPECT_EQ(same, measured);
}

}  // namespace
