// Placed charges and strikes through the tick: a soldier's ring of mines keeps 2 x magazine size + 1 and withdraws
// the oldest beyond it, a crouching engineer picks a mine up and his weapon gets the round back, and a scout's
// strike waits 30 m above him aimed at what he looked at, the previous strike going off first.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "game/players/player_rules.h"
#include "game/round_start.h"
#include "game/tick/tick.h"
#include "physics/anim/soldier_motion.h"
#include "replica/capture.h"
#include "sim/anim/machine.h"
#include "sim/firearms/firearm_template.h"
#include "sim/geometry.h"
#include "sim/level.h"
#include "sim/spawn.h"
#include "support/obstacle_level.h"
#include "weapons/projectile_step.h"
#include "weapons/projectile_strikes.h"

namespace sim {
namespace {

constexpr double DT = 1.0 / 30.0;
constexpr Vec3 HERE{100, 0.2f, 100};

const char* ARMS =
    "ObjectTemplate.create BFSoldier Guy\r\n"
    "ObjectTemplate.create HandFireArms LandMine\r\nObjectTemplate.projectileTemplate LandMineProjectile\r\n"
    "ObjectTemplate.magSize 2\r\nObjectTemplate.numOfMag 1\r\nObjectTemplate.ammoType 5\r\n"
    "ObjectTemplate.create Projectile LandMineProjectile\r\nObjectTemplate.timeToLive CRD_NONE/1000/0\r\n"
    "ObjectTemplate.gravityModifier 0\r\nObjectTemplate.radius 1\r\n"
    "ObjectTemplate.create HandFireArms Binoculars\r\nObjectTemplate.projectileTemplate Shell\r\n"
    "ObjectTemplate.create Projectile Shell\r\nObjectTemplate.timeToLive CRD_NONE/1000/0\r\n"
    "ObjectTemplate.gravityModifier 0\r\nObjectTemplate.damageType 1\r\n";

// A game on a level of its own with one player of side one, joined and spawned as the game spawns him; his keys
// go in through the server's input path before each tick.
struct KeyedPlayer {
  std::unique_ptr<Level> level;
  Sim sim;
  PlayerRow player;
  ObjectRow soldier;

  KeyedPlayer(testing::ObstacleLevel& meshes, std::string_view script)
      : level(meshes.level(script)), sim(Sim::create(*level, DT)) {
    start_round(sim);
    sim.round_running = true;
    player = players::join(sim, Side::One);
    for (int t = 0; t < 30 && !sim.players[player].in_play; ++t) tick(sim);
    EXPECT_TRUE(sim.players[player].in_play && sim.players[player].soldier);
    if (sim.players[player].soldier) soldier = *sim.players[player].soldier;
  }
  SoldierAnim& anim() { return *sim.control_objects[soldier].soldier_anim; }
  bool holds(std::string_view weapon) { return anim().active_weapon && anim().active_weapon->tmpl->name == weapon; }
  void press(std::initializer_list<uint64_t> keys) {
    std::vector<ControlInput> inputs;
    for (uint64_t k : keys) inputs.push_back(ControlInput{.input = k, .value = 1.0f});
    replica::apply_inputs(sim, player.value, inputs);
    tick(sim);
  }
};

// A side whose first kit is an engineer's: a repair pack charged well above its reload time and a mine layer
// (items 4 and 5, keys c_PIMenuSelect4 and 5), a spawn point for his side, and the soldiers' lower-body states
// as the game's animation scripts write them, crouching on c_PICrouch.
const char* ENGINEER =
    "rem *** engineer kit ***\r\n"
    "ObjectTemplate.create BFSoldier GermanSoldier\r\nObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitPoints 100\r\nObjectTemplate.maxHitPoints 100\r\n"
    "ObjectTemplate.repairDistance 3\r\nObjectTemplate.repairFactor 10\r\nObjectTemplate.disarmMinesDistance 2\r\n"
    "ObjectTemplate.create Kit GermanEngineer\r\n"
    "ObjectTemplate.addTemplate RepairPack\r\nObjectTemplate.addTemplate LandMine\r\n"
    "ObjectTemplate.create HandFireArms RepairPack\r\nObjectTemplate.itemIndex 4\r\n"
    "ObjectTemplate.magSize 100\r\nObjectTemplate.numOfMag 1\r\nObjectTemplate.reloadTime 10\r\n"
    "ObjectTemplate.create HandFireArms LandMine\r\nObjectTemplate.itemIndex 5\r\n"
    "ObjectTemplate.projectileTemplate LandmineProjectile\r\nObjectTemplate.velocity 0\r\n"
    "ObjectTemplate.magSize 2\r\nObjectTemplate.numOfMag 1\r\nObjectTemplate.ammoType 5\r\n"
    "ObjectTemplate.create Projectile LandmineProjectile\r\nObjectTemplate.timeToLive CRD_NONE/1000/0\r\n"
    "ObjectTemplate.gravityModifier 0\r\nObjectTemplate.radius 1\r\n"
    "ObjectTemplate.create SpawnPoint GermanSpawn\r\nObjectTemplate.setGroup 1\r\n"
    "Object.create GermanSpawn\r\nObject.absolutePosition 100/0.2/100\r\n"
    "SpawnPointManager.group 1\r\nSpawnPointManager.groupTeam 1\r\n"
    "game.setKit 1 0 GermanEngineer\r\n"
    "game.setNumberOfTickets 1 100\r\ngame.setNumberOfTickets 2 100\r\n"
    "rem *** lower body ***\r\n"
    "AnimationStateMachine.createState Lb_Stand\r\n"
    "AnimationStateMachine.addTransitionOne c_PICrouch 0.5 1 Lb_Crouch\r\n"
    "AnimationStateMachine.createState Lb_Crouch\r\n"
    "AnimationStateMachine.setFlag c_ASMIsCrouching\r\n"
    "AnimationStateMachine.addTransitionOne 29 -1 0.4 Lb_Stand\r\n";
constexpr uint64_t REPAIR_KEY = 17;  // c_PIMenuSelect4
constexpr uint64_t MINE_KEY = 18;    // c_PIMenuSelect5

class Charges : public ::testing::Test {
 protected:
  Charges() {
    level_ = meshes_.level(ARMS);
    sim_ = std::make_unique<Sim>(Sim::create(*level_, DT));
    guy_ = *spawn_control_object(*sim_, "Guy", HERE, Vec3{});
    sim_->control_objects[guy_].soldier_anim->player_controlled = true;
  }
  void hold(std::string_view weapon) {
    auto t = firearms::read_template(level_->registry, weapon);
    ASSERT_TRUE(t) << weapon;
    sim_->control_objects[guy_].soldier_anim->active_weapon =
        firearms::new_weapon(std::make_shared<const firearms::FirearmTemplate>(std::move(*t)));
  }

  testing::ObstacleLevel meshes_;
  std::unique_ptr<Level> level_;
  std::unique_ptr<Sim> sim_;
  ObjectRow guy_;
};

// A side whose first kit lays mines: magazines of two, three spares, reloaded with c_PIReload.
const char* MINER =
    "ObjectTemplate.create BFSoldier GermanSoldier\r\nObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitPoints 100\r\nObjectTemplate.maxHitPoints 100\r\n"
    "ObjectTemplate.create Kit GermanMiner\r\nObjectTemplate.addTemplate LandMine\r\n"
    "ObjectTemplate.create HandFireArms LandMine\r\nObjectTemplate.itemIndex 5\r\n"
    "ObjectTemplate.projectileTemplate LandMineProjectile\r\nObjectTemplate.velocity 0\r\n"
    "ObjectTemplate.magSize 2\r\nObjectTemplate.numOfMag 3\r\nObjectTemplate.ammoType 5\r\n"
    "ObjectTemplate.reloadTime 0.5\r\n"
    "ObjectTemplate.create Projectile LandMineProjectile\r\nObjectTemplate.timeToLive CRD_NONE/1000/0\r\n"
    "ObjectTemplate.gravityModifier 0\r\nObjectTemplate.radius 1\r\n"
    "ObjectTemplate.create SpawnPoint GermanSpawn\r\nObjectTemplate.setGroup 1\r\n"
    "Object.create GermanSpawn\r\nObject.absolutePosition 100/0.2/100\r\n"
    "SpawnPointManager.group 1\r\nSpawnPointManager.groupTeam 1\r\n"
    "game.setKit 1 0 GermanMiner\r\n"
    "game.setNumberOfTickets 1 100\r\ngame.setNumberOfTickets 2 100\r\n";
constexpr uint64_t RELOAD_KEY = 24;  // c_PIReload

TEST_F(Charges, AMagazineOfTwoKeepsFiveMinesAndTheSixthWithdrawsTheFirst) {
  KeyedPlayer game(meshes_, MINER);
  ASSERT_FALSE(HasFailure());
  Sim& sim = game.sim;
  ASSERT_TRUE(game.holds("LandMine"));
  for (int t = 0; t < 30; ++t) game.press({});  // he lands
  // He lays six mines where he stands, reloading when his magazine is empty.
  for (int t = 0; t < 600 && sim.projectiles.size() < 6; ++t) {
    const bool empty = game.anim().active_weapon->magazines.front() == 0;
    game.press({empty ? RELOAD_KEY : firearms::INPUT_FIRE});
    game.press({});
  }
  ASSERT_EQ(sim.projectiles.size(), 6u);
  ASSERT_EQ(sim.explosives.size(), 1u);
  const PlacedCharge& ring = sim.explosives[0];
  EXPECT_EQ(ring.firearm, "LandMine");
  EXPECT_EQ(ring.owner, game.soldier);
  EXPECT_EQ(ring.limit, 5u);
  ASSERT_EQ(ring.projectiles.size(), 5u);
  EXPECT_EQ(ring.projectiles[0], ProjectileRow(5)) << "the sixth took the first one's place";
  EXPECT_EQ(ring.cursor, 1u);
  EXPECT_EQ(sim.projectiles[ProjectileRow(0)].state, ProjectileState::Withdrawn);
  for (uint64_t r = 1; r < 6; ++r) EXPECT_EQ(sim.projectiles[ProjectileRow(r)].state, ProjectileState::Flying);
}

TEST_F(Charges, ACrouchingEngineerPicksAMineUpAndGetsTheRoundBack) {
  KeyedPlayer game(meshes_, ENGINEER);
  ASSERT_FALSE(HasFailure());
  Sim& sim = game.sim;
  const ObjectRow engineer = game.soldier;
  const auto soldier = [&]() -> SoldierAnim& { return game.anim(); };
  const auto holds = [&](std::string_view weapon) { return game.holds(weapon); };
  ASSERT_TRUE(holds("RepairPack")) << "the kit's first weapon";
  const auto press = [&](std::initializer_list<uint64_t> keys) { game.press(keys); };
  const auto take = [&](uint64_t key, std::string_view weapon) {
    for (int t = 0; t < 60 && !holds(weapon); ++t) press({key});
    ASSERT_TRUE(holds(weapon)) << weapon;
  };
  for (int t = 0; t < 30; ++t) press({});  // he lands
  // He lays a mine where he stands, then takes up his repair pack again.
  take(MINE_KEY, "LandMine");
  for (int t = 0; t < 30 && sim.projectiles.size() == 0; ++t) press({firearms::INPUT_FIRE});
  ASSERT_EQ(sim.projectiles.size(), 1u);
  take(REPAIR_KEY, "RepairPack");
  for (int t = 0; t < 30; ++t) press({});
  ASSERT_EQ(sim.projectiles[ProjectileRow(0)].state, ProjectileState::Flying);
  const Vec3 apart = sim.projectiles[ProjectileRow(0)].position - sim.control_objects[engineer].mover.body.position;
  ASSERT_LE(dot(apart, apart), 3.0f * 3.0f) << "within the mine's radius 1 + his reach 2";
  const auto mines = [&] {
    for (const firearms::WeaponState& w : soldier().carried_weapons) {
      if (w.tmpl->name == "LandMine") return w.magazines.front();
    }
    return -1;
  };
  const int32_t before = mines();
  ASSERT_EQ(before, 1) << "placing it used a round of his magazine of two";

  press({firearms::INPUT_FIRE});
  EXPECT_TRUE(soldier().repairing) << "his fire key works the charged repair pack";
  EXPECT_EQ(sim.projectiles[ProjectileRow(0)].state, ProjectileState::Flying) << "standing, he repairs instead";
  EXPECT_EQ(mines(), before);

  press({firearms::INPUT_FIRE, anim::INPUT_CROUCH});
  const SoldierAnim& crouched = soldier();
  ASSERT_TRUE(crouched.lower.state);
  EXPECT_EQ(crouched.machine->states[static_cast<size_t>(crouched.lower.state->value)].name, "Lb_Crouch")
      << "the crouch key took his lower body down through the level's animation states";
  EXPECT_EQ(sim.projectiles[ProjectileRow(0)].state, ProjectileState::Withdrawn);
  EXPECT_EQ(mines(), before + 1) << "one round back";
}

// A side whose first kit is a scout's binoculars ("magtype" 2: the fire action records a strike, the tick makes it).
const char* SCOUT =
    "rem *** scout kit ***\r\n"
    "ObjectTemplate.create BFSoldier GermanSoldier\r\nObjectTemplate.hasArmor 1\r\n"
    "ObjectTemplate.hitPoints 100\r\nObjectTemplate.maxHitPoints 100\r\n"
    "ObjectTemplate.create Kit GermanScout\r\nObjectTemplate.addTemplate Binoculars\r\n"
    "ObjectTemplate.create HandFireArms Binoculars\r\nObjectTemplate.itemIndex 8\r\nObjectTemplate.magType 2\r\n"
    "ObjectTemplate.setProjectileTemplate Artillery_Shell\r\nObjectTemplate.magSize -1\r\n"
    "ObjectTemplate.numOfMag -1\r\nObjectTemplate.roundOfFire 0.2\r\nObjectTemplate.velocity 100\r\n"
    "ObjectTemplate.create Projectile Artillery_Shell\r\nObjectTemplate.timeToLive CRD_NONE/1000/0\r\n"
    "ObjectTemplate.gravityModifier 0\r\nObjectTemplate.damageType 1\r\n"
    "ObjectTemplate.create SpawnPoint GermanSpawn\r\nObjectTemplate.setGroup 1\r\n"
    "Object.create GermanSpawn\r\nObject.absolutePosition 100/0.2/100\r\n"
    "SpawnPointManager.group 1\r\nSpawnPointManager.groupTeam 1\r\n"
    "game.setKit 1 0 GermanScout\r\n"
    "game.setNumberOfTickets 1 100\r\ngame.setNumberOfTickets 2 100\r\n";

// Through the tick: a scout pressing fire with his binoculars records a strike, which the same tick takes and
// turns into his weapon's waiting shell.
TEST_F(Charges, AScoutsFireBecomesAStrikeThroughTheTick) {
  KeyedPlayer game(meshes_, SCOUT);
  ASSERT_FALSE(HasFailure());
  Sim& sim = game.sim;
  const ObjectRow scout = game.soldier;
  const auto soldier = [&]() -> SoldierAnim& { return game.anim(); };
  ASSERT_TRUE(game.holds("Binoculars"));
  const auto press = [&](std::initializer_list<uint64_t> keys) { game.press(keys); };
  for (int t = 0; t < 30; ++t) press({});  // he lands
  ASSERT_EQ(sim.projectiles.size(), 0u);
  for (int t = 0; t < 30 && sim.projectiles.size() == 0; ++t) press({firearms::INPUT_FIRE});
  ASSERT_EQ(sim.projectiles.size(), 1u) << "the strike became a projectile";
  const Projectile& shell = sim.projectiles[ProjectileRow(0)];
  EXPECT_EQ(shell.owner, scout);
  EXPECT_EQ(shell.velocity, Vec3{}) << "it waits";
  EXPECT_FALSE(soldier().strike) << "the tick took the strike";
  ASSERT_TRUE(soldier().active_weapon->strike_projectile);
  EXPECT_EQ(soldier().active_weapon->strike_projectile->row, ProjectileRow(0));
}

TEST_F(Charges, AStrikeWaitsAboveTheScoutAimedAtWhatHeSaw) {
  hold("Binoculars");
  // Looking down at the ground 40 m ahead along +z.
  const Vec3 eye = HERE + Vec3{0, 2, 0};
  const Vec3 target{HERE.x, 0, HERE.z + 40};
  const Mat3 frame = aim_basis(eye, target, Vec3{0, 1, 0});
  const firearms::Shot shot{.position = eye, .frame = frame, .velocity = {0, 0, 300}};
  const auto first = projectile::resolve_strike(*sim_, guy_, shot);
  ASSERT_TRUE(first);
  const Projectile& p = sim_->projectiles[*first];
  EXPECT_EQ(p.owner, guy_);
  EXPECT_EQ(p.velocity, Vec3{}) << "it waits";
  EXPECT_EQ(p.position, (eye + Vec3{0, 30, 0}));
  ASSERT_TRUE(p.placement);
  EXPECT_NEAR(p.placement->point.z, target.z, 0.05f);
  EXPECT_NEAR(p.placement->point.y, 0.0f, 0.05f);
  EXPECT_EQ(p.placement->soldier, guy_);
  const Vec3 forward{p.rotation[6], p.rotation[7], p.rotation[8]};
  EXPECT_LT(forward.y, -0.5f) << "it faces down towards the point";
  EXPECT_EQ(sim_->control_objects[guy_].soldier_anim->active_weapon->strike_projectile,
            projectile::reference(*sim_, *first));
  const auto second = projectile::resolve_strike(*sim_, guy_, shot);
  ASSERT_TRUE(second);
  EXPECT_EQ(sim_->projectiles[*first].state, ProjectileState::Detonated) << "the last strike goes off first";
  EXPECT_FALSE(sim_->blast_log.entries.empty()) << "with its explosion";
  // Looking up at the sky he hits nothing: the shell stays where it started, without a target.
  const Mat3 up = aim_basis(eye, eye + Vec3{0, 100, 1}, Vec3{0, 1, 0});
  const auto sky = projectile::resolve_strike(*sim_, guy_, firearms::Shot{.position = eye, .frame = up});
  ASSERT_TRUE(sky);
  EXPECT_EQ(sim_->projectiles[*sky].position, eye);
  EXPECT_FALSE(sim_->projectiles[*sky].placement);
}

}  // namespace
}  // namespace sim
