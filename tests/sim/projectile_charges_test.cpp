// Placed charges and strikes through the tick: a soldier's ring of mines keeps 2 x magazine size + 1 and withdraws
// the oldest beyond it, a crouching engineer picks a mine up and his weapon gets the round back, and a scout's
// strike waits 30 m above him aimed at what he looked at, the previous strike going off first.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "sim/anim/machine.h"
#include "sim/firearms/firearm_template.h"
#include "sim/geometry.h"
#include "sim/level.h"
#include "sim/projectile_strikes.h"
#include "sim/spawn.h"
#include "sim/tick/tick.h"
#include "obstacle_level.h"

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
  void place(Vec3 at) {
    sim_->control_objects[guy_].soldier_anim->projectile_requests.push_back(
        ProjectileRequest{.template_name = "LandMineProjectile", .shot = {.position = at, .frame = IDENTITY3}});
    tick(*sim_);
  }

  testing::ObstacleLevel meshes_;
  std::unique_ptr<Level> level_;
  std::unique_ptr<Sim> sim_;
  ObjectRow guy_;
};

TEST_F(Charges, AMagazineOfTwoKeepsFiveMinesAndTheSixthWithdrawsTheFirst) {
  hold("LandMine");
  for (int i = 0; i < 6; ++i) place(HERE + Vec3{static_cast<float>(10 + i), 0, 0});
  ASSERT_EQ(sim_->explosives.size(), 1u);
  const PlacedCharge& ring = sim_->explosives[0];
  EXPECT_EQ(ring.firearm, "LandMine");
  EXPECT_EQ(ring.owner, guy_);
  EXPECT_EQ(ring.limit, 5u);
  ASSERT_EQ(ring.projectiles.size(), 5u);
  EXPECT_EQ(ring.projectiles[0], ProjectileRow(5)) << "the sixth took the first one's place";
  EXPECT_EQ(ring.cursor, 1u);
  EXPECT_EQ(sim_->projectiles[ProjectileRow(0)].state, ProjectileState::Withdrawn);
  for (uint64_t r = 1; r < 6; ++r) EXPECT_EQ(sim_->projectiles[ProjectileRow(r)].state, ProjectileState::Flying);
}

TEST_F(Charges, ACrouchingEngineerPicksAMineUpAndGetsTheRoundBack) {
  hold("LandMine");
  place(HERE + Vec3{2.5f, 0, 0});  // within the mine's radius 1 + the reach 2
  // Placing it used a round of his one magazine.
  firearms::consume_round(*sim_->control_objects[guy_].soldier_anim->active_weapon);
  const int32_t before = sim_->control_objects[guy_].soldier_anim->active_weapon->magazines.front();
  SoldierAnim& s = *sim_->control_objects[guy_].soldier_anim;
  s.repairing = true;
  tick(*sim_);
  EXPECT_EQ(sim_->projectiles[ProjectileRow(0)].state, ProjectileState::Flying) << "standing, he repairs instead";
  // Without the level's animations his lower body has no state; give it one that crouches.
  auto machine = std::make_shared<anim::AnimationStateMachine>();
  machine->states.push_back(anim::AnimState{.name = "Lb_Crouch", .flags = anim::ASM_CROUCHING});
  s.machine = machine;
  s.lower = anim::initial_channel(anim::StateIndex{0});
  s.repairing = true;
  tick(*sim_);
  EXPECT_EQ(sim_->projectiles[ProjectileRow(0)].state, ProjectileState::Withdrawn);
  EXPECT_EQ(sim_->control_objects[guy_].soldier_anim->active_weapon->magazines.front(), before + 1)
      << "one round back";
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
  EXPECT_EQ(sim_->control_objects[guy_].soldier_anim->active_weapon->strike_projectile, first);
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
