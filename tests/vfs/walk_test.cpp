// The folder walk: its order, links followed once, loops that end, broken links, unreadable folders.
#include "vfs/walk.h"

#include "vfs_fixture.h"

namespace vfs_test {
namespace {

using WalkTest = VfsFixture;

std::vector<std::string> relative(const std::vector<fs::path>& files, const fs::path& root) {
  std::vector<std::string> out;
  for (const fs::path& f : files) out.push_back(f.lexically_relative(root).generic_string());
  return out;
}

TEST_F(WalkTest, SortsComponentByComponent) {
  fs::path root = folder("root");
  for (const char* name : {"a-c", "a/b", "a/a/z", "B", "\xC3\xA9", "a.x"}) loose(root, name, "");
  auto files = vfs::walk_dir(root);
  ASSERT_TRUE(files) << files.error().text();
  EXPECT_EQ(relative(*files, root), (std::vector<std::string>{"B", "a/a/z", "a/b", "a-c", "a.x", "\xC3\xA9"}));
}

TEST_F(WalkTest, LinksBackToAncestorsAreNotEnteredAgain) {
  // Two links back up at every level would make a walk without memory of where it has been run forever.
  fs::path mod = folder("mod");
  loose(mod, "top.con", "");
  loose(mod, "sub/inner.con", "");
  fs::create_directory_symlink("..", mod / "sub" / "up");
  fs::create_directory_symlink("../..", mod / "sub" / "top");
  fs::create_directory_symlink(".", mod / "self");
  auto files = vfs::walk_dir(mod);
  ASSERT_TRUE(files) << files.error().text();
  EXPECT_EQ(relative(*files, mod), (std::vector<std::string>{"sub/inner.con", "top.con"}));

  vfs::Vfs v;
  mount(v, mod);
  EXPECT_EQ(vfs::paths(v), (std::vector<std::string>{"sub/inner.con", "top.con"}));
}

TEST_F(WalkTest, LinkedFoldersElsewhereAreFollowedOnce) {
  fs::path mod = folder("mod"), shared = folder("shared");
  loose(shared, "s.con", "");
  loose(mod, "m.con", "");
  fs::create_directory_symlink(shared, mod / "linked");
  fs::create_directory_symlink(shared, mod / "linked_again");
  auto files = vfs::walk_dir(mod);
  ASSERT_TRUE(files);
  auto got = relative(*files, mod);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1], "m.con");
  EXPECT_TRUE(got[0] == "linked/s.con" || got[0] == "linked_again/s.con") << got[0];
}

TEST_F(WalkTest, BrokenLinksAreFilesAndMissingFoldersFail) {
  fs::path root = folder("root");
  loose(root, "a", "");
  fs::create_symlink(root / "nowhere", root / "broken");
  auto files = vfs::walk_dir(root);
  ASSERT_TRUE(files);
  EXPECT_EQ(relative(*files, root), (std::vector<std::string>{"a", "broken"}));

  auto missing = vfs::walk_dir(folder("missing"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, base::IoKind::NotFound);
  EXPECT_EQ(missing.error().text(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace vfs_test
