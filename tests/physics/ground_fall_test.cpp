// A body standing or lying on the ground is never quite still: each tick gravity pulls it in and the ground's
// velocity fix, applied the next tick and weighted by (1 + elasticity) / 2, pulls it back. The two balance with
// the body keeping a downward velocity of 2 / (1 + elasticity) ticks of fall, while the acceleration it gathers
// for the next step cancels. A weapon that adds the shooter's speed to its shots makes up for that fall by adding
// two ticks of it upwards, so a standing soldier's shot leaves along his aim; and a body lying on ground that is
// far from fully elastic keeps more than the rest speed, so it stays awake.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "gamemaker/demo_projectiles.h"
#include "support/soldier_demo.h"
#include "weapons/projectile_step.h"

namespace sim::testing {
namespace {

constexpr uint64_t FIRE = 8;  // c_PIFire
constexpr float ONE_TICK_OF_FALL = 14.73f / 30.0f;

class OnTheGround : public SoldierOnDemoGround {};

TEST_F(OnTheGround, AStandingSoldiersShotLeavesAlongHisAim) {
  for (int t = 0; t < 60; ++t) tick({});
  // The ground holds him where he stands, yet his body reports a fall between one and two ticks' worth.
  const float standing = body().position.y;
  const float fall = body().velocity.y;
  EXPECT_LE(fall, -ONE_TICK_OF_FALL);
  EXPECT_GE(fall, -2.0f * ONE_TICK_OF_FALL);
  EXPECT_NEAR(body().velocity.x, 0.0f, 1e-3f);
  EXPECT_NEAR(body().velocity.z, 0.0f, 1e-3f);
  ASSERT_TRUE(soldier().active_weapon);
  const firearms::FirearmTemplate& gun = *soldier().active_weapon->tmpl;
  ASSERT_TRUE(gun.add_root_speed) << gun.name << " adds the shooter's speed to its shots";
  ASSERT_LE(soldier().active_weapon->deviation, 0.01f) << "a first shot standing still takes no spread";

  const size_t before = sim_->spawn_log.entries.size();
  std::optional<firearms::Shot> shot;
  for (int t = 0; t < 5 && !shot; ++t) {
    tick({{FIRE, 1.0f}});
    for (size_t i = before; i < sim_->spawn_log.entries.size() && !shot; ++i) {
      if (sim_->spawn_log.entries[i].source == *sim_->players[player_].soldier) shot = sim_->spawn_log.entries[i].shot;
    }
  }
  ASSERT_TRUE(shot) << gun.name << " fired";
  EXPECT_NEAR(body().position.y, standing, 1e-3f) << "still standing where he stood";
  // Whatever is left over of the body's fall and the two ticks added back, against the weapon's own speed.
  const Vec3 aimed = Vec3{shot->frame[6], shot->frame[7], shot->frame[8]} * gun.velocity;
  const Vec3 extra = shot->velocity - aimed;
  EXPECT_NEAR(extra.x, 0.0f, 1e-2f);
  EXPECT_NEAR(extra.z, 0.0f, 1e-2f);
  EXPECT_NEAR(extra.y, fall + 2.0f * ONE_TICK_OF_FALL, 1e-3f);
  EXPECT_LT(std::fabs(extra.y), 0.1f) << "the shot leaves along the aim, neither low nor high";
}

TEST_F(OnTheGround, ACrateLyingOnTheGroundKeepsItsFallAndStaysAwake) {
  const Vec3 drop = body().position + Vec3{-5, 2, 0};
  const auto row = projectile::spawn(*sim_, gamemaker::DEMO_CRATE_DROP, IDENTITY3, drop, Vec3{}, Vec3{});
  ASSERT_TRUE(row);
  ASSERT_TRUE(sim_->projectiles[*row].body) << "the crate has a body of its own";
  for (int t = 0; t < 90; ++t) tick({});
  const Projectile& crate = sim_->projectiles[*row];
  ASSERT_EQ(crate.state, ProjectileState::Flying) << "it lies where it fell, its time not yet run out";
  const float lying = crate.position.y;
  for (int t = 0; t < 150; ++t) tick({});
  const BodyState& b = sim_->projectiles[*row].body->body;
  EXPECT_NEAR(b.position.y, lying, 1e-3f) << "the ground holds it";
  // What the next step's rest test reads: no gathered acceleration left, gravity cancelled by the fix ...
  EXPECT_LT(dot(b.accel, b.accel), 2.5f);
  // ... but a fall of more than the rest speed (0.5 m/s) at the ground's low elasticity.
  EXPECT_LE(b.velocity.y, -ONE_TICK_OF_FALL);
  EXPECT_GE(b.velocity.y, -2.0f * ONE_TICK_OF_FALL);
  EXPECT_GE(dot(b.velocity, b.velocity), 0.25f);
  EXPECT_EQ(b.rest_counter, REST_COUNTER_AWAKE) << "a lying crate stays awake";
}

}  // namespace
}  // namespace sim::testing
