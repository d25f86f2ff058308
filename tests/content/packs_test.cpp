// Content folders and packs: where the content folders are, what a folder is, the scan at start (adds, keeps
// off, removes gone packs, leaves out folders content.cfg cannot hold) and how new packs are named and ordered.
#include "content/packs.h"

#include <gtest/gtest.h>

#include "content/config.h"
#include "fixture.h"

namespace packs {
namespace {

using content::testing::fixed_env;
using content::testing::TempTree;
namespace fs = std::filesystem;

TEST(ContentDirs, EnvironmentCases) {
  TempTree t;
  // The third name holds the list separator itself, so it can only be given in quotes.
  const fs::path a = t.dir("a"), b = t.dir("b"), semi = t.dir("semi;colon");
  // The three per-user places differ in their tails: LOCALAPPDATA and XDG_DATA_HOME are followed
  // by corvalisk/content, HOME by .local/share/corvalisk/content.
  const fs::path local = t.dir("local/corvalisk/content");
  const fs::path xdg = t.dir("xdg/corvalisk/content");
  const fs::path home = t.dir("home/.local/share/corvalisk/content");
  const fs::path program = t.file("bin/corvalisk-content");
  const fs::path beside = t.dir("bin/content");
  const std::string r = t.root().string();
  struct Case {
    std::string_view name;
    std::map<std::string, std::string> env;
    std::vector<fs::path> dirs;
  };
  // A set CORVALISK_CONTENT_DIRS replaces every default, even when empty; folders that do not
  // exist drop out, and "/a/" repeats "/a". Otherwise one per-user folder counts, from the first
  // of LOCALAPPDATA, XDG_DATA_HOME and HOME that is set, and the folder beside the program
  // follows.
  const Case cases[] = {
      {"empty CORVALISK_CONTENT_DIRS turns the defaults off", {{"CORVALISK_CONTENT_DIRS", ""}, {"HOME", r + "/home"}}, {}},
      {"a;b;a and a folder that is not there", {{"CORVALISK_CONTENT_DIRS", r + "/a;" + r + "/b;" + r + "/nothere;" + r + "/a/"}},
       {a, b}},
      {"quoted semicolon", {{"CORVALISK_CONTENT_DIRS", r + "/a;\"" + r + "/semi;colon\""}}, {a, semi}},
      {"CORVALISK_CONTENT alone: none", {{"CORVALISK_CONTENT", "x.cfg"}, {"LOCALAPPDATA", r + "/local"}}, {}},
      {"LOCALAPPDATA first", {{"LOCALAPPDATA", r + "/local"}, {"XDG_DATA_HOME", r + "/xdg"}, {"HOME", r + "/home"}},
       {local, beside}},
      {"XDG_DATA_HOME without LOCALAPPDATA", {{"XDG_DATA_HOME", r + "/xdg"}, {"HOME", r + "/home"}}, {xdg, beside}},
      {"HOME alone", {{"HOME", r + "/home"}}, {home, beside}},
      {"nothing set: the program's own", {}, {beside}},
  };
  for (const Case& c : cases) EXPECT_EQ(content_dirs(fixed_env(c.env), program), c.dirs) << c.name;
  // The per-user folder and the program's folder are one folder: listed once.
  const fs::path same = t.dir("one/corvalisk/content");
  // The program lies in one/corvalisk, so the content folder beside it is the very one that
  // LOCALAPPDATA leads to.
  const fs::path program2 = t.file("one/corvalisk/corvalisk-content");
  EXPECT_EQ(content_dirs(fixed_env({{"LOCALAPPDATA", r + "/one"}}), program2), std::vector<fs::path>{same});
  EXPECT_TRUE(content_dirs(fixed_env({}), std::nullopt).empty());
}

TEST(Classify, Table) {
  TempTree t;
  const fs::path install = t.install("game");
  // An init.con next to a Mods folder: the init.con decides, and the folder is a mod.
  t.file("both/init.con");
  t.dir("both/Mods/bf1942");
  // Mods is a plain file here, which must not pass for a Mods folder.
  t.file("modsfile/Mods");
  t.dir("modsfile/other");
  // Two subfolders each hold a Mods folder, so there is no single one to choose and the answer is
  // none.
  t.dir("two/x/Mods");
  t.dir("two/y/mods");
  // A single wrapper one level down is looked through, and the answer is the wrapper, not the
  // folder asked about. The notes folder beside it does not disturb this.
  t.file("one/wrapper/MODS/bf1942/Archives/texture.rfa");
  t.dir("one/notes");
  // The install already has this mod, in another spelling, so the folder changes an existing mod
  // and is a pack.
  t.file("pack/Mods/BF1942/Archives/texture.rfa");
  // The install has no SWExtra, so this brings a new mod. The answer is then the Mods folder
  // inside, the one whose children are mods.
  t.file("newmods/Mods/SWExtra/INIT.CON");
  t.dir("empty/mods");
  struct Case {
    std::string_view folder;
    std::optional<fs::path> install;
    std::optional<Kind> kind;
    std::string_view answer;  // relative to the tree
  };
  // The last rows repeat "newmods" and "empty" without an install: with nothing to compare
  // against, both count as packs and the answer is the outer folder.
  const Case cases[] = {
      {"both", install, Kind::Mod, "both"},
      {"modsfile", install, std::nullopt, ""},
      {"two", install, std::nullopt, ""},
      {"one", install, Kind::Pack, "one/wrapper"},
      {"pack", install, Kind::Pack, "pack"},
      {"newmods", install, Kind::FolderOfMods, "newmods/Mods"},
      {"empty", install, Kind::FolderOfMods, "empty/mods"},
      {"newmods", std::nullopt, Kind::Pack, "newmods"},
      {"empty", std::nullopt, Kind::Pack, "empty"},
      {"missing", install, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    std::optional<FolderKind> got = classify(t.root() / c.folder, c.install);
    // Once both sides agree on having a value, a filled got means that c.kind is filled too, so it
    // can be read below.
    ASSERT_EQ(got.has_value(), c.kind.has_value()) << c.folder;
    if (!got) continue;
    EXPECT_EQ(got->kind, *c.kind) << c.folder;
    EXPECT_EQ(got->folder, t.root() / c.answer) << c.folder;
  }
}

TEST(Names, DefaultAndUnique) {
  TempTree t;
  // Together these two files make the folder known as hd-base, whatever the case of MODS, ARCHIVES
  // and RFA. A pack that is not recognized takes its folder's name.
  t.file("hd/MODS/bf1942/Settings/VideoDefault.con");
  t.file("hd/MODS/bf1942/ARCHIVES/texture.RFA");
  t.dir("Plain Pack/Mods");
  EXPECT_EQ(default_name(t.root() / "hd"), "hd-base");
  EXPECT_EQ(default_name(t.root() / "Plain Pack"), "Plain Pack");
  EXPECT_EQ(default_name(t.root() / "Plain Pack/"), "Plain Pack");
  // Roots and a path ending in ".." give no usable last name, so a fixed word stands in.
  EXPECT_EQ(default_name("/"), "pack");
  EXPECT_EQ(default_name(t.root() / "a/.."), "pack");
  EXPECT_EQ(default_name("C:\\"), "pack");

  config::Config config;
  // A free name comes back unchanged. Taken names are compared without regard to case, but the
  // result keeps the spelling asked for: "hd" blocks "HD", which becomes "HD-2", and with "hd-2"
  // taken as well it becomes "HD-3".
  EXPECT_EQ(unique_name(config, "HD"), "HD");
  config.packs.push_back({.name = "hd", .folder = "/x"});
  EXPECT_EQ(unique_name(config, "HD"), "HD-2");
  config.packs.push_back({.name = "hd-2", .folder = "/y"});
  EXPECT_EQ(unique_name(config, "HD"), "HD-3");
  EXPECT_EQ(unique_name(config, "\xC3\x84"), "\xC3\x84");
}

// The order of the members matters: they are initialized from top to bottom, install and content
// create their folders in t, and config takes its value from install.
struct ScanTree {
  TempTree t;
  fs::path install = t.install("game");
  fs::path content = t.dir("content");
  config::Config config{.install = install};

  // discover changes config itself, so later scans in a test start from what the earlier ones left
  // there.
  PackScan scan() { return discover(config, {content}); }
};

TEST(Scan, AddsInPackOrderKeepsOffAndRemovesGone) {
  ScanTree s;
  s.t.file("content/Alpha/Mods/bf1942/Archives/x.rfa");
  // The level archive makes this a catalog pack, so it is found as "hd-skybox" and not under its
  // folder name "sky".
  s.t.file("content/sky/Mods/bf1942/Archives/bf1942/levels/El_Alamein_006.rfa");
  s.t.file("content/b/Mods/bf1942/a.con");
  s.t.file("content/A/Mods/bf1942/a.con");
  s.t.file("content/notes.txt");
  s.t.file("content/MyMod/init.con");
  s.t.dir("content/unrelated");
  // Its folder does not exist either, but it lies outside the content folder, so the scan may not
  // remove it.
  s.config.packs.push_back({.name = "by-hand", .folder = s.t.root() / "gone-by-hand"});

  PackScan first = s.scan();
  // The catalog pack comes first, then the others by lower-cased path: A, Alpha, b.
  EXPECT_EQ(first.packs_found, (std::vector<std::string>{"hd-skybox", "A", "Alpha", "b"}));
  // MyMod has an init.con of its own, so what gets added is the folder that holds it: the content
  // folder itself.
  EXPECT_EQ(first.mods_found, std::vector<fs::path>{s.content});
  EXPECT_TRUE(first.packs_gone.empty());
  // The one added by hand plus four found. New packs go behind those already there, so by-hand
  // keeps index 0 and hd-skybox gets index 1.
  ASSERT_EQ(s.config.packs.size(), 5u);
  EXPECT_EQ(s.config.packs[0].name, "by-hand");
  EXPECT_EQ(s.config.mods_dirs, std::vector<fs::path>{s.content});

  // Turned off, it stays off; a second scan with nothing new changes nothing.
  s.config.packs[1].on = false;
  // A copy of the whole config, so the comparison after the scan catches any change and not just a
  // different number of packs.
  const config::Config before = s.config;
  PackScan second = s.scan();
  EXPECT_FALSE(second.changed());
  EXPECT_EQ(s.config, before);

  // A gone pack in a content folder is removed; one added by hand stays.
  fs::remove_all(s.content / "Alpha");
  PackScan third = s.scan();
  EXPECT_EQ(third.packs_gone, std::vector<std::string>{"Alpha"});
  EXPECT_EQ(s.config.packs.size(), 4u);
  EXPECT_EQ(s.config.packs[0].name, "by-hand");
  // Index 1 is still hd-skybox, since Alpha stood behind it; removing a pack must not turn another
  // one back on.
  EXPECT_FALSE(s.config.packs[1].on);
}

TEST(Scan, NewNamesAreMadeUniqueAgainstEachOther) {
  ScanTree s;
  // Takes "hd" in advance, so neither HD folder can have its plain name. The second one must also
  // see the name just given to the first, hence HD-2 and HD-3.
  s.config.packs.push_back({.name = "hd", .folder = s.t.root() / "elsewhere"});
  s.t.file("content/HD/Mods/bf1942/x.con");
  s.t.file("content/x/HD/Mods/bf1942/x.con");  // one level down: the wrapper x holds the pack HD
  PackScan scan = s.scan();
  EXPECT_EQ(scan.packs_found, (std::vector<std::string>{"HD-2", "HD-3"}));
}

TEST(Scan, FoldersContentCfgCannotHoldAreLeftOut) {
#ifdef _WIN32
  // GTEST_SKIP returns from the test body, so on Windows none of the lines below run.
  GTEST_SKIP() << "Windows file names cannot hold \"|\" or a line break, so no such folder can be found there";
#endif
  ScanTree s;
  s.t.file("content/bad|pack/Mods/bf1942/x.con");
  s.t.file("content/line\nbreak/Mods/bf1942/x.con");
  s.t.file("content/good/Mods/bf1942/x.con");
  // NewMod lies two levels below the content folder. It adds neither a mods folder nor a skipped
  // entry: the two skipped ones are the packs above.
  s.t.file("content/mods|here/NewMod/init.con");
  PackScan scan = s.scan();
  EXPECT_EQ(scan.packs_found, std::vector<std::string>{"good"});
  EXPECT_TRUE(scan.mods_found.empty());
  ASSERT_EQ(scan.skipped.size(), 2u);
  EXPECT_EQ(scan.skipped[0].folder, s.content / "bad|pack");
  EXPECT_EQ(scan.skipped[1].folder, s.content / "line\nbreak");
  // The rule behind the skipping: every folder that reaches the config must be text that can be
  // written to content.cfg.
  for (const auto& pack : s.config.packs) EXPECT_TRUE(config::writable_text(pack.folder.string()));
}

TEST(Scan, AlreadyListedPackIsNotAddedAgain) {
  ScanTree s;
  s.t.file("content/HD/Mods/bf1942/x.con");
  // The same folder with a doubled and a trailing slash, under another name and turned off. The
  // scan must know it by its path, or HD would be added a second time and be on.
  s.config.packs.push_back({.name = "mine", .folder = s.content.string() + "//HD/", .on = false});
  PackScan scan = s.scan();
  EXPECT_FALSE(scan.changed());
  ASSERT_EQ(s.config.packs.size(), 1u);
  EXPECT_FALSE(s.config.packs[0].on);
}

// Whole components are compared, so "ContentX" does not lie in "Content" although the text starts
// alike. Either slash and either case of the drive letter will do, and one matching folder in the
// list is enough.
TEST(InContentFolder, ComponentPrefix) {
  EXPECT_TRUE(in_content_folder("C:\\Content\\HD", {"D:/x", "c:/Content"}));
  EXPECT_FALSE(in_content_folder("C:\\ContentX", {"C:\\Content"}));
  EXPECT_FALSE(in_content_folder("C:\\Content", {}));
}

}  // namespace
}  // namespace packs
