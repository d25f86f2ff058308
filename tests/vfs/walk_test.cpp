// The folder walk: its order, links followed once, loops that end, broken links, unreadable folders.
#include "vfs/walk.h"

#include <fmt/format.h>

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

TEST_F(WalkTest, AFolderLinkedIntoTwoPlacesIsListedUnderBoth) {
  fs::path mod = folder("mod"), shared = folder("shared");
  loose(shared, "s.con", "");
  loose(mod, "m.con", "");
  fs::create_directory_symlink(shared, mod / "linked");
  fs::create_directory_symlink(shared, mod / "linked_again");
  auto files = vfs::walk_dir(mod);
  ASSERT_TRUE(files);
  EXPECT_EQ(relative(*files, mod), (std::vector<std::string>{"linked/s.con", "linked_again/s.con", "m.con"}));
}

TEST_F(WalkTest, ASharedTextureFolderIsAliasedForEachLevelThatLinksIt) {
  // Two levels link one texture folder; whichever the walk meets first, each level finds its textures.
  fs::path mod = folder("mod"), shared = folder("shared_textures");
  loose(shared, "grass.dds", "g");
  for (const char* level : {"bf1942/levels/alpha", "bf1942/levels/beta"}) {
    loose(mod, std::string(level) + "/init.con", "");
    fs::create_directory_symlink(shared, mod / level / "texture");
  }
  for (const char* level : {"bf1942/levels/alpha", "bf1942/levels/beta"}) {
    vfs::Vfs v;
    mount(v, mod);
    EXPECT_EQ(vfs::alias_level_folders(v, level), 1u) << level;
    auto grass = vfs::read(v, "texture/grass.dds");
    ASSERT_TRUE(grass) << level;
    EXPECT_EQ(*grass, (base::Bytes{'g'})) << level;
  }
}

TEST_F(WalkTest, AWebOfLinksEndsAtTheEntryCap) {
  // Two links at each of twelve levels reach the bottom folder 4,096 ways: the walk stops at its cap with an
  // error that names the folder walked, not after listing every path.
  fs::path root = folder("web");
  const int levels = 12;
  for (int i = 0; i <= levels; ++i) fs::create_directories(root / fmt::format("d{}", i));
  loose(root, fmt::format("d{}/bottom.con", levels), "");
  for (int i = 0; i < levels; ++i) {
    for (const char* name : {"a", "b"}) {
      fs::create_directory_symlink(root / fmt::format("d{}", i + 1), root / fmt::format("d{}", i) / name);
    }
  }
  auto files = vfs::walk_dir(root / "d0", 1000);
  ASSERT_FALSE(files);
  EXPECT_EQ(files.error().kind, base::IoKind::InvalidData);
  EXPECT_EQ(files.error().text(), (root / "d0").string() + ": more than 1000 entries below it");
  // Below the cap the same web lists every path.
  auto small = vfs::walk_dir(root / fmt::format("d{}", levels - 3), 1000);
  ASSERT_TRUE(small) << small.error().text();
  EXPECT_EQ(small->size(), 8u);
}

TEST_F(WalkTest, ALinkInTheArchivesFolderLeadsTheArchiveWalkBackToItsModFolder) {
  // The mod folder's own walk stops at the link back to it, but the walk of its Archives folder alone goes
  // through: an archive beside the Archives folder is found there as back/extra.rfa, and mounted.
  fs::path mod = folder("mod");
  archive(mod, "objects.rfa", {{"objects/a.con", "a"}});
  const std::vector<gamemaker::RfaFile> extra = {{.name = "objects/b.con", .data = gamemaker::bytes_of("b")}};
  ASSERT_TRUE(gamemaker::write_file(mod / "extra.rfa", gamemaker::make_rfa(extra, {})));
  loose(mod, "Archives/objects/c.con", "c");
  fs::create_directory_symlink("..", mod / "Archives" / "back");
  vfs::Vfs v;
  mount(v, mod);
  EXPECT_EQ(vfs::paths(v), (std::vector<std::string>{"objects/a.con", "objects/b.con", "objects/c.con"}));
  EXPECT_EQ(read(v, "objects/b.con"), "b");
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
