// Mod folder discovery on a case-sensitive file system: path lists of the environment, lookups without regard
// to ASCII case with the first listed entry winning, the further mods folders, and mod folders found under the
// game folder or the mods folders.
#include "con-game/mod_dirs.h"

#include <gtest/gtest.h>

#include "temp_tree.h"

namespace con {
namespace {

using testing::fixed_env;
using testing::TempTree;
namespace fs = std::filesystem;

// Only a semicolon separates entries. Quotes are dropped wherever they stand and protect the
// semicolons between them, and an unclosed quote runs to the end of the text. An empty text holds
// no entry, while a lone semicolon holds two empty ones and a bare pair of quotes holds one.
TEST(PathList, WindowsFormSplitting) {
  struct Case {
    std::string_view text;
    std::vector<std::string> entries;
  };
  const Case cases[] = {
      {"", {}},
      {"A", {"A"}},
      {"D:\\extra;E:\\more", {"D:\\extra", "E:\\more"}},
      {"A;;B", {"A", "", "B"}},
      {"A;", {"A", ""}},
      {";", {"", ""}},
      {"\"C:\\x;y\";D", {"C:\\x;y", "D"}},
      {"a\"b;c\"d;e", {"ab;cd", "e"}},
      {"\"a;b", {"a;b"}},
      {"\"\"", {""}},
      {"/games/bf 1942;/x", {"/games/bf 1942", "/x"}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_path_list(c.text), c.entries) << c.text;
}

TEST(PathList, EnvironmentIsReadAtEveryCall) {
  std::string value = "A";
  // The lambda captures value by reference, so the change between the two calls reaches hd_dir
  // only if it asks the environment again instead of keeping its first answer.
  base::EnvLookup env = [&](std::string_view name) -> std::optional<std::string> {
    if (std::string_view(name) == "CORVALISK_HD") return value;
    return std::nullopt;
  };
  EXPECT_EQ(hd_dir(env), std::vector<fs::path>{"A"});
  value = "B;C";
  EXPECT_EQ(hd_dir(env), (std::vector<fs::path>{"B", "C"}));
  EXPECT_TRUE(hd_dir(fixed_env({})).empty());
  EXPECT_TRUE(hd_dir(fixed_env({{"CORVALISK_HD", ""}})).empty());
}

TEST(NocaseLookup, FirstMatchInListingOrderWins) {
  TempTree t;
  fs::path game = t.dir("game");
  t.dir("game/BF1942");
  t.dir("game/bf1942");
  t.dir("game/Bf1942x");
  fs::path expected;
  // Listing order belongs to the file system, so the expected folder is read from a real listing
  // instead of being fixed. Where names are not told apart by case the two folders are one, and
  // the test still holds.
  for (const auto& entry : fs::directory_iterator(game)) {
    std::string name = entry.path().filename().string();
    if (name == "BF1942" || name == "bf1942") {
      expected = entry.path();
      break;
    }
  }
  // A cache of listings gives the same answers, asked twice.
  ListingCache listings;
  // The null pointer stands for a lookup without a cache. Missing and empty folder paths must give
  // no result in each round, not an exception.
  for (ListingCache* cache : {static_cast<ListingCache*>(nullptr), &listings, &listings}) {
    EXPECT_EQ(find_child_nocase(game, "bF1942", cache), expected);
    EXPECT_EQ(find_child_nocase(game, "bf194", cache), std::nullopt);
    EXPECT_EQ(find_child_nocase(game / "missing", "x", cache), std::nullopt);
    EXPECT_EQ(find_child_nocase("", "x", cache), std::nullopt);
  }
}

// The capital letter is the bytes C3 89 and the small one C3 A9. Only the ASCII letters fold, so T
// finds t, but a name that starts with the small accented letter does not find the file.
TEST(NocaseLookup, NonAsciiLettersMustMatchExactly) {
  TempTree t;
  t.file("g/\xC3\x89t\xC3\xA9.con");  // Été.con
  ListingCache listings;
  for (ListingCache* cache : {static_cast<ListingCache*>(nullptr), &listings}) {
    EXPECT_TRUE(find_child_nocase(t.root() / "g", "\xC3\x89T\xC3\xA9.CON", cache).has_value());
    EXPECT_FALSE(find_child_nocase(t.root() / "g", "\xC3\xA9t\xC3\xA9.con", cache).has_value());
  }
}

TEST(NocaseLookup, RelativePathsPartByPart) {
  TempTree t;
  fs::path game = t.dir("game");
  fs::path init = t.file("game/mods/BF1942/Init.CON", "x");
  struct Case {
    std::string_view relative;
    std::optional<fs::path> found;
  };
  // Both slash kinds separate parts and empty parts are skipped, so a path without parts is the
  // folder itself. A dot or double dot is looked up like a name, and since a directory listing
  // does not contain them, such paths find nothing.
  const Case cases[] = {
      {"Mods/bf1942/init.con", init},
      {"MODS\\Bf1942\\INIT.con", init},
      {"//Mods//bf1942/", game / "mods" / "BF1942"},
      {"", game},
      {"/", game},
      {"Mods/./bf1942", std::nullopt},
      {"Mods/bf1942/../bf1942", std::nullopt},
      {"Mods/bf1942/init.con/x", std::nullopt},
      {"Mods/dc", std::nullopt},
  };
  ListingCache listings;
  for (ListingCache* cache : {static_cast<ListingCache*>(nullptr), &listings}) {
    for (const Case& c : cases) EXPECT_EQ(resolve_path_nocase(game, c.relative, cache), c.found) << c.relative;
    EXPECT_EQ(resolve_path_nocase("", "", cache), std::nullopt);
    EXPECT_EQ(resolve_path_nocase("", "Mods", cache), std::nullopt);
  }
}

TEST(ModsDirs, EnvironmentFoldersThenPackModsFromLastToFirst) {
  TempTree t;
  fs::path a_mods = t.dir("A/Mods");
  fs::path b_mods = t.dir("B/MODS");
  t.dir("C/nothing");
  std::string a = (t.root() / "A").string(), b = (t.root() / "B").string(), c = (t.root() / "C").string();
  struct Case {
    std::string mods_dirs;
    std::string hd;
    std::vector<fs::path> expected;
  };
  // Entries of the first variable are kept as written, with repeats, empty ones and folders that
  // do not exist. Packs then add their mods folder, last pack first, unless they have none or it
  // is already listed: with A/Mods given directly and packs A and B, the result is A/Mods, B/MODS.
  const Case cases[] = {
      {"", "", {}},
      {"D:\\extra;E:\\more", "", {"D:\\extra", "E:\\more"}},
      {"", a + ";" + b, {b_mods, a_mods}},
      {"", "\"" + a + "\";;" + c + ";" + b, {b_mods, a_mods}},
      {"X;X;", a, {"X", "X", "", a_mods}},
      {a_mods.string(), a + ";" + b, {a_mods, b_mods}},
  };
  for (const Case& cs : cases) {
    std::map<std::string, std::string> vars;
    if (!cs.mods_dirs.empty()) vars["CORVALISK_MODS_DIRS"] = cs.mods_dirs;
    if (!cs.hd.empty()) vars["CORVALISK_HD"] = cs.hd;
    EXPECT_EQ(mods_dirs(fixed_env(vars)), cs.expected) << cs.mods_dirs << " | " << cs.hd;
  }
}

TEST(ModDir, GameFolderFirstThenModsFolders) {
  TempTree t;
  fs::path game = t.dir("game");
  fs::path base = t.dir("game/Mods/bf1942");
  fs::path extra = t.dir("extra");
  fs::path more = t.dir("more");
  fs::path dc = t.dir("more/DC_Final");
  t.dir("more/Extra/x");
  t.dir("more/bf1942");
  const std::vector<fs::path> folders{extra, "", more};
  struct Case {
    std::string_view relative;
    std::optional<fs::path> found;
  };
  // A mods folder is searched with the leading Mods part taken off: Mods/dc_final is not in the
  // game folder or extra, so more/DC_Final answers. That first part must match as a whole, which
  // is why Extra/x finds nothing although more/Extra/x exists.
  const Case cases[] = {
      {"Mods/bf1942", base},       {"mods/BF1942/", base},           {"Mods/dc_final", dc},
      {"Mods/DC_Final/", dc},      {"\\\\MODS\\DC_Final", dc},       {"Extra/x", std::nullopt},
      {"Mods", game / "Mods"},     {"Modsx/DC_Final", std::nullopt}, {"Mod/DC_Final", std::nullopt},
      {"Mods/none", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_mod_dir(game, folders, c.relative), c.found) << c.relative;

  // "Mods" alone resolves to the first mods folder that answers when the game folder has none; an empty
  // entry names no folder.
  fs::path bare = t.dir("bare");
  EXPECT_EQ(resolve_mod_dir(bare, folders, "Mods"), extra);
  EXPECT_EQ(resolve_mod_dir(bare, {"", more}, "mods/"), more);
  EXPECT_EQ(resolve_mod_dir(bare, {}, "Mods/DC_Final"), std::nullopt);
}

}  // namespace
}  // namespace con
