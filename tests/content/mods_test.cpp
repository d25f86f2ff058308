// The listing of mods and packs: each mod name once at its first place (install, mods folders, packs that are
// on from the last), init.con chains and their missing paths, pack rows, and the catalog entries missing.
#include "content/mods.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace mods {
namespace {

using content::testing::TempTree;
namespace fs = std::filesystem;

// Marks a row with "*" when from_mods_dir is set, so one comparison checks the order of the rows
// and where each came from. Mods out of packs carry the mark too, as "SWExtra*" shows.
std::vector<std::string> names(const Listing& listing) {
  std::vector<std::string> out;
  for (const auto& row : listing.mods) out.push_back(row.name + (row.from_mods_dir ? "*" : ""));
  return out;
}

// Keeps the order in which missing() hands out the entries, so the tests that compare this list
// also pin that order.
std::vector<std::string> missing_ids(const Listing& listing) {
  std::vector<std::string> out;
  for (const catalog::Entry* entry : missing(listing)) out.push_back(entry->id);
  return out;
}

TEST(Listing, EachNameOnceAtItsFirstPlace) {
  TempTree t;
  const fs::path install = t.install("game");
  t.file("game/Mods/XPack1/init.con");
  // A plain file in Mods, and below it a folder without an init.con: neither may become a row.
  t.file("game/Mods/readme.txt");
  t.dir("game/Mods/NoScript");
  // The same mod as the one in the install, in another spelling. The expected names hold only
  // "bf1942" without a mark, so the install's copy wins and case does not make a second mod.
  t.file("extra/BF1942/init.con", "game.customGameVersion bad\r\n");
  t.file("extra/Zeta/Init.Con");
  t.file("extra/alpha/INIT.CON");
  t.file("packA/Mods/SWExtra/init.con", "game.customGameVersion A\r\n");
  t.file("packB/Mods/SWExtra/init.con", "game.customGameVersion B\r\n");
  // This bf1942 has no init.con, so it adds no mod row, yet it must still show up among the mods
  // of pack B's own row.
  t.file("packB/Mods/bf1942/Archives/texture.rfa");
  config::Config config{.mods_dirs = {t.root() / "extra"},
                        .packs = {{.name = "A", .folder = t.root() / "packA"}, {.name = "B", .folder = t.root() / "packB"}},
                        .install = install};

  Listing listing = list(config, install);
  // Places come in order: the install, then the mods folder, then the packs. Within the mods
  // folder the names sort without regard to case, so alpha precedes Zeta.
  EXPECT_EQ(names(listing), (std::vector<std::string>{"bf1942", "XPack1", "alpha*", "Zeta*", "SWExtra*"}));
  // The later pack goes over the earlier one.
  EXPECT_EQ(listing.mods.back().init.custom_game_version, "B");
  // An ASSERT, because the next line indexes the packs and would read past the end of a shorter
  // list.
  ASSERT_EQ(listing.packs.size(), 2u);
  EXPECT_EQ(listing.packs[1].mods, (std::vector<std::string>{"bf1942", "SWExtra"}));

  // With B off, its SWExtra no longer hides the one in A, so the version read goes from "B" to
  // "A". Once A is off as well, no place holds SWExtra and the row disappears.
  config.packs[1].on = false;
  listing = list(config, install);
  EXPECT_EQ(listing.mods.back().init.custom_game_version, "A");
  config.packs[0].on = false;
  EXPECT_EQ(names(list(config, install)), (std::vector<std::string>{"bf1942", "XPack1", "alpha*", "Zeta*"}));
}

TEST(Listing, ModPathsThatResolveNowhereAreMissing) {
  TempTree t;
  const fs::path install = t.install("game");
  // Four paths: the mod itself, one that exists nowhere yet, one that never will, and the base
  // game with a lower-case "mods". Only the middle two may be reported missing.
  t.file("game/Mods/Chain/init.con",
         "game.addModPath Mods/Chain/\r\ngame.addModPath Mods/Other/\r\ngame.addModPath Mods/Nowhere\r\n"
         "game.addModPath mods/bf1942/\r\ngame.setCustomGameVersion 0.1\r\n");
  config::Config config{.install = install};
  // Lists anew on every call and holds config by reference, so a later change to the config or the
  // tree shows in the next call. The row is returned as a copy because the listing dies with the
  // loop. Without a Chain row the result is an empty ModRow, which fails the first expectation
  // below.
  auto chain_row = [&] {
    for (const auto& row : list(config, install).mods) {
      if (row.name == "Chain") return row;
    }
    return ModRow{};
  };
  // Missing paths keep the script's order and exact text: "Mods/Other/" still has its slash.
  EXPECT_EQ(chain_row().missing_paths, (std::vector<std::string>{"Mods/Other/", "Mods/Nowhere"}));
  // Other exists only in a configured mods folder: found there.
  t.file("more/other/init.con");
  config.mods_dirs.push_back(t.root() / "more");
  EXPECT_EQ(chain_row().missing_paths, std::vector<std::string>{"Mods/Nowhere"});
  // Only missing_paths depends on what is on disk. mod_paths keeps all four lines of the script,
  // whether they resolve or not.
  EXPECT_EQ(chain_row().init.mod_paths.size(), 4u);
  EXPECT_EQ(chain_row().init.custom_game_version, "0.1");
}

TEST(Listing, PackRowsAndMissingEntries) {
  TempTree t;
  const fs::path install = t.install("game");
  t.file("game/Mods/XPack1/init.con");
  t.file("game/Mods/xpack2/init.con");
  t.file("hd/Mods/bf1942/Settings/VideoDefault.con");
  t.file("hd/Mods/bf1942/Archives/texture.rfa");
  // One pack is off but its folder exists; the other is on but its folder was never made. The rows
  // must tell these two states apart.
  config::Config config{.packs = {{.name = "hd-base", .folder = t.root() / "hd", .on = false},
                                  {.name = "gone", .folder = t.root() / "gone"}},
                        .install = install};
  Listing listing = list(config, install);
  ASSERT_EQ(listing.packs.size(), 2u);
  // Has to stop the test on null, since the next line reads through the pointer.
  ASSERT_NE(listing.packs[0].entry, nullptr);
  EXPECT_EQ(listing.packs[0].entry->id, "hd-base");
  EXPECT_TRUE(listing.packs[0].present);
  // A pack whose folder is gone keeps its row, so the indexes still match config.packs; it just
  // has no mods and no catalog entry.
  EXPECT_FALSE(listing.packs[1].present);
  EXPECT_TRUE(listing.packs[1].mods.empty());
  EXPECT_EQ(listing.packs[1].entry, nullptr);
  // The base game and both expansions are there (in any spelling); a pack that is off still counts as present.
  EXPECT_EQ(missing_ids(listing), (std::vector<std::string>{"desertcombat", "dc_final", "dc_extended", "gcmod",
                                                             "gc_redux", "graphicsplus", "hd-skybox", "hd-xpack",
                                                             "swextra", "rtrextra"}));
  // The config still names the pack, so presence is judged by the folder on disk: hd-base joins
  // the ten ids above, which makes 11.
  fs::remove_all(t.root() / "hd");
  EXPECT_EQ(missing_ids(list(config, install)).size(), 11u);
}

TEST(Listing, UnreadableThingsContributeNothing) {
  TempTree t;
  const fs::path install = t.install("game");
  // The bytes FF FE are not valid UTF-8. The mod is still listed, because its init.con exists, but
  // nothing is read out of it.
  t.file("game/Mods/Broken/init.con", "\xFF\xFE not text");
  config::Config config{.mods_dirs = {t.root() / "not-there", ""}, .install = install};
  Listing listing = list(config, install);
  // Two rows are the base game and Broken, so neither of the configured mods folders added one or
  // stopped the listing.
  ASSERT_EQ(listing.mods.size(), 2u);
  EXPECT_EQ(listing.mods[1].name, "Broken");
  EXPECT_TRUE(listing.mods[1].init.mod_paths.empty());
  EXPECT_FALSE(listing.mods[1].init.custom_game_version);
  EXPECT_TRUE(listing.mods[1].missing_paths.empty());
}

}  // namespace
}  // namespace mods
