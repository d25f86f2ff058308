// Real mods give their templates names too long to sit inside a string's own room ("Japanese_Infantry_Soldier").
// The contacts and hits that name what they met share the name made with the object, so a grenade lying on a jeep
// of such a mod and a firefight's bullets through its soldier still cost no allocation.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include <gtest/gtest.h>

#include "game/entry/entry.h"
#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_projectiles.h"
#include "gamemaker/demo_vehicles.h"
#include "gamemaker/demo_weapons.h"
#include "gamemaker/game_folder.h"
#include "gamemaker/level_ground.h"
#include "gamemaker/level_world.h"
#include "gamemaker/scripts_writer.h"
#include "gamemaker/soldier_anims.h"
#include "log_room.h"
#include "replica/capture.h"
#include "sim/create/object_factory.h"
#include "sim/damage_estimate.h"
#include "sim/geometry.h"
#include "sim/spawn.h"
#include "support/counting_new.h"
#include "support/demo_game_suite.h"
#include "weapons/projectile_step.h"

namespace sim::testing {
namespace {

constexpr std::string_view LONG_NAMES_MOD = "Long_Names";
constexpr std::string_view LONG_SOLDIER = "Japanese_Infantry_Soldier";
constexpr std::string_view LONG_JEEP = "Willys_Long_Wheelbase";
static_assert(LONG_SOLDIER.size() > 15 && LONG_JEEP.size() > 15, "longer than a string keeps in its own room");

// A jeep of the mod's own on the demo jeep's body and looks.
constexpr std::string_view LONG_JEEP_OBJECTS =
    "rem *** a longer jeep on the demo's body ***\r\n"
    "ObjectTemplate.create PlayerControlObject Willys_Long_Wheelbase\r\n"
    "ObjectTemplate.setNetworkableInfo VehicleInfo\r\n"
    "ObjectTemplate.setHasMobilePhysics 1\r\n"
    "ObjectTemplate.addTemplate Willys_Lod\r\n"
    "ObjectTemplate.mass 600\r\n"
    "ObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitpoints 100\r\n"
    "ObjectTemplate.maxHitpoints 100\r\n"
    "ObjectTemplate.material 47\r\n";

base::IoResult<void> write_text(const std::filesystem::path& folder, std::string_view rel, std::string_view text) {
  return gamemaker::write_loose(folder, rel,
                                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// A small mod over the demo mod that adds a soldier (the demo's first soldier under a long name) and a jeep, the way
// a mod adds its own: loose object scripts of its own.
class LongNameAllocations : public DemoGameSuite {
 protected:
  static std::unique_ptr<Level> load_long_names() {
    const std::filesystem::path folder = gamemaker::mod_folder(game_->path(), LONG_NAMES_MOD);
    std::string soldiers = gamemaker::demo_soldier_script();
    const std::string_view create = "ObjectTemplate.create BFSoldier ";
    const size_t first = soldiers.find(create);
    const size_t second = soldiers.find(create, first + 1);
    std::string soldier = soldiers.substr(first, second - first);
    soldier.replace(create.size(), gamemaker::DEMO_SOLDIER_1.size(), LONG_SOLDIER);
    const std::string init =
        "rem *** Long_Names: a soldier and a jeep more ***\r\n"
        "game.addModPath Mods/Long_Names/\r\n"
        "game.addModPath Mods/demo_mod/\r\n"
        "game.addModPath Mods/BF1942/\r\n";
    EXPECT_TRUE(write_text(folder, "Init.con", init));
    EXPECT_TRUE(write_text(folder, "Archives/objects/soldiers/Japanese/Objects.con", soldier));
    EXPECT_TRUE(write_text(folder, "Archives/objects/vehicles/land/Willys_LWB/Objects.con", LONG_JEEP_OBJECTS));
    auto loaded = load_level(game_->path().string(), LONG_NAMES_MOD, gamemaker::DEMO_LEVEL, "conquest",
                             [](std::string_view) { return std::optional<std::string>(); });
    EXPECT_TRUE(loaded) << loaded.error().text();
    return loaded ? std::move(*loaded) : nullptr;
  }
};

float ground(float x, float z) {
  return static_cast<float>(gamemaker::demo_height_m(gamemaker::DEMO_LEVEL_TERRAIN, x, z));
}

// A grenade comes to lie on the long-named jeep: its contacts with the jeep and its hits name the jeep every tick.
TEST_F(LongNameAllocations, AGrenadeLyingOnALongNamedJeepAllocatesNothing) {
  std::unique_ptr<Level> level = load_long_names();
  ASSERT_TRUE(level);
  Sim sim = Sim::create(*level, 1.0 / 30);
  start_round(sim);
  const Vec3 parked{900, ground(900, 920), 920};
  const auto made = create::create_object(sim, LONG_JEEP, parked + Vec3{0, 0.5f, 0}, IDENTITY3);
  ASSERT_TRUE(made && std::holds_alternative<ObjectRow>(*made));
  const ObjectRow jeep = std::get<ObjectRow>(*made);
  for (int t = 0; t < 30; ++t) tick(sim);
  const std::optional<ProjectileRow> grenade =
      projectile::spawn(sim, gamemaker::DEMO_GRENADE_PROJECTILE, IDENTITY3,
                        sim.control_objects[jeep].mover.body.position + Vec3{0, 2.5f, 0.5f}, Vec3{}, Vec3{});
  ASSERT_TRUE(grenade);
  ASSERT_TRUE(sim.projectiles[*grenade].body);
  for (int t = 0; t < 30; ++t) tick(sim);
  uint64_t allocations = 0;
  int named = 0;
  for (int t = 0; t < 60; ++t) {
    allocations += counting_new::allocations_of([&] { tick(sim); });
    const Projectile& p = sim.projectiles[*grenade];
    bool on_jeep = false;
    for (const ProjectileHit& h : p.hits) on_jeep = on_jeep || (h.name && *h.name == LONG_JEEP);
    named += on_jeep ? 1 : 0;
  }
  ASSERT_EQ(sim.projectiles[*grenade].state, ProjectileState::Flying) << "its fuse still burns";
  EXPECT_EQ(named, 60) << "it lay on the jeep and named it every tick";
  EXPECT_EQ(allocations, 0u);
}

// Bullets through the long-named soldier's head: each hit names him.
TEST_F(LongNameAllocations, HitsOnALongNamedSoldierAllocateNothing) {
  std::unique_ptr<Level> level = load_long_names();
  ASSERT_TRUE(level);
  Sim sim = Sim::create(*level, 1.0 / 30);
  start_round(sim);
  const Vec3 at{900, ground(900, 900), 900};
  const std::optional<ObjectRow> soldier = spawn_control_object(sim, LONG_SOLDIER, at, Vec3{});
  ASSERT_TRUE(soldier);
  for (int t = 0; t < 30; ++t) tick(sim);
  const ControlObject& o = sim.control_objects[*soldier];
  const Vec3 chest = o.mover.body.position + Vec3{0, 0.2f, 0};
  const std::optional<ProjectileRow> bullet =
      projectile::spawn(sim, gamemaker::DEMO_RIFLE_BULLET, IDENTITY3, chest + Vec3{5, 0, 0}, Vec3{300, 0, 0}, Vec3{});
  ASSERT_TRUE(bullet);
  const float dt = static_cast<float>(sim.dt);
  const projectile::HitWorld world = projectile::hit_world(sim);
  const std::optional<ProjectileHit> first = projectile::hit_test(sim.projectiles[*bullet], world, dt);
  ASSERT_TRUE(first);
  ASSERT_EQ(first->row, *soldier);
  ASSERT_TRUE(first->name);
  EXPECT_EQ(*first->name, LONG_SOLDIER);
  uint64_t hits = 0;
  const uint64_t allocations = counting_new::allocations_of([&] {
    for (int i = 0; i < 100; ++i) {
      const std::optional<ProjectileHit> h = projectile::hit_test(sim.projectiles[*bullet], world, dt);
      hits += h && h->name && *h->name == LONG_SOLDIER ? 1 : 0;
    }
  });
  EXPECT_EQ(hits, 100u);
  EXPECT_EQ(allocations, 0u);
}

}  // namespace
}  // namespace sim::testing

namespace sim::testing {
namespace {

// The demo tank's coaxial gun fires rounds whose template name is long ("PanzerIV_CoaxBullet"). Once the rows of
// its first rounds may be handed out again, a gunner holding fire through the reload and on makes
// shots, requests and creation-log entries that share the gun's name: only the history logs' growth allocates.
TEST_F(LongNameAllocations, ACoaxialGunsLongNamedRoundsAllocateNothingButTheLogsGrowth) {
  static_assert(gamemaker::DEMO_TANK_COAX_BULLET.size() > 15);
  std::unique_ptr<Level> level = load("conquest");
  ASSERT_TRUE(level);
  Sim sim = Sim::create(*level, 1.0 / 30);
  start_round(sim);
  const PlayerRow p = players::add_player(sim, Side::One, false);
  for (int i = 0; i < 200 && !sim.players[p].in_play; ++i) tick(sim);
  ASSERT_TRUE(sim.players[p].in_play);
  const auto made = create::create_object(sim, gamemaker::DEMO_TANK, {256, 80, 256}, IDENTITY3);
  ASSERT_TRUE(made && std::holds_alternative<ObjectRow>(*made));
  const ObjectRow tank = std::get<ObjectRow>(*made);
  entry::enter_seat(sim, *sim.players[p].soldier, tank, 1);
  // The gunner holds both keys: the coaxial gun's (c_PIAltFire) and the cannon's (c_PIFire), whose shell strikes the
  // ground before his first rounds fly out of reach, so the hits' own lists have their room before the count.
  const ControlInput fire[] = {{.input = 23, .value = 1}, {.input = 8, .value = 1}};
  const auto hold = [&](int ticks) {
    for (int t = 0; t < ticks; ++t) {
      replica::apply_inputs(sim, p.value, fire);
      tick(sim);
    }
  };
  hold(30);  // a magazine
  for (int t = 0; t < 400; ++t) {  // the gunner lets go; the first rounds ended more than 10 s ago
    replica::apply_inputs(sim, p.value, {});
    tick(sim);
  }
  const size_t rows = sim.projectiles.size();
  const size_t shots_before = sim.spawn_log.entries.size();
  uint64_t allocations = 0, grown = 0;
  for (int t = 0; t < 20; ++t) {  // fewer rounds than the first magazine left rows
    const std::array<size_t, 4> before = history_log_room(sim);
    replica::apply_inputs(sim, p.value, fire);
    allocations += counting_new::allocations_of([&] { tick(sim); });
    grown += growths(before, history_log_room(sim));
  }
  ASSERT_GT(sim.spawn_log.entries.size(), shots_before + 5) << "he fired on";
  bool long_named = false;
  for (size_t i = shots_before; i < sim.spawn_log.entries.size(); ++i) {
    long_named = long_named || sim.spawn_log.entries[i].template_name == gamemaker::DEMO_TANK_COAX_BULLET;
  }
  EXPECT_TRUE(long_named) << "its rounds carry the long name";
  EXPECT_EQ(sim.projectiles.size(), rows) << "into the rows of the first";
  EXPECT_EQ(allocations, grown);
}

}  // namespace
}  // namespace sim::testing

namespace sim::testing {
namespace {

// A bot asks the damage estimate of a weapon against a vehicle every step, both by their names as the templates
// write them: once kept, the pair is found again under long names in any letter case without a copy of either.
TEST_F(LongNameAllocations, AKeptDamageEstimateUnderLongNamesIsFoundWithoutAllocating) {
  constexpr std::string_view LONG_GUN = "Sikorsky_H5_NoseGun";
  static_assert(LONG_GUN.size() > 15);
  std::unique_ptr<Level> level = load_long_names();
  ASSERT_TRUE(level);
  Sim sim = Sim::create(*level, 1.0 / 30);
  start_round(sim);
  const auto made = create::create_object(sim, LONG_JEEP, {900, ground(900, 920) + 0.5f, 920}, IDENTITY3);
  ASSERT_TRUE(made && std::holds_alternative<ObjectRow>(*made));
  const ObjectRow jeep = std::get<ObjectRow>(*made);
  const std::optional<damage::DamageEstimate> first = damage::weapon_damage_estimate(sim, LONG_GUN, jeep);
  ASSERT_TRUE(first);
  uint64_t found = 0;
  const uint64_t allocations = counting_new::allocations_of([&] {
    for (const std::string_view gun : {LONG_GUN, std::string_view("SIKORSKY_H5_NOSEGUN")}) {
      const std::optional<damage::DamageEstimate> again = damage::weapon_damage_estimate(sim, gun, jeep);
      found += again && again->direct_max == first->direct_max && again->splash == first->splash ? 1 : 0;
    }
  });
  EXPECT_EQ(found, 2u);
  EXPECT_EQ(allocations, 0u);
}

}  // namespace
}  // namespace sim::testing
