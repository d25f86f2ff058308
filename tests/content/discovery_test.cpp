// Install discovery over fake trees: Wine prefixes with canned system.reg files, canned `reg` outputs, drives
// and program folders, the working folder's data/game, the filter that keeps each install once, and the choice.
#include "content/discovery.h"

#include <gtest/gtest.h>

#include "content/path_compare.h"
#include "fixture.h"

namespace discovery {
namespace {

using content::testing::fixed_env;
using content::testing::TempTree;
using content::testing::WorkingFolder;
namespace fs = std::filesystem;

// In the text itself the key's parts are separated by two backslashes, as system.reg escapes them.
// "EA Games" is spelled here in other letter case than in the plain key below, so the tests also
// need section names to match without regard to case.
constexpr std::string_view WOW_SECTION = "[Software\\\\Wow6432Node\\\\EA Games\\\\Battlefield 1942] 1700000000\n";

// The value comes back as it stands between the quotes, with its backslashes still doubled;
// wine_value_folder is what turns it into a path.
TEST(SystemReg, GameDirValueOfTheGameSection) {
  struct Case {
    std::string_view name;
    std::string text;
    std::optional<std::string> value;
  };
  // The search covers only the first matching section and ends at the next header, so in "section
  // with no value" C:\\wrong is not taken. Inside the section a GAMEDIR line without its closing
  // quote is skipped and a later one can still answer. In the last case 0xE9 followed by l is not
  // valid UTF-8 and becomes the three bytes of U+FFFD.
  const Case cases[] = {
      {"plain key", "WINE REGISTRY Version 2\n\n[Software\\\\EA GAMES\\\\Battlefield 1942] 1\n"
                    "#time=1d\n\"GAMEDIR\"=\"C:\\\\Program Files\\\\EA GAMES\\\\Battlefield 1942\"\n",
       "C:\\\\Program Files\\\\EA GAMES\\\\Battlefield 1942"},
      {"CRLF and Wow6432Node", "WINE REGISTRY Version 2\r\n" + std::string(WOW_SECTION) +
                                   "\"Language\"=\"English\"\r\n\r\n\"GAMEDIR\"=\"D:\\\\Games\\\\BF\"\r\n",
       "D:\\\\Games\\\\BF"},
      {"section with no value", std::string(WOW_SECTION) + "\"Other\"=\"x\"\n\n[Software\\\\Next] 2\n"
                                                           "\"GAMEDIR\"=\"C:\\\\wrong\"\n",
       std::nullopt},
      {"text ends first", std::string(WOW_SECTION) + "\"Other\"=\"x\"", std::nullopt},
      {"no section", "\"GAMEDIR\"=\"C:\\\\x\"\n", std::nullopt},
      {"value name in lower case is not the value", std::string(WOW_SECTION) + "\"gamedir\"=\"C:\\\\x\"\n",
       std::nullopt},
      {"value without closing quote is passed over", std::string(WOW_SECTION) + "\"GAMEDIR\"=\"C:\\\\x\n"
                                                                                "\"GAMEDIR\"=\"E:\\\\y\"\n",
       "E:\\\\y"},
      {"value without a drive", std::string(WOW_SECTION) + "\"GAMEDIR\"=\"Games\\\\BF1942\"\n", "Games\\\\BF1942"},
      {"only the first section counts", std::string(WOW_SECTION) + "[Software\\\\EA GAMES\\\\Battlefield 1942]\n"
                                                                   "\"GAMEDIR\"=\"C:\\\\second\"\n",
       std::nullopt},
      {"empty text", "", std::nullopt},
      {"invalid UTF-8 kept as U+FFFD", std::string(WOW_SECTION) + "\"GAMEDIR\"=\"C:\\\\Spi\xE9le\"\n",
       "C:\\\\Spi\xEF\xBF\xBDle"},
  };
  for (const Case& c : cases) EXPECT_EQ(system_reg_value(c.text), c.value) << c.name;
}

// The drive letter is dropped and the rest goes under drive_c, whichever letter it was:
// D:\\Games\\BF1942 gives drive_c/Games/BF1942. Only a leading drive is removed, so in x:\\a:\\b
// the second part stays as a folder named "a:".
TEST(SystemReg, ValuesLandUnderDriveC) {
  const fs::path prefix = "/home/u/.wine";
  struct Case {
    std::string_view value;
    fs::path folder;
  };
  const Case cases[] = {
      {"C:\\\\Program Files\\\\EA GAMES\\\\Battlefield 1942", prefix / "drive_c/Program Files/EA GAMES/Battlefield 1942"},
      {"D:\\\\Games\\\\BF1942", prefix / "drive_c/Games/BF1942"},
      {"Games\\\\BF1942", prefix / "drive_c/Games/BF1942"},
      {"\\\\Games\\\\BF1942", prefix / "drive_c/Games/BF1942"},
      {"x:\\\\a:\\\\b", prefix / "drive_c/a:/b"},
  };
  for (const Case& c : cases) EXPECT_EQ(wine_value_folder(prefix, c.value), c.folder) << c.value;
}

// Unlike in system.reg, the backslashes are single here and the value name matches in any letter
// case. The value is what follows REG_SZ, trimmed at its ends, with inner spaces kept.
TEST(RegOutput, GameDirLine) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::optional<std::string> value;
  };
  // The first GAMEDIR line settles the answer even when its type is wrong: a REG_DWORD line
  // followed by a good REG_SZ line gives nothing.
  const Case cases[] = {
      {"usual output", "\r\nHKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\EA GAMES\\Battlefield 1942\r\n"
                       "    GAMEDIR    REG_SZ    C:\\Program Files (x86)\\EA GAMES\\Battlefield 1942\r\n\r\n",
       "C:\\Program Files (x86)\\EA GAMES\\Battlefield 1942"},
      {"line feeds only", "\nHKEY_LOCAL_MACHINE\\Software\n    GAMEDIR    REG_SZ    D:\\BF\n", "D:\\BF"},
      {"name in lower case, tabs", "\tgamedir\tREG_SZ\tE:\\Games\\BF 1942  \n", "E:\\Games\\BF 1942"},
      {"key not found", "ERROR: The system was unable to find the specified registry key or value.\r\n",
       std::nullopt},
      {"no REG_SZ", "    GAMEDIR    REG_EXPAND_SZ    C:\\x\r\n", std::nullopt},
      {"empty value", "    GAMEDIR    REG_SZ    \r\n", std::nullopt},
      {"first GAMEDIR line decides", "    GAMEDIR    REG_DWORD    0x1\r\n    GAMEDIR    REG_SZ    C:\\x\r\n",
       std::nullopt},
      {"empty output", "", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(reg_output_value(c.text), c.value) << c.name;
}

// A folder is an install when it holds Mods/bf1942/init.con in any letter case. The bf1942 folder
// alone or a file called init.con.bak is not enough, and a missing folder or an empty path answers
// false.
TEST(Install, MarkerInAnyLetterCase) {
  TempTree t;
  t.file("a/MODS/BF1942/Init.con");
  t.file("b/Mods/bf1942/init.con.bak");
  t.dir("c/Mods/bf1942");
  t.file("d/Mods/bf1942/INIT.CON");
  EXPECT_TRUE(is_install(t.root() / "a"));
  EXPECT_FALSE(is_install(t.root() / "b"));
  EXPECT_FALSE(is_install(t.root() / "c"));
  EXPECT_TRUE(is_install(t.root() / "d"));
  EXPECT_FALSE(is_install(t.root() / "missing"));
  EXPECT_FALSE(is_install(""));
}

// Drive `letter` of a fake host, a folder in the working folder: "C:/" here, where "C:" is a plain name; on Windows,
// where "C:/" is the real drive, "drive-C/".
std::string fake_drive(char letter) {
#ifdef _WIN32
  return std::string("drive-") + letter + "/";
#else
  // The braces build a string of three characters, such as "C:/".
  return std::string{letter, ':', '/'};
#endif
}

// A host over a scratch tree: WINEPREFIX and HOME as given, canned `reg` outputs per key, drives that exist
// as fake_drive folders in the working folder.
struct FakeHost {
  std::map<std::string, std::string> env;
  std::map<std::string, std::optional<std::string>> reg;  // key -> output (none: reg cannot start)
  // The order here does not matter to the search: a test below lists E before C and still expects
  // C's folder first.
  std::vector<char> drives;
  // The keys asked for, in order, so that tests can check when the search stops asking.
  std::vector<std::string> reg_calls;

  // The functions in the returned host keep a pointer to this object, so the FakeHost must outlive
  // the host and must not be moved while it is in use.
  DiscoveryHost host() {
    return DiscoveryHost{
        .env = fixed_env(env),
        .reg_query = [this](std::string_view key) -> std::optional<std::string> {
          // Recorded before the lookup, so queries that get no output are counted as well.
          reg_calls.emplace_back(key);
          auto it = reg.find(std::string(key));
          // A key that is not in the map and a key mapped to nullopt look the same to the caller:
          // reg gave no output.
          return it == reg.end() ? std::nullopt : it->second;
        },
        .drive_root = [this](char letter) -> std::optional<fs::path> {
          // A drive that exists is given as a relative path, so tests with drives must first make
          // the scratch tree the working folder.
          if (std::find(drives.begin(), drives.end(), letter) == drives.end()) return std::nullopt;
          return fs::path(fake_drive(letter));
        },
        .search_wine = true,
    };
  }
};

// The two keys in the order in which the search asks them, with single backslashes as they are
// passed to reg_query.
const std::string WOW_KEY = "HKLM\\Software\\Wow6432Node\\EA GAMES\\Battlefield 1942";
const std::string PLAIN_KEY = "HKLM\\Software\\EA GAMES\\Battlefield 1942";

// Builds output in the form that reg_output_value reads, CRLF line ends included, with the folder
// as the value.
std::string reg_line(const fs::path& folder) { return "\r\n    GAMEDIR    REG_SZ    " + folder.string() + "\r\n"; }

TEST(FindInstall, NothingAnywhere) {
  TempTree t;
  // Makes the tree's root the working folder, which the relative drive folders and data/game are
  // looked up from.
  WorkingFolder here(t.root());
  FakeHost fake{.env = {{"HOME", t.dir("home").string()}}, .drives = {'C', 'D'}};
  std::vector<fs::path> found = find_install(fake.host());
  EXPECT_TRUE(found.empty());
  EXPECT_EQ(choose_install(std::nullopt, found), std::nullopt);
  // No key gave a value, so both were asked, the Wow6432Node one first.
  EXPECT_EQ(fake.reg_calls, (std::vector<std::string>{WOW_KEY, PLAIN_KEY}));
}

// The expected order is the WINEPREFIX prefix, HOME's .wine, the registry, the drives by letter,
// then data/game. One install is placed for each source, so a source that is skipped or moved
// changes the list.
TEST(FindInstall, CandidateOrderAcrossEverySource) {
  TempTree t;
  WorkingFolder here(t.root());
  // WINEPREFIX whose system.reg names drive D (placed under drive_c), and HOME's own .wine with a program folder.
  const fs::path prefix = t.dir("prefix");
  // The value names drive D, yet the install made for it lies in prefix/drive_c/Games, because
  // Wine values land under drive_c.
  t.file("prefix/system.reg", "WINE REGISTRY Version 2\r\n" + std::string(WOW_SECTION) +
                                  "\"GAMEDIR\"=\"D:\\\\Games\\\\Battlefield 1942\"\r\n");
  t.install("prefix/drive_c/Games/Battlefield 1942");
  t.install("home/.wine/drive_c/Program Files/Origin Games/Battlefield 1942");
  const fs::path by_registry = t.install("registry/BF1942");
  t.install(fake_drive('E') + "Program Files (x86)/EA GAMES/Battlefield 1942");
  t.install(fake_drive('C') + "Program Files/EA GAMES/Battlefield 1942");
  t.install("data/game");
  FakeHost fake{.env = {{"HOME", (t.root() / "home").string()}, {"WINEPREFIX", prefix.string()}},
                .reg = {{WOW_KEY, reg_line(by_registry)}},
                .drives = {'E', 'C'}};
  const std::vector<fs::path> expected = {
      prefix / "drive_c/Games/Battlefield 1942",
      t.root() / "home/.wine/drive_c/Program Files/Origin Games/Battlefield 1942",
      by_registry,
      fake_drive('C') + "Program Files/EA GAMES/Battlefield 1942",
      fake_drive('E') + "Program Files (x86)/EA GAMES/Battlefield 1942",
      "data/game",
  };
  std::vector<fs::path> found = find_install(fake.host());
  EXPECT_EQ(found, expected);
  // With six installs found and none configured, no choice is made.
  EXPECT_EQ(choose_install(std::nullopt, found), std::nullopt);
  // The Wow6432Node key answered, so the plain key was never asked.
  EXPECT_EQ(fake.reg_calls, std::vector<std::string>{WOW_KEY});
}

TEST(FindInstall, RegistryFallsBackToThePlainKey) {
  TempTree t;
  WorkingFolder here(t.root());
  const fs::path game = t.install("games/bf");
  struct Case {
    std::string_view name;
    std::optional<std::string> wow;
    size_t calls;
  };
  // Three ways for the first key to give no folder: no output at all, an error message, and a
  // GAMEDIR line with nothing after REG_SZ. Each must lead to a second query, for the plain key.
  const Case cases[] = {
      {"reg cannot start for the first key", std::nullopt, 2},
      {"first key missing", "ERROR: The system was unable to find the specified registry key or value.\r\n", 2},
      {"first key without a usable value", "    GAMEDIR    REG_SZ\r\n", 2},
  };
  for (const Case& c : cases) {
    // A new host for each case, so that reg_calls starts empty and the count belongs to this case
    // alone.
    FakeHost fake{.reg = {{WOW_KEY, c.wow}, {PLAIN_KEY, reg_line(game)}}};
    EXPECT_EQ(find_install(fake.host()), std::vector<fs::path>{game}) << c.name;
    EXPECT_EQ(fake.reg_calls.size(), c.calls) << c.name;
  }
}

TEST(FindInstall, EqualCandidatesKeptOnceAtTheFirstPlace) {
  TempTree t;
  WorkingFolder here(t.root());
  t.install(fake_drive('C') + "Program Files/EA GAMES/Battlefield 1942");
  // The registry spells the same folder with doubled separators and a "." component.
  const std::string spelled = fake_drive('C') + "Program Files//EA GAMES/./Battlefield 1942/";
  // The registry and drive C both lead to the one install made above, so the search meets it
  // twice.
  FakeHost fake{.reg = {{WOW_KEY, reg_line(spelled)}}, .drives = {'C'}};
  std::vector<fs::path> found = find_install(fake.host());
  ASSERT_EQ(found.size(), 1u);
  // The registry comes before the drives, so its spelling is the one kept. Comparing fs::path
  // values does not remove the "." component or the separator at the end, so this would fail if
  // the drive's spelling had been kept or the path had been tidied.
  EXPECT_EQ(found[0], spelled);
  EXPECT_EQ(choose_install(std::nullopt, found), found[0]);
}

TEST(FindInstall, WinePrefixWithoutValueGivesItsProgramFolders) {
  TempTree t;
  WorkingFolder here(t.root());
  // GAMEDIR stands only in the section of another program. Its folder is made a real install
  // below, so it would turn up in the result if the wrong section were read.
  t.file(".wine/system.reg", std::string(WOW_SECTION) + "\r\n[Software\\\\Other] 1\r\n\"GAMEDIR\"=\"C:\\\\x\"\r\n");
  t.install(".wine/drive_c/x");
  const fs::path game = t.install(".wine/drive_c/Program Files (x86)/EA GAMES/Battlefield 1942");
  // An empty WINEPREFIX adds no prefix, which leaves HOME's .wine; without a registry value its
  // program folders are searched.
  FakeHost fake{.env = {{"HOME", t.root().string()}, {"WINEPREFIX", ""}}};
  EXPECT_EQ(find_install(fake.host()), std::vector<fs::path>{game});
  // WINEPREFIX naming HOME's .wine searches that prefix once.
  FakeHost same{.env = {{"HOME", t.root().string()}, {"WINEPREFIX", (t.root() / ".wine/").string()}}};
  // The two spellings differ by a separator at the end and still count as the same prefix.
  EXPECT_EQ(wine_prefixes(same.host()).size(), 1u);
  // Where Wine is not searched, neither variable adds a prefix.
  DiscoveryHost windows = same.host();
  windows.search_wine = false;
  EXPECT_TRUE(wine_prefixes(windows).empty());
}

// The configured folder wins while it is an install, even if the search did not find it. Otherwise
// a single found install is taken, and with none or several there is no choice.
TEST(ChooseInstall, ConfiguredFolderFirstWhileItIsAnInstall) {
  TempTree t;
  const fs::path configured = t.install("configured");
  const fs::path found = t.install("found");
  const fs::path other = t.install("other");
  EXPECT_EQ(choose_install(configured, {found}), configured);
  EXPECT_EQ(choose_install(configured, {found, other}), configured);
  // Removing Mods takes the marker file away, so the folder still exists but no longer counts as
  // an install.
  fs::remove_all(configured / "Mods");
  EXPECT_EQ(choose_install(configured, {found}), found);
  EXPECT_EQ(choose_install(configured, {found, other}), std::nullopt);
  EXPECT_EQ(choose_install(std::nullopt, {}), std::nullopt);
}

}  // namespace
}  // namespace discovery

namespace discovery {
namespace {

#ifndef _WIN32
// Here there is no registry and there are no drive letters: those steps add nothing, Wine prefixes are searched.
TEST(ProcessHost, RegistryAndDrivesAddNothingWithoutThem) {
  // This is the host of the real process, not a fake, so the test can expect only what holds on
  // each machine of this kind.
  DiscoveryHost host = process_host();
  EXPECT_TRUE(host.search_wine);
  EXPECT_EQ(host.reg_query(std::string(REGISTRY_BASES[0]) + std::string(REGISTRY_KEY_TAIL)), std::nullopt);
  // With no drive roots there is nothing to put the program folders under.
  EXPECT_TRUE(program_files(host).empty());
}
#else
// Here no Wine prefix is searched, and the drives are the system's own: C: is there, as its root "C:/".
TEST(ProcessHost, DrivesAreTheSystemsOwnAndNoWinePrefixIsSearched) {
  DiscoveryHost host = process_host();
  EXPECT_FALSE(host.search_wine);
  EXPECT_TRUE(wine_prefixes(host).empty());
  EXPECT_EQ(host.drive_root('C'), std::optional<fs::path>("C:/"));
  const std::vector<fs::path> folders = program_files(host);
  // Drive C alone gives one folder for each entry of PROGRAM_FILES; other drives on the machine
  // may add more, so this is a lower bound.
  ASSERT_GE(folders.size(), PROGRAM_FILES.size());
  EXPECT_EQ(folders[0], fs::path("C:/") / PROGRAM_FILES[0]);
}
#endif

}  // namespace
}  // namespace discovery
