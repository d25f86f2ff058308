// The demo game's damage pass on the demo level: the armour the tweak scripts give the things the first pass left
// without it, the material script's damage groups, and through the tick the bog that destroys what touches it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <variant>

#include "game/round_start.h"
#include "game/tick/tick.h"
#include "gamemaker/demo_armour.h"
#include "gamemaker/demo_contacts.h"
#include "gamemaker/demo_vehicles.h"
#include "gamemaker/level_meshes.h"
#include "gamemaker/level_world.h"
#include "gamemaker/soldier_anims.h"
#include "sim/anim/machine.h"
#include "sim/create/armor_template.h"
#include "sim/create/object_factory.h"
#include "sim/level_slots.h"
#include "sim/material_table.h"
#include "sim/spawn.h"
#include "support/contact_demo.h"
#include "weapons/damage.h"
#include "weapons/explosion.h"
#include "world/terrain.h"

namespace sim::testing {
namespace {

// Base for every test in this file. ContactDemo supplies the level, the simulation and make();
// this class adds a running round and two lookups, one for armour read from the level's templates
// and one for terrain height.
class DemoArmour : public ContactDemo {
 protected:
  void SetUp() override {
    ContactDemo::SetUp();
    // A failed ASSERT in the base SetUp leaves only that function, so without this check the next
    // line could dereference a simulation that was never built.
    if (HasFatalFailure()) return;
    sim_->round_running = true;
  }

  // Reads the armour from the level's registry rather than from a spawned object. An unknown
  // template name and a template without readable armour both give an empty optional, which equals
  // no ArmorTemplate, so either one fails the comparisons below.
  std::optional<ArmorTemplate> armour(std::string_view name) const {
    const con::Template* t = level_->registry.find("objecttemplate", name);
    return t ? create::read_armor_template(*t) : std::nullopt;
  }

  // Terrain height alone, without any mesh standing on it. The result of height_at is dereferenced
  // unchecked, so x and z must lie where the level has ground.
  float ground(float x, float z) const {
    return static_cast<float>(terrain::height_at(level_->world, x, z)->height_m);
  }
};

TEST_F(DemoArmour, TheTweakScriptsArmourTheCrateTheLorryAndTheSoldiers) {
  // Each expected value names only the fields that matter for that object; the rest stand at the
  // struct's defaults. A script line that changes another compared field therefore fails here too.
  EXPECT_EQ(armour(gamemaker::DEMO_CRATE), (ArmorTemplate{.hitpoints = 30,
                                                          .maxhitpoints = 30,
                                                          .explosiondamage = 0,
                                                          .timetoliveafterdeath = 10,
                                                          .resetwhenremoved = true}));
  EXPECT_EQ(armour(gamemaker::DEMO_TRUCK), (ArmorTemplate{.material = 47,
                                                          .hitpoints = 250,
                                                          .maxhitpoints = 250,
                                                          .criticaldamage = 50,
                                                          .hplostwhilecriticaldamage = 2,
                                                          .explosionradius = 8,
                                                          .explosiondamage = 60,
                                                          .stayasdestroyed = true}));
  // Both soldier templates must carry identical armour, which lets the later tests use either one.
  // Their 100 hit points are the figure those tests measure harm against.
  for (std::string_view soldier : {gamemaker::DEMO_SOLDIER_1, gamemaker::DEMO_SOLDIER_2}) {
    EXPECT_EQ(armour(soldier), (ArmorTemplate{.material = 20,
                                              .hitpoints = 100,
                                              .maxhitpoints = 100,
                                              .anglemod = 1,
                                              .hplostwhileupsidedown = 0,
                                              .deepwaterdamagedelay = 4,
                                              .hplostwhiledamagefromdeepwater = 10,
                                              .deepwaterlevel = -1.2f,
                                              .damagefromdeepwater = true}))
        << soldier;
  }
}

TEST_F(DemoArmour, TheMaterialScriptsDamageGroups) {
  const MaterialTable& table = *material_table(*level_);
  struct Case {
    int64_t attacker;
    int64_t defender;
    float modifier;
  };
  // Each row is an attacking material, a defending material and the factor the script gives the
  // pair. A factor scales the damage: 0.02 for a bullet against the tank leaves one fiftieth of
  // BULLET_DAMAGE, while 0.5 against the jeep leaves half. The last two rows show that a missing
  // group on either side gives 1, so the damage stays whole instead of dropping to nothing.
  const Case cases[] = {
      {gamemaker::SHELL_BLAST_MATERIAL, gamemaker::JEEP_MATERIAL, 1.0f},
      {gamemaker::SHELL_BLAST_MATERIAL, gamemaker::TANK_MATERIAL, 0.6f},
      {gamemaker::SHELL_BLAST_MATERIAL, 20, 0.5f},  // soldiers
      {gamemaker::SHELL_MATERIAL, gamemaker::TANK_MATERIAL, 0.6f},
      {gamemaker::BULLET_MATERIAL, gamemaker::TANK_MATERIAL, 0.02f},
      {gamemaker::BULLET_MATERIAL, gamemaker::JEEP_MATERIAL, 0.5f},
      {gamemaker::BULLET_MATERIAL, 20, 1.0f},
      {205, gamemaker::JEEP_MATERIAL, 1.0f},  // the tank's own blast
      {gamemaker::BULLET_MATERIAL, -1, 1.0f},  // no defence group: the default
      {3, gamemaker::TANK_MATERIAL, 1.0f},    // no attack group: the default
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(damage::material_pair(table, c.attacker, c.defender), c.modifier)
        << c.attacker << " against " << c.defender;
  }
  // These tie the constants in the headers to the script's own figures. The blast tests below pass
  // SHELL_BLAST_DAMAGE straight to the explosion, so they would test a different shell if the two
  // drifted apart.
  EXPECT_FLOAT_EQ(damage::material_damage(table, gamemaker::SHELL_MATERIAL), gamemaker::SHELL_DAMAGE);
  EXPECT_FLOAT_EQ(damage::material_damage(table, gamemaker::SHELL_BLAST_MATERIAL), gamemaker::SHELL_BLAST_DAMAGE);
  EXPECT_FLOAT_EQ(damage::material_damage(table, gamemaker::BULLET_MATERIAL), gamemaker::BULLET_DAMAGE);
}

TEST_F(DemoArmour, ACrateDroppedOntoTheBogIsDestroyedOutrightAndOneOnTheHaystackIsNot) {
  const gamemaker::DemoMeshPlacement bog = gamemaker::DEMO_BOG_AT;
  const gamemaker::DemoMeshPlacement hay = gamemaker::DEMO_HAYSTACK_AT;
  const ObjectRow in_bog = make(gamemaker::DEMO_CRATE,
                                Vec3{static_cast<float>(bog.x_m), ground(bog.x_m, bog.z_m) + 2, static_cast<float>(bog.z_m)});
  // The 3 m are measured from the terrain, not from the top of the haystack, so a taller haystack
  // mesh would need a higher drop.
  const ObjectRow on_hay = make(gamemaker::DEMO_CRATE,
                                Vec3{static_cast<float>(hay.x_m), ground(hay.x_m, hay.z_m) + 3, static_cast<float>(hay.z_m)});
  bool touched_hay = false;
  // The contact logs are read after every tick and the result is latched, so a touch in any one of
  // the 90 ticks counts even if the crate has moved on by the last.
  for (int i = 0; i < 90; ++i) {
    tick(*sim_);
    for (const MoverPart& part : sim_->control_objects[on_hay].mover.parts) {
      for (const Contact& c : part.contact_log) {
        touched_hay = touched_hay || c.other_material == gamemaker::SOFT_MATERIAL;
      }
    }
  }
  EXPECT_TRUE(touched_hay) << "the crate came to lie on the haystack's material";
  ASSERT_TRUE(sim_->control_objects[in_bog].armour->destroyed);
  bool outright = false;
  for (const DamageEntry& e : sim_->damage_log.entries) {
    // The amount is compared exactly: 1e10 against the crate's 30 hit points destroys it in a
    // single entry, which tells this apart from gradual harm. The flag is assigned, not
    // accumulated, so the last such entry decides.
    if (e.target == in_bog && e.cause == damage::CAUSE_CERTAIN_DESTRUCTION) outright = e.amount == 1e10f;
    // Stricter than checking that the crate survives: not even a small damage entry, from the fall
    // or otherwise, may name it.
    EXPECT_NE(e.target, on_hay) << "the haystack hurts nothing";
  }
  EXPECT_TRUE(outright);
  EXPECT_FALSE(sim_->control_objects[on_hay].armour->destroyed);
}

// A shell's blast on one side of the demo wall: a soldier standing close behind it takes nothing and is not
// pushed; a jeep behind the same wall is hurt, since only soldiers are shielded.
TEST_F(DemoArmour, TheWallShieldsASoldierFromAShellsBlastButNotAJeep) {
  const gamemaker::DemoMeshPlacement wall = gamemaker::DEMO_MESH_PLACEMENTS[0];
  // The placement is picked by index, and all positions below are offsets from it, so a reordered
  // list must stop the test here.
  ASSERT_EQ(wall.template_name, "Demo_Wall");
  const float x = static_cast<float>(wall.x_m), z = static_cast<float>(wall.z_m);
  const float g = static_cast<float>(gamemaker::placed_height_m(gamemaker::DEMO_LEVEL_TERRAIN, wall));
  // The wall stands at z and the blast goes off at z - 3, so this soldier at z + 2 is about 5 m
  // from it with the wall between them.
  const ObjectRow soldier = *spawn_control_object(*sim_, gamemaker::DEMO_SOLDIER_1, Vec3{x, g + 1.6f, z + 2}, {});
  // The jeep is farther from the blast than the shielded soldier, about 6.8 m against 5 m, so its
  // harm shows that the soldier was not merely out of reach.
  const ObjectRow jeep = make(gamemaker::DEMO_JEEP, Vec3{x + 3, g + 0.2f, z + 3});
  const ObjectRow open = *spawn_control_object(*sim_, gamemaker::DEMO_SOLDIER_2, Vec3{x - 3, g + 1.6f, z - 4}, {});
  const Explosion blast{.position = {x, g + 1, z - 3},
                        .radius = gamemaker::SHELL_BLAST_RADIUS_M,
                        .material = static_cast<int32_t>(gamemaker::SHELL_BLAST_MATERIAL),
                        .damage = gamemaker::SHELL_BLAST_DAMAGE,
                        .force = 400};
  damage::explosion(*sim_, blast, std::nullopt);
  std::set<uint64_t> hurt;
  // The explosion only queues its damage. The queue is inspected before apply_queued_damage, while
  // hit points are still untouched.
  for (const QueuedDamage& q : sim_->queued_damage) {
    EXPECT_EQ(q.cause, damage::CAUSE_SPLASH);
    // An entry may carry no damage, so only positive amounts count as hurt.
    if (q.amount > 0) hurt.insert(q.target.value);
  }
  EXPECT_FALSE(hurt.contains(soldier.value)) << "shielded";
  EXPECT_TRUE(hurt.contains(jeep.value)) << "a vehicle is not shielded";
  EXPECT_TRUE(hurt.contains(open.value)) << "a soldier in the open on the blast's side";
  for (const BlastEffectEntry& e : sim_->blast_effect_log) EXPECT_NE(e.row, soldier) << "and not pushed";
  // Hit points change in this step, so the two checks after it must not move above it.
  apply_queued_damage(*sim_);
  EXPECT_FLOAT_EQ(sim_->control_objects[soldier].armour->hit_points, 100);
  EXPECT_LT(sim_->control_objects[jeep].armour->hit_points, 100);
}

// A blast's push marks its time on the soldier it pushes, which the upper body's fling reads; a soldier out of its
// reach keeps his mark.
TEST_F(DemoArmour, ABlastsPushMarksItsTimeOnTheSoldier) {
  const gamemaker::DemoMeshPlacement wall = gamemaker::DEMO_MESH_PLACEMENTS[0];
  const float x = static_cast<float>(wall.x_m), z = static_cast<float>(wall.z_m);
  const float g = static_cast<float>(gamemaker::placed_height_m(gamemaker::DEMO_LEVEL_TERRAIN, wall));
  const ObjectRow near = *spawn_control_object(*sim_, gamemaker::DEMO_SOLDIER_2, Vec3{x - 3, g + 1.6f, z - 4}, {});
  // Some 83 m from the blast, against about 3 m for the near soldier.
  const ObjectRow far = *spawn_control_object(*sim_, gamemaker::DEMO_SOLDIER_2, Vec3{x - 60, g + 1.6f, z - 60}, {});
  // The soldier's clock has to leave zero first; otherwise a fresh mark of 0 could not be told
  // from one never set.
  for (int i = 0; i < 10; ++i) tick(*sim_);
  const double clock = sim_->control_objects[near].soldier_anim->clock;
  ASSERT_GT(clock, 0.0) << "the round runs";
  damage::explosion(*sim_,
                    Explosion{.position = {x, g + 1, z - 3},
                              .radius = gamemaker::SHELL_BLAST_RADIUS_M,
                              .material = static_cast<int32_t>(gamemaker::SHELL_BLAST_MATERIAL),
                              .damage = gamemaker::SHELL_BLAST_DAMAGE,
                              .force = 400},
                    std::nullopt);
  // No tick runs between reading the clock and the blast, so the two times must match exactly.
  EXPECT_EQ(sim_->control_objects[near].soldier_anim->blast_time, clock);
  EXPECT_EQ(sim_->control_objects[far].soldier_anim->blast_time, 0.0);
}

// Other objects cover a soldier too: one standing close behind the tank takes nothing from a blast on its far
// side, one as far from the blast beside it is hurt.
TEST_F(DemoArmour, ASoldierBehindTheTankIsCoveredByItsHull) {
  const float x = 1150, z = 830;
  const float g = ground(x, z);
  // The hull stands between the blast at z - 5 and the soldier at z + 4.5.
  make(gamemaker::DEMO_TANK, Vec3{x, g, z});
  const ObjectRow behind = *spawn_control_object(*sim_, gamemaker::DEMO_SOLDIER_1, Vec3{x, g + 1.6f, z + 4.5f}, {});
  // About 12.4 m from the blast, against 9.5 m for the covered soldier, so distance cannot explain
  // why only the nearer one is spared.
  const ObjectRow beside = *spawn_control_object(*sim_, gamemaker::DEMO_SOLDIER_1, Vec3{x + 8, g + 1.6f, z + 4.5f}, {});
  damage::explosion(*sim_,
                    Explosion{.position = {x, g + 1, z - 5},
                              .radius = gamemaker::SHELL_BLAST_RADIUS_M,
                              .material = static_cast<int32_t>(gamemaker::SHELL_BLAST_MATERIAL),
                              .damage = gamemaker::SHELL_BLAST_DAMAGE,
                              .force = 400},
                    std::nullopt);
  std::set<uint64_t> hurt;
  // Unlike the wall test, this collects entries of any amount, so the covered soldier must have
  // none at all, not even one of zero.
  for (const QueuedDamage& q : sim_->queued_damage) hurt.insert(q.target.value);
  EXPECT_FALSE(hurt.contains(behind.value)) << "covered by the hull";
  EXPECT_TRUE(hurt.contains(beside.value));
}

// Damage plays the soldier's animations: a harm that leaves him alive while the round runs makes him flinch, one
// during the start countdown changes nothing, and the harm that kills him plays his death.
TEST_F(DemoArmour, ASoldierFlinchesFromAHitAndDiesByHisAnimation) {
  const ObjectRow soldier = *spawn_control_object(*sim_, gamemaker::DEMO_SOLDIER_1, Vec3{1150, 40, 830}, {});
  // A reference, so the checks after each call to damage_soldier see the current state. No tick
  // runs in this test: the animation changes come from those calls alone.
  const SoldierAnim& s = *sim_->control_objects[soldier].soldier_anim;
  ASSERT_TRUE(s.machine);
  // True only if the machine knows the state and the channel is in it. An unknown name gives
  // false, so a misspelling would pass the ASSERT_FALSE below but fail the EXPECT_TRUE after it.
  const auto in = [&s](const anim::AnimChannel& channel, std::string_view name) {
    const auto state = anim::find_state(*s.machine, name);
    return state && channel.state && *channel.state == *state;
  };
  ASSERT_FALSE(in(s.upper, "Ub_HitChestStand"));
  // Takes 10 of his 100 hit points, so he flinches and lives; the later 200 exceeds whatever is
  // left.
  damage::damage_soldier(*sim_, soldier, 10, damage::CAUSE_COLLISION);
  EXPECT_TRUE(in(s.upper, "Ub_HitChestStand")) << "hit from no side: the chest";
  EXPECT_FALSE(s.dead);
  damage::damage_soldier(*sim_, soldier, 200, damage::CAUSE_COLLISION);
  EXPECT_TRUE(s.dead);
  // Either death state is accepted, so the test does not depend on which of the two is chosen.
  EXPECT_TRUE(in(s.lower, "Lb_DieChestStand") || in(s.lower, "Lb_DieSlow")) << "standing, not hit in the head";
}

}  // namespace
}  // namespace sim::testing
