// The start-up loader over the synthetic game: the exact scripts asked for and run, in order, for conquest,
// capture the flag and objective mode; the removal of object templates after the game's own init script; the
// object scripts chosen; and the loads of a level without scripts or a game without a level.
#include "con-game/game_loader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include <fmt/format.h>

#include "support/test_os.h"
#include "con-game/mod_init.h"
#include "con-lang/interpreter_core.h"
#include "gamemaker/demo_game.h"
#include "gamemaker/scripts_writer.h"
#include "temp_tree.h"

namespace con {
namespace {

using testing::fixed_env;
using testing::TempTree;

// Remembers every path asked of the loader it wraps; a path the loader had no script for is marked "-".
class Recorder final : public SourceLoader {
 public:
  explicit Recorder(SourceLoader& inner) : inner_(inner) {}
  std::optional<std::vector<uint8_t>> load(std::string_view path) override {
    auto bytes = inner_.load(path);
    asks.push_back(bytes ? std::string(path) : "-" + std::string(path));
    return bytes;
  }
  std::vector<std::string> asks;

 private:
  SourceLoader& inner_;
};

const gamemaker::ObjectScriptCounts SMALL{.vehicles = 2, .weapons = 1, .statics = 2};

const std::vector<std::string> OBJECT_SCRIPTS = {
    "objects/demo/signpost/objects.con",
    "objects/handweapons/colt/objects.con",
    "objects/staticobjects/barrel/objects.con",
    "objects/staticobjects/crate/objects.con",
    "objects/vehicles/land/jeep/geometries.con",
    "objects/vehicles/land/jeep/objects.con",
    "objects/vehicles/land/sherman/geometries.con",
    "objects/vehicles/land/sherman/objects.con",
    "objects/vehicles/land/sherman/objects.con.backup",
};

class DemoGame : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gamemaker::write_demo_scripts(tree.root(), SMALL));
    auto opened = open_mod(tree.root(), "demo_mod", fixed_env({}));
    ASSERT_TRUE(opened) << opened.error().text();
    mod = std::move(*opened);
  }

  struct Loaded {
    LoadedGame game;
    std::vector<std::string> asks;
  };
  Loaded load(std::optional<std::string_view> level, std::string_view mode) {
    VfsSource source(mod.vfs);
    Recorder recorder(source);
    LoadedGame game = load_game(recorder, collect_object_scripts(mod.vfs), level, mode);
    return {std::move(game), std::move(recorder.asks)};
  }

  TempTree tree;
  OpenMod mod;
};

// The asks of the start, up to and including the object scripts (with a level). Each script, optional ones too,
// is asked for once.
std::vector<std::string> start_asks(bool with_level) {
  std::vector<std::string> asks = {
      "bf1942/game/materialmanagersettings.con", "bf1942/game/init.con",
      "bf1942/game/menu/menuinit.con",  // run by the game's init script
  };
  if (with_level) {
    asks.push_back("bf1942/levels/demo_island/init.con");
    asks.push_back("bf1942/levels/demo_island/sky.con");  // run by the level's init script
  }
  asks.push_back("animations/animationstates.con");
  asks.insert(asks.end(), OBJECT_SCRIPTS.begin(), OBJECT_SCRIPTS.end());
  return asks;
}

std::vector<std::string> placed(const TemplateRegistry& reg) {
  std::vector<std::string> out;
  for (const ScriptObject& o : reg.objects) out.push_back(o.template_name);
  return out;
}

TEST_F(DemoGame, ModChainAndObjectScripts) {
  EXPECT_EQ(mod.mod_paths, (std::vector<std::string>{"Mods/demo_mod/", "Mods/BF1942/"}));
  std::vector<std::string> scripts = collect_object_scripts(mod.vfs);
  std::sort(scripts.begin(), scripts.end());
  EXPECT_EQ(scripts, OBJECT_SCRIPTS);
}

TEST_F(DemoGame, ConquestRunsTheScriptsInOrder) {
  Loaded loaded = load("Demo_Island", "Conquest");
  std::vector<std::string> expected = start_asks(true);
  for (std::string s :
       {"bf1942/levels/demo_island/conquest.con", "bf1942/levels/demo_island/staticobjects.con",
        "bf1942/levels/demo_island/singleplayer/bots.con"}) {
    expected.push_back(s);
  }
  EXPECT_EQ(loaded.asks, expected);
  EXPECT_TRUE(loaded.game.diagnostics.empty());

  const TemplateRegistry& reg = loaded.game.registry;
  EXPECT_EQ(reg.mode_name, "GPM_CQ");
  EXPECT_EQ(placed(reg),
            (std::vector<std::string>{"IntroCamera", "Demo_Island_Cpoint_Base1", "Demo_Island_Cpoint_Base2",
                                      "Demo_Island_Cpoint_Village", "Barrel", "Crate", "Bunker"}));
  // The level's constant reached the mode script, which ran with v_arg1 = host.
  auto tickets = std::find_if(reg.settings.begin(), reg.settings.end(),
                              [](const Property& p) { return p.name == "game.setnumberoftickets"; });
  ASSERT_NE(tickets, reg.settings.end());
  EXPECT_EQ(tickets->values, (std::vector<std::string>{"1", "200"}));
  EXPECT_EQ(reg.settings.back().name, "aisettings.setbotskill");  // the single-player bots script ran last
}

TEST_F(DemoGame, CaptureTheFlagFallsBackToGameTypes) {
  Loaded loaded = load("demo_island", "ctf");
  std::vector<std::string> expected = start_asks(true);
  for (std::string s :
       {"-bf1942/levels/demo_island/ctf.con", "bf1942/levels/demo_island/gametypes/ctf.con",
        "bf1942/levels/demo_island/staticobjects.con", "-bf1942/levels/demo_island/singleplayer/skirmish.con"}) {
    expected.push_back(s);
  }
  EXPECT_EQ(loaded.asks, expected);
  EXPECT_TRUE(loaded.game.diagnostics.empty());
  EXPECT_EQ(loaded.game.registry.mode_name, "GPM_CTF");
  EXPECT_EQ(placed(loaded.game.registry),
            (std::vector<std::string>{"IntroCamera", "Demo_Island_FlagBase", "Demo_Island_FlagBase", "Barrel", "Crate",
                                      "Bunker"}));
}

TEST_F(DemoGame, ObjectiveModeScriptSeesItsMode) {
  Loaded loaded = load("Demo_Island", "ObjectiveMode");
  std::vector<std::string> expected = start_asks(true);
  for (std::string s :
       {"bf1942/levels/demo_island/objectivemode.con", "bf1942/levels/demo_island/staticobjects.con",
        "-bf1942/levels/demo_island/singleplayer/skirmish.con"}) {
    expected.push_back(s);
  }
  EXPECT_EQ(loaded.asks, expected);
  EXPECT_TRUE(loaded.game.diagnostics.empty());
  EXPECT_EQ(loaded.game.registry.mode_name, "GPM_OBJECTIVEMODE");
  EXPECT_EQ(placed(loaded.game.registry),
            (std::vector<std::string>{"IntroCamera", "Demo_Island_Radar", "Barrel", "Crate", "Bunker"}));
}

TEST_F(DemoGame, ObjectTemplatesAreRemovedAfterTheGamesInitScript) {
  const TemplateRegistry reg = load("Demo_Island", "conquest").game.registry;
  // Made only by the game's init script: gone.
  EXPECT_EQ(reg.find("objecttemplate", "IntroCamera"), nullptr);
  // Made by the init script and again by the demo mod's object script, afresh and without a duplicate note.
  const Template* jeep = reg.find("objecttemplate", "jeep");
  ASSERT_NE(jeep, nullptr);
  EXPECT_EQ(jeep->kind, "PlayerControlObject");
  EXPECT_EQ(jeep->location.text(), "objects/vehicles/land/jeep/objects.con:2");
  EXPECT_EQ(jeep->get("mass").value()[0], "1400");
  // The patch archive's copy of a script is the one that ran.
  EXPECT_EQ(reg.find("objecttemplate", "colt")->get("ammocount").value()[0], "7");
  // A geometry template of the init script keeps its first definition; the object script's create is a duplicate.
  const Template* jeep_m = reg.find("geometrytemplate", "Jeep_m");
  ASSERT_NE(jeep_m, nullptr);
  EXPECT_EQ(jeep_m->location.text(), "bf1942/game/init.con:6");
  EXPECT_EQ(jeep_m->get("file").value()[0], "jeep_lod0");
  EXPECT_EQ(texts(reg.duplicates),
            (std::vector<std::string>{"geometrytemplate.Jeep_m at objects/vehicles/land/jeep/geometries.con:1"}));
  // The camera made by the init script's placement went with the object templates; the first placement of a
  // known template after that made it again.
  const Template* camera = reg.find("objecttemplate", "ObjectManagerCamera");
  ASSERT_NE(camera, nullptr);
  EXPECT_EQ(camera->location.text(), "bf1942/levels/demo_island/conquest.con:5");
  // What else the init script made stays: its placed object, settings and templates of other namespaces.
  EXPECT_EQ(reg.objects.front().location.text(), "bf1942/game/init.con:12");
  EXPECT_NE(reg.find("networkableinfo", "vehicleinfo"), nullptr);
  EXPECT_EQ(reg.settings.front().name, "materialmanager.createcell");
  // Object templates of the level, the object scripts and a stray backup copy are all there.
  for (std::string_view name : {"Demo_Island_Cpoint_Village", "ShermanWheel4", "ShermanBackup", "Colt", "Signpost"}) {
    EXPECT_NE(reg.find("objecttemplate", name), nullptr) << name;
  }
}

TEST_F(DemoGame, WithoutALevelOnlyTheGameScriptsRun) {
  Loaded loaded = load(std::nullopt, "conquest");
  EXPECT_EQ(loaded.asks, start_asks(false));
  EXPECT_TRUE(loaded.game.diagnostics.empty());
  EXPECT_EQ(placed(loaded.game.registry), std::vector<std::string>{"IntroCamera"});
}

TEST_F(DemoGame, MissingLevelScriptsBecomeDiagnostics) {
  Loaded loaded = load("Nowhere", "objective");
  EXPECT_EQ(loaded.game.registry.mode_name, "GPM_CQ");
  std::vector<std::string> missing;
  for (const Diagnostic& d : loaded.game.diagnostics) {
    EXPECT_EQ(d.kind, DiagnosticKind::NotFound);
    EXPECT_EQ(d.message, "entry point not found");
    EXPECT_EQ(d.line, 0u);
    missing.push_back(d.file);
  }
  EXPECT_EQ(missing,
            (std::vector<std::string>{"bf1942/levels/nowhere/init.con", "bf1942/levels/nowhere/gametypes/objective.con",
                                      "bf1942/levels/nowhere/staticobjects.con"}));
}

TEST(GameLoader, WholeDemoGameLoadsEveryModeCleanly) {
  TempTree t;
  ASSERT_TRUE(gamemaker::make_demo_game(t.root()));
  auto opened = open_mod(t.root(), gamemaker::DEMO_CHILD_MOD, fixed_env({}));
  ASSERT_TRUE(opened) << opened.error().text();
  for (std::string_view mode : {"conquest", "ctf", "objectivemode"}) {
    LoadedGame game = load_game(opened->vfs, gamemaker::DEMO_LEVEL, mode);
    for (const Diagnostic& d : game.diagnostics)
      ADD_FAILURE() << mode << ": " << d.file << ":" << d.line << " " << d.message;
    EXPECT_NE(game.registry.find("objecttemplate", "Sherman"), nullptr);
    EXPECT_EQ(game.registry.objects.back().template_name, "Bunker");
  }
}

TEST(GameLoader, NamesThatDifferOnlyInCaseLoadTheFirstInSortedOrder) {
  TempTree t;
  if (!test_os::names_differ_by_case(t.root())) GTEST_SKIP() << "this file system does not tell names apart by case";
  t.file("game/Mods/m/init.con", "game.addModPath Mods/m/\n");
  t.file("game/Mods/m/bf1942/levels/L/GameTypes/CTF.con", "game.setWinner CTF\n");
  t.file("game/Mods/m/bf1942/levels/L/GameTypes/Ctf.con", "game.setWinner Ctf\n");
  t.file("game/Mods/m/bf1942/levels/L/gametypes/ctf.con", "game.setWinner lower\n");
  t.file("game/Mods/m/bf1942/levels/L/StaticObjects.con.backup", "game.setWinner backup\n");
  auto opened = open_mod(t.root() / "game", "m", fixed_env({}));
  ASSERT_TRUE(opened) << opened.error().text();
  LoadedGame game = load_game(opened->vfs, "l", "CTF");
  ASSERT_EQ(game.registry.settings.size(), 1u);
  EXPECT_EQ(game.registry.settings[0].values, std::vector<std::string>{"CTF"});
  // The backup copy of the static objects script is not the script: it is reported missing.
  EXPECT_EQ(game.diagnostics.back().file, "bf1942/levels/l/staticobjects.con");
}

TEST(GameLoader, EmptyFileSystemGivesAnEmptyRegistry) {
  vfs::Vfs empty;
  LoadedGame game = load_game(empty, "Berlin", "conquest");
  EXPECT_TRUE(game.registry.templates.empty());
  EXPECT_TRUE(game.registry.objects.empty());
  std::vector<std::string> missing;
  for (const Diagnostic& d : game.diagnostics) missing.push_back(d.file);
  EXPECT_EQ(missing, (std::vector<std::string>{"bf1942/game/init.con", "bf1942/levels/berlin/init.con",
                                               "bf1942/levels/berlin/gametypes/conquest.con",
                                               "bf1942/levels/berlin/staticobjects.con"}));
}

TEST(GameLoader, ObjectScriptSelection) {
  const std::vector<std::string> paths = {
      "objects/vehicles/tank.con", "Objects/A.con", "objects/a.con.bak",    "objects/readme.txt",
      "Objects\\B\\x.CON",         "objects.con",   "bf1942/objects/x.con", "objects/a/b.con",
      "./objects/c.con",           "objects/x.inc", "objects/conx",         "objects/.con",
  };
  EXPECT_EQ(select_object_scripts(paths),
            (std::vector<std::string>{"objects/vehicles/tank.con", "objects/a.con", "objects/a.con.bak",
                                      "objects/b/x.con", "objects/a/b.con", "objects/c.con", "objects/.con"}));
}

TEST(GameLoader, ObjectScriptsRunSortedAndOnce) {
  struct Scripts final : SourceLoader {
    std::vector<std::string> asks;
    std::optional<std::vector<uint8_t>> load(std::string_view path) override {
      asks.emplace_back(path);
      if (!path.starts_with("objects/")) return std::nullopt;
      return std::vector<uint8_t>{};
    }
  } loader;
  load_game(loader, {"objects/a/b.con", "objects/a.con", "objects/a/b.con", "objects/b.con"}, std::nullopt, "");
  std::vector<std::string> objects;
  for (const auto& a : loader.asks) {
    if (a.starts_with("objects/")) objects.push_back(a);
  }
  EXPECT_EQ(objects, (std::vector<std::string>{"objects/a.con", "objects/a/b.con", "objects/b.con"}));
}

}  // namespace
}  // namespace con

namespace con {
namespace {

// Scripts held in memory by normalised path; a path not held answers none.
struct MemoryScripts final : SourceLoader {
  std::map<std::string, std::string, std::less<>> files;
  std::optional<std::vector<uint8_t>> load(std::string_view path) override {
    auto it = files.find(path);
    if (it == files.end()) return std::nullopt;
    return std::vector<uint8_t>(it->second.begin(), it->second.end());
  }
};

TEST(GameLoader, OneBudgetCoversTheWholeLoadWithItsSelfRunningObjectScripts) {
  // Four small object scripts that place an object and run themselves twice: with a budget per script each
  // would place millions of objects. The level load has one budget: once spent, the scripts still running stop
  // and the level's own scripts after them are refused, each with the diagnostic that names the budget.
  MemoryScripts loader;
  loader.files["bf1942/game/init.con"] = "ObjectTemplate.create SimpleObject Crate";
  for (std::string_view name : {"a", "b", "c", "d"}) {
    loader.files[fmt::format("objects/{}/objects.con", name)] = "Object.create Crate\nrun objects\nrun objects";
  }
  loader.files["bf1942/levels/x/init.con"] = "";
  loader.files["bf1942/levels/x/conquest.con"] = "game.setNumberOfTickets 1 200";
  loader.files["bf1942/levels/x/staticobjects.con"] = "Object.create Crate";
  std::vector<std::string> objects;
  for (const auto& [path, text] : loader.files) {
    if (path.starts_with("objects/")) objects.push_back(path);
  }
  // A sixteenth of the real budget keeps the test quick; the rule is the same at any size.
  const Limits limits{.budget_bytes = MAX_LOAD_BUDGET_BYTES / 16};
  LoadedGame game = load_game(loader, objects, "x", "conquest", limits);
  const std::string budget_text = fmt::format("load budget {} bytes", limits.budget_bytes);
  std::vector<std::string> refused;
  for (const Diagnostic& d : game.diagnostics) {
    if (d.message == budget_text) refused.push_back(fmt::format("{}:{}", d.file, d.line));
  }
  // The first refusal is inside the object scripts; then each later script is refused at its entry.
  ASSERT_FALSE(refused.empty());
  EXPECT_TRUE(refused.front().starts_with("objects/a/objects.con:")) << refused.front();
  EXPECT_EQ(std::vector<std::string>(refused.begin() + 1, refused.end()),
            (std::vector<std::string>{"objects/b/objects.con:0", "objects/c/objects.con:0", "objects/d/objects.con:0",
                                      "bf1942/levels/x/conquest.con:0", "bf1942/levels/x/staticobjects.con:0"}));
  // Every object placed cost at least one script entry, so the budget bounds them.
  EXPECT_GT(game.registry.objects.size(), 1000u);
  EXPECT_LT(game.registry.objects.size(), limits.budget_bytes / SCRIPT_ENTRY_COST_BYTES);
  EXPECT_TRUE(game.registry.settings.empty());
}

}  // namespace
}  // namespace con
