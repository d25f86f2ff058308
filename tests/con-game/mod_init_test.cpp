// The mod init chain on installs laid out on a case-sensitive file system: what init.con sets, which folders
// open_mod mounts and in which order (seen through the file each folder wins), the environment's further mods
// folders and packs, and each failure text.
#include "con-game/mod_init.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "support/test_os.h"
#include "base/error.h"
#include "con-lang/interpreter_core.h"
#include "gamemaker/rfa_writer.h"
#include "temp_tree.h"
#include "vfs/rfa.h"

namespace con {
namespace {

using testing::fixed_env;
using testing::TempTree;
namespace fs = std::filesystem;

// The folder a loose file of the Vfs came from: its path with the file's own display path removed.
std::string source_folder(const vfs::Vfs& v, std::string_view path) {
  // The files are keyed by normalized path, so callers may ask in any case, as with DEMO_ONLY.con.
  auto it = v.files().find(vfs::normalize_path(path));
  if (it == v.files().end()) return "<missing>";
  const auto* loose = std::get_if<vfs::Loose>(&it->second.source);
  if (loose == nullptr) return "<archive>";
  std::string full = loose->path.generic_string();
  std::string display = it->second.display;
  // The extra 1 removes the slash before the display path: a path ending in mods/Demo/shared.con
  // with the display path shared.con leaves the part up to mods/Demo. Because generic_string uses
  // forward slashes, callers compare with the generic form of their folder too.
  return full.substr(0, full.size() - display.size() - 1);
}

TEST(ModInit, HandlerKeepsPathsAndTheLastCustomTexts) {
  TempTree t;
  fs::path mod = t.dir("Mods/X");
  // The script mixes commands that count with ones that must be passed over without failing the
  // run: a path command without an argument, an unlisted game setting, the same method on another
  // object, and an include of a file that is not there.
  t.file("Mods/X/INIT.con",
         "game.addModPath Mods/X/\n"
         "game.setCustomGameName First\n"
         "game.customGameName \"Second name\"\n"
         "Game.AddModPath\n"
         "game.SetAddModPath Mods/Base/ ignored\n"
         "game.setCustomGameVersion 1.0\n"
         "game.customGameUrl http://x.invalid/\n"
         "game.setCustomGameInfo info\n"
         "game.setOther y\n"
         "other.addModPath Mods/Nope/\n"
         "echo hello\n"
         "run other\n"
         "include more.con\n"
         "game.addModPath Mods/Last/\n");
  // This file exists beside init.con, so the absence of Mods/FromOther/ from the result shows that
  // the run command in the script contributes no path here.
  t.file("Mods/X/other.con", "game.addModPath Mods/FromOther/\n");
  ModResult<ModInit> init = run_mod_init(mod);
  ASSERT_TRUE(init) << init.error().text();
  // SetAddModPath counts like addModPath and only its first argument is taken, so the word after
  // Mods/Base/ is lost. The bare Game.AddModPath adds no empty entry.
  EXPECT_EQ(init->mod_paths, (std::vector<std::string>{"Mods/X/", "Mods/Base/", "Mods/Last/"}));
  // The set prefix is optional for the custom texts too: customGameName replaces what
  // setCustomGameName stored, so the later command wins.
  EXPECT_EQ(init->custom_game_name, std::optional<std::string>("Second name"));
  EXPECT_EQ(init->custom_game_version, std::optional<std::string>("1.0"));
  EXPECT_EQ(init->custom_game_url, std::optional<std::string>("http://x.invalid/"));
  EXPECT_EQ(init->custom_game_info, std::optional<std::string>("info"));
}

TEST(ModInit, InitThatRunsItselfEndsAtTheDepthLimit) {
  // Each run names its paths again; the loader gets each text once, in the order first named, not hundreds of
  // thousands of them, and a chain that runs itself twice ends within its budget.
  struct Case {
    const char* script;
    std::vector<std::string> paths;
  };
  // Nested runs finish first, so the path after the run command is first named by the innermost
  // run and still comes second in the list. In the second script each run starts two more, so the
  // number of runs doubles with each level and a depth limit alone would not keep it small.
  const Case cases[] = {
      {"game.addModPath Mods/Loop/\nrun init\ngame.addModPath Mods/After/\n", {"Mods/Loop/", "Mods/After/"}},
      {"game.addModPath Mods/Loop/\nrun init\nrun init\ngame.addModPath Mods/BF1942/\n", {"Mods/Loop/", "Mods/BF1942/"}},
  };
  for (const Case& c : cases) {
    TempTree t;
    fs::path mod = t.dir("Mods/Loop");
    t.file("Mods/Loop/init.con", c.script);
    ModResult<ModInit> init = run_mod_init(mod);
    ASSERT_TRUE(init) << c.script;
    EXPECT_EQ(init->mod_paths, c.paths) << c.script;
    // Repeats of a text already held are dropped without being counted; the cut counter is for
    // distinct paths beyond the cap.
    EXPECT_EQ(init->mod_paths_cut, 0u) << c.script;
  }
}

TEST(ModInit, DistinctPathsPastTheCapAreCounted) {
  TempTree t;
  fs::path mod = t.dir("Mods/Many");
  std::string script;
  // The numbers make each path distinct, since repeated texts would be merged and the cap not
  // reached. The extra 36 is the count expected in mod_paths_cut.
  for (size_t i = 0; i < MAX_MOD_PATHS + 36; ++i) script += "game.addModPath Mods/P" + std::to_string(i) + "/\n";
  t.file("Mods/Many/init.con", script);
  ModResult<ModInit> init = run_mod_init(mod);
  ASSERT_TRUE(init);
  ASSERT_EQ(init->mod_paths.size(), MAX_MOD_PATHS);
  // Numbering starts at 0, so a last entry numbered one below the cap shows that the first paths
  // were kept and the later ones cut.
  EXPECT_EQ(init->mod_paths.back(), "Mods/P" + std::to_string(MAX_MOD_PATHS - 1) + "/");
  EXPECT_EQ(init->mod_paths_cut, 36u);
}

// The single byte E9 in the file is read as the Latin-1 character U+00E9 and comes out as its
// UTF-8 form, the bytes C3 A9.
TEST(ModInit, InitConEncodingIsPassedThroughAsLatin1) {
  TempTree t;
  fs::path mod = t.dir("Mods/E");
  t.file("Mods/E/init.con", "game.setCustomGameName Caf\xE9\n");
  ModResult<ModInit> init = run_mod_init(mod);
  ASSERT_TRUE(init);
  EXPECT_EQ(init->custom_game_name, std::optional<std::string>("Caf\xC3\xA9"));
}

TEST(OpenMod, MixedCaseInstallMountsTheChainInOrder) {
  TempTree t;
  fs::path game = t.dir("Game");
  // The mod is asked for as demo, lies in Demo and names itself DEMO, so each step of the lookup
  // has to ignore case. The result keeps the script's spelling in mod_paths, while the mounted
  // folders carry the spelling on disk.
  t.file("Game/mods/Demo/Init.CON", "game.addModPath mods/DEMO/\ngame.addModPath Mods/BF1942/\n");
  t.file("Game/mods/Demo/shared.con", "demo");
  t.file("Game/mods/Demo/demo_only.con");
  t.file("Game/mods/bf1942/Archives/shared.con", "base");
  t.file("Game/mods/bf1942/Archives/bf1942/game/init.con");
  // This init.con must not be run when demo is opened: its path differs in case from the one demo
  // names, so it would show up as a third entry in mod_paths.
  t.file("Game/mods/bf1942/init.con", "game.addModPath Mods/bf1942/\n");
  ModResult<OpenMod> opened = open_mod(game, "demo", fixed_env({}));
  ASSERT_TRUE(opened) << opened.error().text();
  EXPECT_EQ(opened->mod_paths, (std::vector<std::string>{"mods/DEMO/", "Mods/BF1942/"}));
  // Both mounts hold shared.con, and the path named first in init.con wins.
  EXPECT_EQ(source_folder(opened->vfs, "shared.con"), (game / "mods/Demo").generic_string());
  EXPECT_EQ(source_folder(opened->vfs, "DEMO_ONLY.con"), (game / "mods/Demo").generic_string());
  // The content of Archives is mounted at the top, so the file is found without an Archives part
  // in its path, and the folder it came from includes that part.
  EXPECT_EQ(source_folder(opened->vfs, "bf1942/game/init.con"), (game / "mods/bf1942/Archives").generic_string());
}

TEST(OpenMod, ModFoldersThatDifferOnlyInCaseTakeTheFirstListed) {
  TempTree t;
  // On a file system that folds case the two mod folders would be one, and the second init.con
  // would overwrite the first.
  if (!test_os::names_differ_by_case(t.root())) GTEST_SKIP() << "this file system does not tell names apart by case";
  fs::path game = t.dir("game");
  t.file("game/Mods/BF1942/init.con", "game.addModPath Mods/BF1942/upper\n");
  t.file("game/Mods/BF1942/upper/u.con");
  t.file("game/Mods/bf1942/init.con", "game.addModPath Mods/bf1942/lower\n");
  t.file("game/Mods/bf1942/lower/l.con");
  // Which folder is listed first is up to the file system, so the test asks the lookup and accepts
  // either outcome. The paths upper and lower each exist in one folder only, so init.con and the
  // mod path have to be resolved through the same folder for the open to succeed.
  fs::path first = *find_child_nocase(game / "Mods", "Bf1942");
  ModResult<OpenMod> opened = open_mod(game, "bf1942", fixed_env({}));
  ASSERT_TRUE(opened) << opened.error().text();
  if (first.filename() == "BF1942") {
    EXPECT_EQ(opened->mod_paths, std::vector<std::string>{"Mods/BF1942/upper"});
    EXPECT_EQ(source_folder(opened->vfs, "u.con"), (game / "Mods/BF1942/upper").generic_string());
  } else {
    EXPECT_EQ(opened->mod_paths, std::vector<std::string>{"Mods/bf1942/lower"});
    EXPECT_EQ(source_folder(opened->vfs, "l.con"), (game / "Mods/bf1942/lower").generic_string());
  }
  // Just the named subfolder is mounted, so neither init.con counts, and a second file would mean
  // that the other mod folder was mixed in.
  EXPECT_EQ(opened->vfs.files().size(), 1u);
}

TEST(OpenMod, EnvironmentModsFoldersAndPackOverlays) {
  TempTree t;
  fs::path game = t.dir("game");
  t.dir("game/Mods");
  // A mods folder whose name holds ";", given quoted; an empty entry; then the folder holding the mod.
  fs::path odd = t.dir("odd;dir");
  fs::path more = t.dir("more");
  // The three paths each lie in a different place: the first in more, the second in the game
  // folder, the third in the folder with the semicolon in its name.
  t.file("more/DC_Final/init.con",
         "game.addModPath Mods/DC_Final/\ngame.addModPath Mods/bf1942/\ngame.addModPath Mods/Odd/\n");
  t.file("more/DC_Final/who.con", "dc");
  t.file("more/DC_Final/dc.con");
  t.file("odd;dir/Odd/odd.con");
  t.file("game/Mods/BF1942/who.con", "base");
  t.file("game/Mods/BF1942/base.con");
  // Packs A and B: B's Mods folder is a further mods folder; both overlay the mod paths they hold.
  t.file("A/Mods/DC_Final/who.con", "A");
  t.file("A/Mods/DC_Final/a.con");
  t.file("A/Mods/bf1942/base.con", "A base");
  t.file("B/MODS/dc_final/who.con", "B");
  t.file("B/MODS/dc_final/b.con");
  // This splits into the odd;dir folder, an empty entry and more. Without the quotes the first
  // folder would fall apart into two names that do not exist.
  std::string mods_dirs_value = "\"" + odd.string() + "\";;" + more.string();
  // The semicolon at the end adds an empty pack entry, which must not disturb the overlays of A
  // and B.
  std::string hd_value = (t.root() / "A").string() + ";" + (t.root() / "B").string() + ";";
  base::EnvLookup env = fixed_env({{"CORVALISK_MODS_DIRS", mods_dirs_value}, {"CORVALISK_HD", hd_value}});

  ModResult<OpenMod> opened = open_mod(game, "dc_final", env);
  ASSERT_TRUE(opened) << opened.error().text();
  const vfs::Vfs& v = opened->vfs;
  // Within the first mount the later pack wins over the earlier and both over the mod folder.
  EXPECT_EQ(source_folder(v, "who.con"), (t.root() / "B/MODS/dc_final").generic_string());
  // Overlays add to a mod folder and do not replace it: a.con exists only in pack A and dc.con
  // only in the mod's own folder, and both stay visible beside the who.con that pack B wins.
  EXPECT_EQ(source_folder(v, "a.con"), (t.root() / "A/Mods/DC_Final").generic_string());
  EXPECT_EQ(source_folder(v, "dc.con"), (more / "DC_Final").generic_string());
  // The second mod path: found under the game folder, overlaid by pack A.
  EXPECT_EQ(source_folder(v, "base.con"), (t.root() / "A/Mods/bf1942").generic_string());
  // The third: only in the quoted mods folder.
  EXPECT_EQ(source_folder(v, "odd.con"), (odd / "Odd").generic_string());
}

TEST(OpenMod, NestedAndRepeatedModPathsMountOnce) {
  TempTree t;
  fs::path game = t.dir("game");
  // The first two paths name one folder, once with a slash at the end and once in lower case
  // without it. The mod's own folder is not named, only the folder B inside it.
  t.file("game/Mods/A/init.con",
         "game.addModPath Mods/A/B/\n"
         "game.addModPath mods/a/b\n"
         "game.addModPath Mods/Base/\n"
         "run init\n");
  t.file("game/Mods/A/B/nested.con", "nested");
  t.file("game/Mods/Base/base.con", "base");
  // The entry name already holds the objects part, and that is the path under which the file is
  // found after mounting.
  gamemaker::RfaFile entry{.name = "objects/x.con", .data = {'x'}};
  base::Bytes archive = gamemaker::make_rfa(std::span(&entry, 1), {});
  // The length is passed along because archive bytes may include zeros, at which a plain C string
  // would end.
  t.file("game/Mods/Base/Archives/objects.rfa",
         std::string_view(reinterpret_cast<const char*>(archive.data()), archive.size()));
  ModResult<OpenMod> opened = open_mod(game, "a", fixed_env({}));
  ASSERT_TRUE(opened) << opened.error().text();
  // Paths are merged by exact text, so the two spellings of the nested folder both stay in the
  // list, while the repeats from the script running itself are gone.
  EXPECT_EQ(opened->mod_paths, (std::vector<std::string>{"Mods/A/B/", "mods/a/b", "Mods/Base/"}));
  EXPECT_EQ(source_folder(opened->vfs, "nested.con"), (game / "Mods/A/B").generic_string());
  EXPECT_EQ(source_folder(opened->vfs, "base.con"), (game / "Mods/Base").generic_string());
  EXPECT_EQ(source_folder(opened->vfs, "objects/x.con"), "<archive>");
  // The three files are nested.con, base.con and objects/x.con. The init.con of the mod is not
  // among them, since its folder is not a mod path.
  EXPECT_EQ(opened->vfs.files().size(), 3u);
  EXPECT_EQ(opened->vfs.archives().size(), 1u);
}

TEST(OpenMod, FailureTexts) {
  TempTree t;
  fs::path game = t.dir("game");
  t.dir("game/Mods/NoInit");
  t.dir("game/Mods/DirInit/Init.con");  // a folder where init.con should be
  t.file("game/Mods/Missing/init.con", "game.addModPath Mods/Missing/\ngame.addModPath Mods/Gone/\n");
  t.file("game/Mods/Extra/init.con", "game.addModPath Extra/x\n");
  t.file("extra/Extra/x/file.con");
  t.file("game/Mods/Broken/init.con", "game.addModPath Mods/Broken/\n");
  fs::path bad = t.file("game/Mods/Broken/Archives/objects.rfa", "not an archive");  // in the system's own form
  t.file("game/Mods/Empty/init.con", "rem nothing\n");

  // The expected messages for the broken archive and for the unreadable init.con are taken from
  // the functions that make them, so the table does not depend on the system's wording.
  auto rfa_error = rfa::open(bad);
  ASSERT_FALSE(rfa_error);
  const std::string game_text = game.string();
  struct Case {
    std::string_view mod;
    ModErrorKind kind;
    std::string text;
  };
  // Missing names itself first, which resolves, so its error comes from the second path and quotes
  // it as written in the script. Extra/x does exist in the further mods folder, but such folders
  // answer only for paths that start with Mods, so it is reported as not found. The mount error
  // puts the mod path in front of the archive's own text.
  const Case cases[] = {
      {"Nothing", ModErrorKind::NoMod, "no mod Nothing"},
      {"NoInit", ModErrorKind::NoInitCon, "mod has no init.con"},
      {"dirinit", ModErrorKind::InitConUnreadable, base::os_error(EISDIR).text()},
      {"Missing", ModErrorKind::ModPathNotFound, "mod path Mods/Gone/ not found under " + game_text},
      {"Extra", ModErrorKind::ModPathNotFound, "mod path Extra/x not found under " + game_text},
      {"Broken", ModErrorKind::MountFailed, "Mods/Broken/: " + rfa_error.error().text()},
  };
  base::EnvLookup env = fixed_env({{"CORVALISK_MODS_DIRS", (t.root() / "extra").string()}});
  for (const Case& c : cases) {
    ModResult<OpenMod> opened = open_mod(game, c.mod, env);
    ASSERT_FALSE(opened) << c.mod;
    EXPECT_EQ(opened.error().kind, c.kind) << c.mod;
    EXPECT_EQ(opened.error().text(), c.text) << c.mod;
  }

  // A chain without game.addModPath opens an empty file system.
  ModResult<OpenMod> empty = open_mod(game, "Empty", env);
  // Finding no path at all counts as success, unlike naming a path that cannot be found.
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->mod_paths.empty());
  EXPECT_TRUE(empty->vfs.files().empty());
}

TEST(OpenMod, ModOnlyInAFurtherModsFolder) {
  TempTree t;
  fs::path game = t.dir("game");
  t.file("E/more/DC_Final/init.con", "game.addModPath Mods/DC_Final/\n");
  t.file("E/more/DC_Final/dc.con");
  // The first folder, D, does not exist; the search has to pass over it and go on to the second.
  base::EnvLookup env =
      fixed_env({{"CORVALISK_MODS_DIRS", (t.root() / "D").string() + ";" + (t.root() / "E/more").string()}});
  // The environment's folders are listed once per open, however many paths the chain names.
  size_t asked = 0;
  // The wrapper counts only requests for the mods folders variable and hands each request on, so
  // the answers stay those of env.
  base::EnvLookup counted = [&](std::string_view name) {
    if (name == "CORVALISK_MODS_DIRS") ++asked;
    return env(name);
  };
  ModResult<OpenMod> opened = open_mod(game, "DC_Final", counted);
  ASSERT_TRUE(opened) << opened.error().text();
  EXPECT_EQ(source_folder(opened->vfs, "dc.con"), (t.root() / "E/more/DC_Final").generic_string());
  EXPECT_EQ(asked, 1u);
  // Without the variable only the game folder is searched.
  EXPECT_EQ(open_mod(game, "DC_Final", fixed_env({})).error().text(), "no mod DC_Final");
}

}  // namespace
}  // namespace con
