// Which copy of a file the game sees: loose files, archives, patch archives, replacement archives, textures of
// replaced archives, two mounts into one file system, and the level's folder aliases.
#include <algorithm>

#include "base/platform.h"

#include "gamemaker/demo_game.h"
#include "gamemaker/vfs_demo.h"
#include "vfs_fixture.h"

namespace vfs_test {
namespace {

using MountTest = VfsFixture;

// Lookup folds the path text itself: slashes, letter case, empty and dot parts, and a part
// followed by .., which is dropped without asking whether that folder exists. No folder named a is
// made here, yet a/../textures/foo.dds still reads foo.
TEST_F(MountTest, AnySpellingOfAPathReadsTheSameFile) {
  fs::path base = folder("bf1942");
  loose(base, "textures/foo.dds", "foo");
  vfs::Vfs v;
  mount(v, base);
  for (const char* spelling : {"textures\\Foo.DDS", "Textures/foo.dds", "./textures//foo.dds", "a/../textures/foo.dds"}) {
    EXPECT_EQ(read(v, spelling), "foo") << spelling;
  }
}

TEST_F(MountTest, AMissingPathIsNotFoundWithThePathAsGiven) {
  fs::path base = folder("bf1942");
  loose(base, "a.con", "a");
  vfs::Vfs v;
  mount(v, base);
  // Called directly because the error itself is needed; the fixture's read turns a failure into
  // text that begins with '!', which other tests look for.
  auto data = vfs::read(v, "Textures\\Missing.DDS");
  ASSERT_FALSE(data);
  EXPECT_EQ(data.error().kind, base::IoKind::NotFound);
  EXPECT_EQ(data.error().text(), "Textures\\Missing.DDS");
}

TEST_F(MountTest, LooseFilesOfTheLastFurtherFolderWin) {
  fs::path base = folder("bf1942"), a = folder("a"), b = folder("b");
  loose(base, "bf1942/game/init.con", "base");
  loose(a, "bf1942/game/init.con", "a");
  loose(a, "only_a.con", "a only");
  loose(b, "BF1942/Game/Init.con", "b");
  vfs::Vfs v;
  mount(v, base, {a, b});
  EXPECT_EQ(read(v, "bf1942/game/init.con"), "b");
  EXPECT_EQ(read(v, "only_a.con"), "a only");
  auto listed = vfs::paths(v);
  EXPECT_EQ(listed, (std::vector<std::string>{"BF1942/Game/Init.con", "only_a.con"}));

  // The base folder named among the further folders is used once, as the base.
  vfs::Vfs again;
  // base / "." names the same folder in another spelling. Counted as a further folder it would
  // come last, and its init.con would beat the one from a.
  mount(again, base, {a, base / "."});
  EXPECT_EQ(read(again, "bf1942/game/init.con"), "a");
}

TEST_F(MountTest, LooseFilesUnderArchivesLoseThatPrefix) {
  fs::path base = folder("bf1942");
  loose(base, "Archives/bf1942/x.con", "x");
  loose(base, "other/loose.rfa", "not an archive, and not looked at");
  loose(base, "other/ARCHIVES/y.con", "y");
  vfs::Vfs v;
  mount(v, base);
  EXPECT_EQ(read(v, "bf1942/x.con"), "x");
  EXPECT_EQ(read(v, "archives/bf1942/x.con")[0], '!');
  EXPECT_EQ(read(v, "other/archives/y.con"), "y");
  // The exact list also shows that loose.rfa, lying outside the Archives folder, is neither opened
  // nor listed as a loose file.
  EXPECT_EQ(vfs::paths(v), (std::vector<std::string>{"bf1942/x.con", "other/ARCHIVES/y.con"}));
}

TEST_F(MountTest, ArchivePrefixIsDroppedOnlyInItsTwoSpellings) {
  fs::path base = folder("bf1942");
  // All capitals is not one of those spellings, so the file keeps its folder although lookups
  // ignore case.
  loose(base, "ARCHIVES/x.con", "x");
  vfs::Vfs v;
  mount(v, base);
  EXPECT_EQ(read(v, "archives/x.con"), "x");
  EXPECT_EQ(read(v, "x.con")[0], '!');
}

TEST_F(MountTest, HigherPatchNumbersWinBetweenArchives) {
  fs::path base = folder("bf1942");
  archive(base, "Objects.rfa", {{"all.con", "0"}, {"only0.con", "only 0"}, {"zero_one.con", "0"}});
  archive(base, "Objects_001.rfa", {{"all.con", "1"}, {"zero_one.con", "1"}});
  archive(base, "Objects_002.rfa", {{"All.con", "2"}}, gamemaker::RfaCompression::None);
  archive(base, "standardmesh_+12.rfa", {{"m.sm", "12"}});
  archive(base, "standardmesh_011.rfa", {{"m.sm", "11"}});
  // A name without a number counts as patch -1, so for n.sm the plain archive beats this one (-1
  // over -3), while for m.sm the order is 12, 11, -3.
  archive(base, "standardmesh_-03.rfa", {{"m.sm", "-3"}, {"n.sm", "-3"}});
  archive(base, "standardmesh.rfa", {{"n.sm", "none"}});
  vfs::Vfs v;
  mount(v, base);
  EXPECT_EQ(read(v, "all.con"), "2");
  EXPECT_EQ(read(v, "only0.con"), "only 0");
  EXPECT_EQ(read(v, "zero_one.con"), "1");
  EXPECT_EQ(read(v, "m.sm"), "12");
  EXPECT_EQ(read(v, "n.sm"), "none");
  // The key is the folded path; the display text comes from the winning archive, here Objects_002
  // with its capital A.
  EXPECT_EQ(v.files().at("all.con").display, "All.con");
  EXPECT_EQ(v.archives().size(), 7u);
}

TEST_F(MountTest, ArchivesInTheArchivesFolderComeBeforeNestedFolders) {
  fs::path base = folder("bf1942");
  // Both archives are called game and have no patch number, but they lie in different folders, so
  // neither replaces the other. They are only ranked: the top one wins init.con, and deep.con
  // still comes from the nested one.
  archive(base, "bf1942/game.rfa", {{"bf1942/game/init.con", "nested"}, {"bf1942/game/deep.con", "deep"}});
  archive(base, "game.rfa", {{"bf1942/game/init.con", "top"}});
  archive(base, "bf1942/levels/Berlin.rfa", {{"bf1942/levels/berlin/init.con", "level"}});
  vfs::Vfs v;
  mount(v, base);
  EXPECT_EQ(read(v, "bf1942/game/init.con"), "top");
  EXPECT_EQ(read(v, "bf1942/game/deep.con"), "deep");
  EXPECT_EQ(read(v, "bf1942/levels/Berlin/init.con"), "level");
}

TEST_F(MountTest, OnlyPatchArchivesReplaceLooseFiles) {
  fs::path base = folder("bf1942");
  loose(base, "plain.con", "loose");
  loose(base, "patched.con", "loose");
  loose(base, "negative.con", "loose");
  loose(base, "zero.con", "loose");
  archive(base, "objects.rfa", {{"plain.con", "archive"}});
  archive(base, "objects_001.rfa", {{"patched.con", "archive"}});
  // Patch numbers from 0 upwards beat loose files. This one parses as -1, the same value as a name
  // without a number, so it ranks like objects.rfa and the loose file stays.
  archive(base, "objects_-01.rfa", {{"negative.con", "archive"}});
  archive(base, "sound_000.rfa", {{"zero.con", "archive"}});  // patch number 0 is a patch too
  vfs::Vfs v;
  mount(v, base);
  EXPECT_EQ(read(v, "plain.con"), "loose");
  EXPECT_EQ(read(v, "patched.con"), "archive");
  EXPECT_EQ(read(v, "negative.con"), "loose");
  EXPECT_EQ(read(v, "zero.con"), "archive");
}

TEST_F(MountTest, AModsCopyOfABaseArchiveWinsOnlyForWhatItChanged) {
  fs::path base = folder("bf1942"), mod = folder("mymod");
  archive(base, "objects.rfa",
          {{"same.con", "S0"},
           {"changed.con", "C0"},
           {"same_size.con", "Z0"},
           {"only_base.con", "B"},
           {"only_base.dds", "DDS"},
           {"Only_Base.TGA", "TGA"}});
  archive(base, "objects_001.rfa", {{"same.con", "S1"}, {"changed.con", "C1"}, {"same_size.con", "Z1"}});
  // The name equals the base's objects.rfa apart from case, so this archive replaces that one.
  // Each file is compared with the copy it replaces: S0 equals S0, so the base's patch S1 still
  // wins, while C00 and Z9 differ and beat C1 and Z1. Z9 has the length of Z0, so comparing sizes
  // alone would miss it.
  archive(mod, "Objects.rfa", {{"same.con", "S0"}, {"changed.con", "C00"}, {"same_size.con", "Z9"}, {"new.con", "N"}},
          gamemaker::RfaCompression::Lzo1x999);
  vfs::Vfs v;
  mount(v, base, {mod});
  EXPECT_EQ(read(v, "same.con"), "S1");        // identical in the mod's copy: the base's patch stays
  EXPECT_EQ(read(v, "changed.con"), "C00");    // changed, other size
  EXPECT_EQ(read(v, "same_size.con"), "Z9");   // changed, same size
  EXPECT_EQ(read(v, "new.con"), "N");
  EXPECT_EQ(read(v, "only_base.con")[0], '!');  // the replaced archive is gone...
  EXPECT_EQ(read(v, "only_base.dds"), "DDS");   // ...but for its textures
  EXPECT_EQ(read(v, "only_base.tga"), "TGA");
  EXPECT_EQ(v.files().at("only_base.tga").display, "Only_Base.TGA");
  EXPECT_EQ(v.archives().size(), 3u);  // the base's objects_001, the mod's objects, the base's objects for textures
}

TEST_F(MountTest, ALaterFurtherFoldersArchiveReplacesAnEarlierOnes) {
  fs::path base = folder("bf1942"), a = folder("a"), b = folder("b");
  archive(base, "menu.rfa", {{"menu/base.con", "base"}, {"menu/x.dds", "base"}});
  archive(a, "menu.rfa", {{"menu/x.con", "a"}, {"menu/a.dds", "a"}});
  archive(b, "menu.rfa", {{"menu/x.con", "b"}});
  vfs::Vfs v;
  // b's menu.rfa replaces both others, so menu/base.con is gone. Textures of each replaced archive
  // remain reachable, which is why a.dds comes from a and x.dds from the base.
  mount(v, base, {a, b});
  EXPECT_EQ(read(v, "menu/x.con"), "b");
  EXPECT_EQ(read(v, "menu/base.con")[0], '!');
  EXPECT_EQ(read(v, "menu/a.dds"), "a");
  EXPECT_EQ(read(v, "menu/x.dds"), "base");
}

TEST_F(MountTest, AModsCopyOfABaseArchiveNeverTakesAFileFromAnotherModsArchive) {
  fs::path base = folder("bf1942"), a = folder("a"), b = folder("b");
  archive(base, "objects.rfa", {{"tank.con", "base"}});
  archive(a, "objects_001.rfa", {{"tank.con", "a"}});
  // b's tank.con differs from the base's, so it would beat the base's own patches, but a's patch
  // archive belongs to another further folder and keeps its higher rank.
  archive(b, "objects.rfa", {{"tank.con", "b"}, {"jeep.con", "b"}});
  vfs::Vfs v;
  mount(v, base, {a, b});
  EXPECT_EQ(read(v, "tank.con"), "a");  // a's patch archive comes first; b's copy replaces only the base's
  EXPECT_EQ(read(v, "jeep.con"), "b");
}

TEST_F(MountTest, FoldersWithoutArchivesMountTheirLooseFiles) {
  fs::path base = folder("bf1942"), mod = folder("mod");
  loose(base, "a.con", "a");
  fs::create_directories(base / "Archives");
  loose(mod, "b.con", "b");
  vfs::Vfs v;
  mount(v, base, {mod});
  EXPECT_EQ(vfs::paths(v), (std::vector<std::string>{"a.con", "b.con"}));
  EXPECT_TRUE(v.archives().empty());
}

TEST_F(MountTest, TwoMountsAccumulate) {
  fs::path first = folder("first"), second = folder("second");
  loose(first, "both.con", "first");
  loose(second, "both.con", "second");
  loose(second, "second_only.con", "second");
  loose(first, "patched.con", "first loose");
  loose(first, "unpatched.con", "first loose");
  archive(first, "objects.rfa", {{"between.con", "first"}});
  archive(second, "objects_001.rfa", {{"patched.con", "second patch"}, {"between.con", "second patch"}});
  archive(second, "objects.rfa", {{"unpatched.con", "second"}});
  vfs::Vfs v;
  mount(v, first);
  // The second mount adds to what the first left. A loose file already present stays, so both.con
  // is from first; a patch archive of the second mount still replaces a loose file of the first,
  // but its plain objects.rfa does not.
  mount(v, second);
  EXPECT_EQ(read(v, "both.con"), "first");
  EXPECT_EQ(read(v, "second_only.con"), "second");
  EXPECT_EQ(read(v, "patched.con"), "second patch");
  EXPECT_EQ(read(v, "unpatched.con"), "first loose");
  // Between archives the earlier mount wins whatever the patch number: no number in first beats 1
  // in second.
  EXPECT_EQ(read(v, "between.con"), "first");
  // Replacement by equal name works within one mount only, so first's objects.rfa stays beside
  // second's two archives.
  EXPECT_EQ(v.archives().size(), 3u);
}

TEST_F(MountTest, LevelFoldersAreAliasedToGameWidePaths) {
  fs::path base = folder("bf1942");
  const std::string level = "bf1942/levels/Berlin/";
  archive(base, "standardmesh.rfa", {{"standardmesh/x.sm", "game"}});
  archive(base, "texture.rfa", {{"texture/y.dds", "game"}});
  archive(base, "bf1942/levels/Berlin.rfa",
          {{level + "StandardMesh/x.sm", "level"},
           {level + "texture/y.dds", "level"},
           {level + "texture/z.dds", "level"},
           {level + "treemesh/t.sm", "level"},
           {level + "animatedmesh/a.sm", "level"},
           {level + "menu/texture/m.dds", "level"},
           {level + "init.con", "level"}});
  vfs::Vfs v;
  mount(v, base);
  // Seven files lie in the level. init.con is in no aliased folder and texture/y.dds already
  // exists game-wide, which leaves five aliases. The standardmesh folder behaves differently from
  // texture: the level's x.sm takes over the game's path.
  EXPECT_EQ(vfs::alias_level_folders(v, "Bf1942\\Levels\\Berlin"), 5u);
  EXPECT_EQ(read(v, "standardmesh/x.sm"), "level");
  EXPECT_EQ(read(v, "texture/y.dds"), "game");
  EXPECT_EQ(read(v, "texture/z.dds"), "level");
  EXPECT_EQ(read(v, "treemesh/t.sm"), "level");
  EXPECT_EQ(read(v, "animatedmesh/a.sm"), "level");
  EXPECT_EQ(read(v, "menu/texture/m.dds"), "level");
  EXPECT_EQ(read(v, "init.con")[0], '!');
  // An alias keeps its file's display text, so the listing shows that text twice.
  auto listed = vfs::paths(v);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), level + "StandardMesh/x.sm"), 2);
}

TEST_F(MountTest, ListingIsSortedWithoutRegardToCase) {
  fs::path base = folder("bf1942");
  for (const char* name : {"b.con", "A.con", "c/D.con", "C.con", "Ä.con"}) loose(base, name, "x");
  vfs::Vfs v;
  mount(v, base);
  // C.con comes before c/D.con because '.' sorts before '/', and Ä follows the ASCII letters.
  EXPECT_EQ(vfs::paths(v), (std::vector<std::string>{"A.con", "b.con", "C.con", "c/D.con", "Ä.con"}));
}

TEST_F(MountTest, ErrorsEndTheMount) {
  fs::path base = folder("bf1942");
  loose(base, "a.con", "a");
  vfs::Vfs v;
  auto missing = vfs::mount(v, base, std::vector<fs::path>{folder("missing")});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, base::IoKind::NotFound);

  fs::path bad = base / "Archives" / "bad.rfa";
  // Sixteen bytes whose directory offset 12 lies inside the file and whose entry count is 0, so
  // the flag 7 is the one thing wrong.
  ASSERT_TRUE(gamemaker::write_file(bad, std::vector<uint8_t>{12, 0, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  vfs::Vfs w;
  auto damaged = vfs::mount(w, base, {});
  ASSERT_FALSE(damaged);
  EXPECT_EQ(damaged.error().text(), bad.string() + ": compression flag 7");
}

TEST_F(MountTest, ACompressedArchiveWithItsFlagClearedIsRefusedEntryByEntry) {
  // Clearing the header's flag byte makes every entry's segment table look like plain data; the stored sizes that
  // differ from the entries' sizes give the damage away.
  fs::path base = folder("bf1942");
  // Bytes that do not compress, so each entry's segment table is longer than the entry.
  std::string noise(300, ' ');
  // A fixed seed and unsigned wraparound give the same bytes on every run. The remainder, 0 to 89,
  // added to '!' keeps them within printable ASCII, '!' to 'z'.
  uint32_t x = 1942;
  for (char& c : noise) c = static_cast<char>('!' + ((x = x * 1103515245u + 12345u) >> 16) % 90);
  archive(base, "Objects.rfa", {{"a.con", noise}, {"b.con", "rem b"}});
  const fs::path path = base / "Archives" / "Objects.rfa";
  auto bytes = base::read_file(path);
  ASSERT_TRUE(bytes);
  // Byte 4 is the low byte of the flag, after the four-byte directory offset. Checking for 1 first
  // proves that the archive was compressed, as otherwise clearing it would change nothing.
  ASSERT_EQ((*bytes)[4], 1);
  (*bytes)[4] = 0;
  ASSERT_TRUE(gamemaker::write_file(path, *bytes));
  vfs::Vfs v;
  // The mount succeeds, because the sizes are compared only when an entry is read.
  mount(v, base);
  for (const char* name : {"a.con", "b.con"}) {
    auto data = vfs::read(v, name);
    ASSERT_FALSE(data) << name;
    EXPECT_EQ(data.error().kind, base::IoKind::InvalidData) << name;
    EXPECT_TRUE(data.error().text().starts_with(path.string() + ": " + name + ": stored size ")) << data.error().text();
    EXPECT_TRUE(data.error().text().ends_with(" in an uncompressed archive")) << data.error().text();
  }
}

TEST_F(MountTest, TheDemoGameMountsAndReads) {
  fs::path game = folder("game");
  ASSERT_TRUE(gamemaker::make_demo_game(game));
  vfs::Vfs v;
  mount(v, gamemaker::mod_folder(game, gamemaker::DEMO_MOD));
  EXPECT_EQ(read(v, gamemaker::DEMO_PATCHED_PATH), gamemaker::DEMO_PATCHED_TEXT);
  EXPECT_GE(v.archives().size(), 4u);
  // Each path the listing gives must read back; a first character '!' would mean a failure.
  for (const std::string& path : vfs::paths(v)) EXPECT_NE(read(v, path)[0], '!') << path;
}

}  // namespace
}  // namespace vfs_test
