// The demo game's level world end to end: the game maker's folder mounted, the conquest start-up scripts run,
// world::load over the Vfs: terrain from its script and the level archive, buildings whose trees hold children,
// placed spawners of both teams and the spawners the supply compounds carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "con-game/game_loader.h"
#include "con-game/mod_init.h"
#include "gamemaker/demo_aa_guns.h"
#include "gamemaker/demo_game.h"
#include "gamemaker/level_airfields.h"
#include "gamemaker/level_ground.h"
#include "gamemaker/level_squad_rides.h"
#include "gamemaker/level_world.h"
#include "gamemaker/vfs_demo.h"
#include "gamemaker/temp_folder.h"
#include "world/load.h"
#include "world/template_tree.h"
#include "world/terrain.h"

namespace {

using gamemaker::DEMO_LEVEL_TERRAIN;
using world::Spawner;
using world::TeamTemplate;

constexpr std::string_view LEVEL = "Demo_Island";

// The demo game written once for the suite into its own scratch folder, its base mod opened and the conquest
// start-up scripts run, as the level loader does before it builds the world.
struct DemoGame {
  gamemaker::TempFolder folder;
  con::OpenMod mod;
  con::LoadedGame game;
};

base::EnvLookup no_env() {
  return [](std::string_view) { return std::optional<std::string>(); };
}

class DemoLevelWorld : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    auto demo = std::make_unique<DemoGame>();
    if (auto made = gamemaker::make_demo_game(demo->folder.path()); !made) {
      setup_error_ = made.error().text();
      return;
    }
    auto opened = con::open_mod(demo->folder.path(), gamemaker::DEMO_MOD, no_env());
    if (!opened) {
      setup_error_ = opened.error().text();
      return;
    }
    demo->mod = std::move(*opened);
    demo->game = con::load_game(demo->mod.vfs, LEVEL, "conquest");
    demo_ = std::move(demo);
  }
  static void TearDownTestSuite() { demo_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(demo_) << "the demo game did not open: " << setup_error_;
    for (const auto& d : demo_->game.diagnostics) ADD_FAILURE() << d.file << ":" << d.line << ": " << d.message;
    auto loaded = world::load(demo_->mod.vfs, demo_->game.registry, LEVEL);
    ASSERT_TRUE(loaded) << loaded.error().text();
    world_ = std::move(*loaded);
  }

  const con::TemplateRegistry& registry() const { return demo_->game.registry; }

  double ground(double x, double z) const { return gamemaker::demo_height_m(DEMO_LEVEL_TERRAIN, x, z); }

  const Spawner* spawner(std::string_view template_name) const {
    auto it = std::find_if(world_.spawners.begin(), world_.spawners.end(),
                           [&](const Spawner& s) { return s.template_name == template_name; });
    return it == world_.spawners.end() ? nullptr : &*it;
  }

  static inline std::unique_ptr<DemoGame> demo_;
  static inline std::string setup_error_;
  world::World world_;
};

TEST_F(DemoLevelWorld, TerrainHasHillsWaterAndMaterials) {
  EXPECT_EQ(world_.level, LEVEL);
  EXPECT_EQ(world_.terrain_file, "bf1942/levels/Demo_Island/Heightmap");
  EXPECT_EQ(world_.tex_base_name, "bf1942/levels/Demo_Island/Texturemaps/tx");
  EXPECT_EQ(world_.world_size, DEMO_LEVEL_TERRAIN.world_size);
  EXPECT_EQ(world_.res, DEMO_LEVEL_TERRAIN.res);
  EXPECT_EQ(world_.water_level, DEMO_LEVEL_TERRAIN.water_level);
  ASSERT_TRUE(world_.material_map);
  EXPECT_EQ(world_.material_size, DEMO_LEVEL_TERRAIN.material_size);

  // The first hill's top, the plain and the basin's floor under the water.
  auto hill = terrain::height_at(world_, 600, 1440);
  auto plain = terrain::height_at(world_, 200, 1000);
  auto basin = terrain::height_at(world_, 1280, 560);
  ASSERT_TRUE(hill && plain && basin);
  EXPECT_NEAR(hill->height_m, 60, 0.5);
  EXPECT_NEAR(plain->height_m, 20, 0.5);
  EXPECT_LT(basin->height_m, world_.water_level);
  EXPECT_EQ(world::material_at(world_, 600, 1440), gamemaker::MATERIAL_ROCK);
  EXPECT_EQ(world::material_at(world_, 200, 1000), gamemaker::MATERIAL_GRASS);
  EXPECT_EQ(world::material_at(world_, 1280, 560), gamemaker::MATERIAL_SAND);
}

TEST_F(DemoLevelWorld, TheCombatAreaIsTheWholeTerrain) {
  ASSERT_TRUE(world_.combat_area) << "the level's init sets its combat area";
  EXPECT_EQ(world_.combat_area->min_x, 0);
  EXPECT_EQ(world_.combat_area->min_z, 0);
  EXPECT_EQ(world_.combat_area->extent_x, DEMO_LEVEL_TERRAIN.world_size);
  EXPECT_EQ(world_.combat_area->extent_z, DEMO_LEVEL_TERRAIN.world_size);
}

TEST_F(DemoLevelWorld, BuildingsStandOnTheGround) {
  for (const auto& building : gamemaker::DEMO_BUILDINGS) {
    SCOPED_TRACE(building.template_name);
    auto it = std::find_if(world_.static_objects.begin(), world_.static_objects.end(), [&](const auto& o) {
      return o.template_name == building.template_name && o.position.x == building.x_m &&
             o.position.z == building.z_m;
    });
    ASSERT_NE(it, world_.static_objects.end());
    EXPECT_EQ(it->kind, "Bundle");
    EXPECT_NEAR(it->position.y, ground(building.x_m, building.z_m), 0.006);
    EXPECT_NEAR(terrain::height_at(world_, building.x_m, building.z_m)->height_m, it->position.y, 0.1);
  }
  // The farmhouse's tree: its walls, roof, chimney and the random-geometry tree, none entered further.
  std::vector<world::TemplateNode> nodes;
  world::walk_template(registry(), "Farmhouse", std::nullopt, world::IDENTITY, 0, nodes);
  std::vector<std::string> names;
  for (const auto& n : nodes) names.push_back(n.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Farmhouse", "Farmhouse_Walls", "Farmhouse_Roof", "Farmhouse_Chimney",
                                             "Farmhouse_Tree1"}));
  EXPECT_EQ(world::nested_spawn_points(registry(), "Axis_Depot_Compound").templates.size(), 1u);
}

TEST_F(DemoLevelWorld, PlacedSpawnersServeBothTeams) {
  // The three below, the supply tent's, the two compounds', the bases' two supply trucks', the carrier's, the
  // island's boat, helicopter and plane, the range's armoured car, the bases' two worn lorries' and the basin's
  // amphibious car's, the airfields' two planes' and side 2's helicopter's, the bases' two cars' and their two AA
  // guns', base 1's airship's and base 2's vertical take-off jet's.
  ASSERT_EQ(world_.spawners.size(), 25u);
  for (size_t i = 0; i < std::size(gamemaker::DEMO_SPAWNERS); ++i) {
    const auto& want = gamemaker::DEMO_SPAWNERS[i];
    const Spawner& s = world_.spawners[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(s.template_name, want.at.template_name);
    EXPECT_EQ(s.name, want.name);
    EXPECT_EQ(s.osid, want.osid);
    EXPECT_EQ(s.parent_template, std::nullopt);
    EXPECT_EQ(s.position.x, want.at.x_m);
    EXPECT_NEAR(s.position.y, ground(want.at.x_m, want.at.z_m), 0.006);
    EXPECT_EQ(s.rotation, (world::Vec3d{want.at.yaw_deg, 0, 0}));
  }
  const Spawner* base1 = spawner("Demo_Tanks_Base1");
  const Spawner* base2 = spawner("Demo_Tanks_Base2");
  const Spawner* village = spawner("Demo_Jeeps_Village");
  ASSERT_TRUE(base1 && base2 && village);
  // Base 1 names its team; base 2 takes its control point's; the village point has none, so the template's.
  EXPECT_EQ(base1->team, 1u);
  EXPECT_EQ(base2->team, 2u);
  EXPECT_EQ(village->team, 2u);
  EXPECT_EQ(base1->object_templates, (std::vector<TeamTemplate>{{1, "Sherman"}, {2, "Tiger"}}));
  EXPECT_FALSE(base1->spawn_delay_at_start);  // its team line starts it at once
  EXPECT_TRUE(base2->spawn_delay_at_start);
  EXPECT_EQ(base1->min_spawn_delay, 20);
  EXPECT_EQ(base1->max_spawn_delay, 40);
  EXPECT_EQ(base1->max_spawned, 2u);
  EXPECT_EQ(base2->min_spawn_delay, 30);
  EXPECT_EQ(base2->max_spawn_delay, 30);
  EXPECT_EQ(base2->spawn_offset, (world::Vec3d{0, 0.5, 0}));
  EXPECT_TRUE(village->hold_object);
  EXPECT_TRUE(village->team_on_vehicle);
}

// Each airfield's plane spawner stands a metre over the runway's end with the plane's nose down the strip, serving
// its own side; side 2's helicopter stands on its pad.
TEST_F(DemoLevelWorld, TheAirfieldsSpawnersStandAtTheRunwaysEndsAndOnThePad) {
  struct Case {
    const char* name;
    double x, z, yaw;
    uint32_t team;
  };
  const gamemaker::DemoAirfield& a1 = gamemaker::DEMO_AIRFIELD_1;
  const gamemaker::DemoAirfield& a2 = gamemaker::DEMO_AIRFIELD_2;
  const Case cases[] = {
      {"Demo_Planes_Airfield1", a1.plane_x_m, a1.plane_z_m, a1.yaw_deg, 1},
      {"Demo_Planes_Airfield2", a2.plane_x_m, a2.plane_z_m, a2.yaw_deg, 2},
      {"Demo_Helicopters_Airfield2", a2.helipad_x_m, a2.helipad_z_m, 0, 2},
  };
  for (const Case& c : cases) {
    const Spawner* s = spawner(c.name);
    ASSERT_TRUE(s) << c.name;
    EXPECT_EQ(s->team, c.team) << c.name;
    EXPECT_EQ(s->position.x, c.x) << c.name;
    EXPECT_EQ(s->position.z, c.z) << c.name;
    EXPECT_NEAR(s->position.y, ground(c.x, c.z) + gamemaker::DEMO_AIRFIELD_SPAWN_LIFT_M, 0.006) << c.name;
    EXPECT_EQ(s->rotation, (world::Vec3d{c.yaw, 0, 0})) << c.name;
    EXPECT_FALSE(s->spawn_delay_at_start) << c.name;
  }
  EXPECT_EQ(spawner("Demo_Planes_Airfield1")->object_templates,
            (std::vector<TeamTemplate>{{1, "Stuka"}, {2, "Spitfire"}}));
}

// Each base has its squads' car spawner and its AA gun spawner near its spawn point, each placed with its side,
// which starts it at once, and making the same template for either side.
TEST_F(DemoLevelWorld, TheBasesCarAndAAGunSpawnersStandByTheirBasesForTheirSides) {
  struct Case {
    const char* name;
    double x, z, yaw;
    uint32_t team;
    int64_t osid;  // the guns' spawners both serve the first control point's id
    const char* makes;
  };
  const Case cases[] = {
      {"Base1_Cars", gamemaker::DEMO_BASE1_CAR_X_M, gamemaker::DEMO_BASE1_CAR_Z_M, 45, 1, 1, "Puma"},
      {"Base2_Cars", gamemaker::DEMO_BASE2_CAR_X_M, gamemaker::DEMO_BASE2_CAR_Z_M, -135, 2, 2, "Puma"},
      {"Base1_AA_Gun", gamemaker::DEMO_AA_GUN_1_X_M, gamemaker::DEMO_AA_GUN_1_Z_M, 45, 1, 1, "Flak38"},
      {"Base2_AA_Gun", gamemaker::DEMO_AA_GUN_2_X_M, gamemaker::DEMO_AA_GUN_2_Z_M, -135, 2, 1, "Flak38"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto it = std::find_if(world_.spawners.begin(), world_.spawners.end(),
                                 [&](const Spawner& s) { return s.name == c.name; });
    ASSERT_NE(it, world_.spawners.end());
    EXPECT_EQ(it->team, c.team);
    EXPECT_EQ(it->osid, c.osid);
    EXPECT_EQ(it->position.x, c.x);
    EXPECT_EQ(it->position.z, c.z);
    EXPECT_NEAR(it->position.y, ground(c.x, c.z), 0.006);
    EXPECT_EQ(it->rotation, (world::Vec3d{c.yaw, 0, 0}));
    EXPECT_FALSE(it->spawn_delay_at_start);
    EXPECT_EQ(it->object_templates, (std::vector<TeamTemplate>{{1, c.makes}, {2, c.makes}}));
  }
}

TEST_F(DemoLevelWorld, CompoundsCarryTheirSidesTrucks) {
  const Spawner* allied = spawner("Allied_Depot_Trucks");
  const Spawner* axis = spawner("Axis_Depot_Trucks");
  ASSERT_TRUE(allied && axis);
  EXPECT_EQ(allied->parent_template, "Allied_Depot_Compound");
  EXPECT_EQ(allied->team, 1u);
  EXPECT_EQ(axis->team, 2u);
  EXPECT_EQ(axis->object_templates, (std::vector<TeamTemplate>{{2, "Kubelwagen"}}));
  EXPECT_EQ(allied->name, std::nullopt);
  // The trucks stand at (-12, 0, 0) in the compound turned by 90 degrees; the compounds are turned by 90 and -90.
  EXPECT_NEAR(allied->position.x, 260, 1e-9);
  EXPECT_NEAR(allied->position.z, 300 + 12, 1e-9);
  EXPECT_NEAR(std::fabs(allied->rotation.x), 180, 1e-9);
  EXPECT_NEAR(axis->position.x, 1740, 1e-9);
  EXPECT_NEAR(axis->position.z, 1700 - 12, 1e-9);
  EXPECT_NEAR(axis->rotation.x, 0, 1e-9);
}

TEST_F(DemoLevelWorld, LevelWithoutItsFilesFails) {
  // Another level's scripts do not exist: none of them defines a terrain.
  con::LoadedGame kursk = con::load_game(demo_->mod.vfs, "Kursk", "conquest");
  auto none = world::load(demo_->mod.vfs, kursk.registry, "Kursk");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().text(), "no PatchTerrain template");

  // The demo level's scripts ran, but the file system at hand lacks the level archive and with it the heightmap.
  gamemaker::TempFolder root;
  ASSERT_TRUE(gamemaker::make_demo_game(root.path()));
  std::filesystem::remove(gamemaker::mod_folder(root.path(), gamemaker::DEMO_MOD) / "Archives" / "bf1942" /
                          "levels" / (std::string(LEVEL) + ".rfa"));
  auto opened = con::open_mod(root.path(), gamemaker::DEMO_MOD, no_env());
  ASSERT_TRUE(opened) << opened.error().text();
  auto missing = world::load(opened->vfs, registry(), LEVEL);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, world::LoadErrorKind::HeightmapUnread);
  EXPECT_EQ(missing.error().text(), "bf1942/levels/Demo_Island/Heightmap.raw: not found");
}

TEST(LevelWorldScripts, LevelScriptsRunTheWorldScripts) {
  auto text = [](const gamemaker::RfaFile& f) { return std::string(f.data.begin(), f.data.end()); };
  auto bytes = [](std::string_view t) { return base::Bytes(t.begin(), t.end()); };
  gamemaker::ModLayout base;
  auto& level = gamemaker::archive_in(base, "bf1942/levels/Demo_Island.rfa", {}).files;
  level.push_back({"bf1942/levels/Demo_Island/Init.con", bytes("rem init\r\nrun Sky")});
  level.push_back({"bf1942/levels/Demo_Island/StaticObjects.con", bytes("Object.create Bunker\r\n")});
  gamemaker::add_level_world(base, LEVEL, DEMO_LEVEL_TERRAIN);

  ASSERT_EQ(base.archives.size(), 2u);
  const auto& files = base.archives[0].files;
  EXPECT_EQ(text(files[0]), "rem init\r\nrun Sky\r\nrun Init/Terrain\r\ngame.setActiveCombatArea 0 0 2048 2048\r\n");
  EXPECT_EQ(text(files[1]), "run StaticObjects/Buildings\r\nObject.create Bunker\r\n");
  EXPECT_EQ(files[2].name, "bf1942/levels/Demo_Island/Conquest.con");
  EXPECT_EQ(text(files[2]), "run Conquest/ObjectSpawnTemplates\r\nrun Conquest/ObjectSpawns\r\n");
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f.name);
  for (const char* p : {"bf1942/levels/Demo_Island/Init/Terrain.con",
                        "bf1942/levels/Demo_Island/Conquest/ObjectSpawns.con", "bf1942/levels/Demo_Island/Heightmap.raw",
                        "bf1942/levels/Demo_Island/Materialmap.raw"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), p), names.end()) << p;
  }
  EXPECT_EQ(base.archives[1].path, "objects.rfa");
  EXPECT_EQ(base.archives[1].files[0].name, "objects/buildings/Farmhouse/objects.con");
}

}  // namespace
