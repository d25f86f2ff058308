// A soldier's firing action and his eye and view frames: the soldier is made by the object factory and armed from
// his kit's firearm templates as the spawn pass arms him; the action is the one the animation control calls when
// a shot leaves the held weapon.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/entry/entry.h"
#include "game/players/weapon_lists.h"
#include "physics/anim/raise_weapon.h"
#include "physics/soldier/view.h"
#include "sim/spawn.h"
#include "support/object_level.h"
#include "weapons/anim/soldier_weapon_keys.h"
#include "weapons/soldier/firing.h"
#include "weapons/soldier/weapons.h"

namespace {

using sim::testing::ObjectLevel;

constexpr std::string_view KIT =
    "ObjectTemplate.create bfSOLDIER Guy\r\n"
    "ObjectTemplate.create Kit Assault\r\n"
    "ObjectTemplate.addTemplate Rifle\r\nObjectTemplate.addTemplate Triple\r\nObjectTemplate.addTemplate Strike\r\n"
    "ObjectTemplate.addTemplate Quiet\r\nObjectTemplate.addTemplate Scope\r\nObjectTemplate.addTemplate Bolt\r\n"
    "ObjectTemplate.addTemplate Charge\r\n"
    "rem a rifle whose recoil goes back, firing a tracer every other round\r\n"
    "ObjectTemplate.create HandFireArms Rifle\r\nObjectTemplate.itemIndex 1\r\n"
    "ObjectTemplate.setProjectileTemplate Bullet\r\n"
    "ObjectTemplate.setTracerTemplate Tracer CRD_UNIFORM/2/2/0\r\n"
    "ObjectTemplate.setHasRecoilForce 1\r\nObjectTemplate.setGoBackOnRecoil 1\r\n"
    "ObjectTemplate.setRecoilForceUp CRD_UNIFORM/1/3/0\r\n"
    "ObjectTemplate.setRecoilForceLeftRight CRD_UNIFORM/-1/1/0\r\n"
    "ObjectTemplate.velocity 100\r\nObjectTemplate.addRootSpeed 0\r\n"
    "rem three barrels firing together, each with its tracer turn\r\n"
    "ObjectTemplate.create HandFireArms Triple\r\nObjectTemplate.itemIndex 2\r\n"
    "ObjectTemplate.setProjectileTemplate Bullet\r\n"
    "ObjectTemplate.setTracerTemplate Tracer CRD_UNIFORM/2/2/0\r\n"
    "ObjectTemplate.addFireArmsPosition -1/0/0\r\nObjectTemplate.addFireArmsPosition 0/0/0\r\n"
    "ObjectTemplate.addFireArmsPosition 1/0/0\r\n"
    "ObjectTemplate.setHasRecoilForce 1\r\nObjectTemplate.setGoBackOnRecoil 0\r\n"
    "ObjectTemplate.setRecoilForceUp CRD_UNIFORM/1/3/0\r\n"
    "ObjectTemplate.create HandFireArms Strike\r\nObjectTemplate.itemIndex 3\r\nObjectTemplate.magType 2\r\n"
    "ObjectTemplate.setProjectileTemplate Shell\r\nObjectTemplate.projectilePosition 0/1/2\r\n"
    "ObjectTemplate.velocity 50\r\nObjectTemplate.rotationalSpeed 0/0/3\r\n"
    "ObjectTemplate.setHasRecoilForce 1\r\nObjectTemplate.setRecoilForceUp CRD_UNIFORM/1/3/0\r\n"
    "ObjectTemplate.create HandFireArms Quiet\r\nObjectTemplate.itemIndex 4\r\n"
    "ObjectTemplate.setProjectileTemplate Bullet\r\n"
    "ObjectTemplate.create HandFireArms Scope\r\nObjectTemplate.itemIndex 5\r\nObjectTemplate.zoomFov 0.5\r\n"
    "ObjectTemplate.setProjectileTemplate Bullet\r\n"
    "rem a bolt-action rifle: two rounds a second, but the hands are free 0.2 s after a shot\r\n"
    "ObjectTemplate.create HandFireArms Bolt\r\nObjectTemplate.itemIndex 6\r\nObjectTemplate.roundOfFire 2\r\n"
    "ObjectTemplate.timeToNotAllowChange 0.2\r\nObjectTemplate.setProjectileTemplate Bullet\r\n"
    "rem a charge weapon: a press spends 50, two seconds put away give back 30\r\n"
    "ObjectTemplate.create HandFireArms Charge\r\nObjectTemplate.itemIndex 7\r\nObjectTemplate.magType 1\r\n"
    "ObjectTemplate.magSize 100\r\nObjectTemplate.numOfMag 1\r\nObjectTemplate.roundOfFire 50\r\n"
    "ObjectTemplate.reloadTime 0.5\r\n"
    "ObjectTemplate.create Projectile Bullet\r\nObjectTemplate.create Projectile Tracer\r\n"
    "ObjectTemplate.create Projectile Shell\r\n";

constexpr float DEG = 0.017453292f;

class SoldierFiring : public ::testing::Test {
 protected:
  SoldierFiring() : level_(KIT), sim_(sim::Sim::create(level_.level(), 1.0 / 30)) {
    const auto made = sim::spawn_control_object(sim_, "Guy", {10, 2, 30}, {0, 0, 0});
    EXPECT_TRUE(made);
    soldier_ = made.value_or(sim::ObjectRow(0));
    EXPECT_TRUE(soldier::update(sim_, soldier_, soldier::kit_firearms(level_.level(), "Assault"), std::nullopt));
  }

  sim::SoldierAnim& anim() { return *sim_.control_objects[soldier_].soldier_anim; }
  sim::BodyState& body() { return sim_.control_objects[soldier_].mover.body; }
  void hold(int32_t item) {
    soldier::switch_weapon(sim_, soldier_, item);
    ASSERT_EQ(anim().active_weapon->tmpl->item_index, item);
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& q : anim().projectile_requests) out.push_back(q.template_name);
    return out;
  }

  ObjectLevel level_;
  sim::Sim sim_;
  sim::ObjectRow soldier_;
};

TEST_F(SoldierFiring, AShotLeavesAlongTheEyeWithItsProjectileAndTheRecoilIsDrawn) {
  anim().eye_offset = {0, 0.65f, 0};
  soldier::fire_action(anim(), body(), -14.73f);
  ASSERT_EQ(anim().projectile_requests.size(), 1u);
  const firearms::Shot& shot = anim().projectile_requests[0].shot;
  EXPECT_EQ(shot.position, (sim::Vec3{10, 2.65f, 30}));
  EXPECT_EQ(shot.velocity, (sim::Vec3{0, 0, 100}));  // along the eye's forward axis, no root speed
  // A tracer count of 2: two normal rounds, then a tracer.
  soldier::fire_action(anim(), body(), -14.73f);
  soldier::fire_action(anim(), body(), -14.73f);
  EXPECT_EQ(names(), (std::vector<std::string>{"Bullet", "Bullet", "Tracer"}));
  // The shot seed is 0, so the Lehmer state stays 0 and every draw is the smallest unit value, 2^-23.
  EXPECT_EQ(anim().recoil_count, soldier::RECOIL_TICKS_LONG);
  EXPECT_EQ(anim().recoil_pitch, 1.0f + 2.0f * 0x1p-23f);
  EXPECT_EQ(anim().recoil_yaw, -1.0f + 2.0f * 0x1p-23f);
  EXPECT_EQ(anim().shot_seed, 0u) << "the action never changes the seed";
  EXPECT_FALSE(anim().strike);
}

TEST_F(SoldierFiring, ThreePositionsFiringTogetherMakeThreeShotsInPositionOrder) {
  hold(2);
  soldier::fire_action(anim(), body(), -14.73f);
  ASSERT_EQ(anim().projectile_requests.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(anim().projectile_requests[i].shot.position.x, 9.0f + static_cast<float>(i)) << i;
  }
  // The tracer count of a gun of three barrels counts projectiles three to a round: two rounds of bullets, then
  // a round of tracers.
  soldier::fire_action(anim(), body(), -14.73f);
  EXPECT_EQ(names(), (std::vector<std::string>{"Bullet", "Bullet", "Bullet", "Tracer", "Tracer", "Tracer"}));
  EXPECT_EQ(anim().recoil_count, soldier::RECOIL_TICKS_SHORT) << "recoil without going back";
}

TEST_F(SoldierFiring, AStrikeIsRecordedForTheTickWithoutShotsOrRecoil) {
  hold(3);
  anim().eye_offset = {0, 0.5f, 0};
  anim().recoil_pitch = 7;
  soldier::fire_action(anim(), body(), -14.73f);
  EXPECT_TRUE(anim().projectile_requests.empty());
  ASSERT_TRUE(anim().strike);
  EXPECT_EQ(anim().strike->position, (sim::Vec3{10, 3.5f, 32}));
  EXPECT_EQ(anim().strike->velocity, (sim::Vec3{0, 0, 50})) << "the body's velocity is not added";
  EXPECT_EQ(anim().strike->spin, (sim::Vec3{0, 0, 3}));
  EXPECT_EQ(anim().recoil_count, 0u);
  EXPECT_EQ(anim().recoil_pitch, 7.0f);
}

TEST_F(SoldierFiring, AWeaponWithoutRecoilForceLeavesTheRecoilAsItWas) {
  hold(4);
  anim().recoil_count = 3;
  anim().recoil_yaw = 0.25f;
  soldier::fire_action(anim(), body(), -14.73f);
  EXPECT_EQ(anim().projectile_requests.size(), 1u);
  EXPECT_EQ(anim().recoil_count, 3u);
  EXPECT_EQ(anim().recoil_yaw, 0.25f);
}

// The look angles' frames: pitch units of -2.5 degrees, clamped to 38 units either way.
TEST_F(SoldierFiring, ViewFrameTiltsByTheClampedPitchAndZoomScalesTheOffset) {
  struct Case {
    const char* name;
    float look_pitch;
    float offset_pitch;
    bool zoomed;
    float pitch_deg;  // the view's tilt: positive looks down
  };
  const Case cases[] = {
      {"forty units are held at 38", 40, 0, false, -95},
      {"minus forty at -38", -40, 0, false, 95},
      {"an offset unscaled without zoom", 10, 2, false, -20},
      {"a zoomed scope halves the offset", 10, 2, true, -22.5f},
  };
  hold(5);
  for (const Case& c : cases) {
    anim().look_pitch = c.look_pitch;
    anim().active_weapon->zoom = c.zoomed ? 10000.0f : -1.0f;
    const soldier::EyeFrame f = soldier::view_frame(anim(), body(), 0, c.offset_pitch);
    const float t = c.pitch_deg * DEG;
    EXPECT_NEAR(f.axes[7], -std::sin(t), 1e-5f) << c.name;  // forward's height
    EXPECT_NEAR(f.axes[8], std::cos(t), 1e-5f) << c.name;
    EXPECT_NEAR(f.axes[4], std::cos(t), 1e-5f) << c.name;   // up's height
  }
}

TEST_F(SoldierFiring, EyeFrameTurnsTheEyeWithTheBody) {
  // The eye as the upper body leaves it for a look 30 degrees to the left and a standing eye height.
  const float psi = -30.0f * DEG;
  anim().eye_axes = {sim::Vec3{std::cos(psi), 0, -std::sin(psi)}, sim::Vec3{0, 1, 0},
                     sim::Vec3{std::sin(psi), 0, std::cos(psi)}};
  anim().eye_offset = {0, 0.65f, 0.1f};
  // The body turned a quarter about y: its z axis is the world's x.
  body().orientation = {0, 0, -1, 0, 1, 0, 1, 0, 0};
  const soldier::EyeFrame f = soldier::eye_frame(anim(), body());
  EXPECT_NEAR(f.axes[6], std::cos(psi), 1e-6f);
  EXPECT_NEAR(f.axes[8], -std::sin(psi), 1e-6f);
  EXPECT_EQ(f.position, (sim::Vec3{10.1f, 2.65f, 30}));
}

TEST_F(SoldierFiring, RaisingAnItemTwiceRaisesItOnceAndAPickedUpKitRaisesAgain) {
  EXPECT_EQ(anim().item_name, "Rifle");
  hold(2);
  EXPECT_EQ(anim().item_name, "Triple");
  anim::raise_weapon(anim(), "Triple");
  EXPECT_EQ(anim().item_name, "Triple");
  auto weapons = soldier::take_weapons(sim_, soldier_);
  soldier::enter_kit(sim_, soldier_, std::move(weapons));
  EXPECT_EQ(anim().item_name, "Rifle") << "the kit's first usable weapon";
}

// A charge weapon carried unselected gathers its holster time (the soldier step counts it); selected again it
// regains rint(holster time × reloadtime × 30) rounds, capped at its magazine size.
TEST_F(SoldierFiring, ACarriedChargeWeaponRegainsItsChargeWhenSelected) {
  hold(7);
  for (int t = 0; t < 5; ++t) (void)firearms::tick(*anim().active_weapon, 1.0f / 30);  // the switch lock
  (void)firearms::handle_input(*anim().active_weapon, firearms::CODE_FIRE, false);
  ASSERT_EQ(anim().active_weapon->magazines.front(), 50);
  hold(1);
  anim().carried_weapons.back().holster_time = 2.0f;
  hold(7);
  EXPECT_EQ(anim().active_weapon->magazines.front(), 80);
  EXPECT_EQ(anim().active_weapon->holster_time, 0.0f);
  hold(1);
  anim().carried_weapons.back().holster_time = 2.0f;
  hold(7);
  EXPECT_EQ(anim().active_weapon->magazines.front(), 100) << "capped at the magazine size";
}

// The use key waits for the held weapon: a soldier who just fired is settled only once its fire interval has run
// down to "timetonotallowchange" before its end, or to its end when that is not set.
TEST_F(SoldierFiring, TheUseKeyWaitsForTheHeldWeaponsFireInterval) {
  struct Case {
    const char* name;
    int32_t item;
    int ticks_busy;  // steps after the shot during which he is not settled
  };
  const Case cases[] = {
      {"ten rounds a second, no change limit", 4, 3},
      {"two rounds a second, free 0.2 s after the shot", 6, 6},
  };
  for (const Case& c : cases) {
    hold(c.item);
    for (int t = 0; t < 5; ++t) (void)firearms::tick(*anim().active_weapon, 1.0f / 30);  // the switch lock
    ASSERT_TRUE(entry::settled(anim())) << c.name;
    const firearms::WeaponEvent press{.kind = firearms::WeaponEventKind::InputPassed, .code = firearms::CODE_FIRE};
    anim::fire_reload(anim(), std::span(&press, 1), body(), -14.73f, false);
    ASSERT_FALSE(anim().projectile_requests.empty()) << c.name << ": fired";
    anim().projectile_requests.clear();
    int busy = 0;
    while (!entry::settled(anim()) && busy < 100) {
      (void)firearms::tick(*anim().active_weapon, 1.0f / 30);
      ++busy;
    }
    EXPECT_EQ(busy, c.ticks_busy) << c.name;
  }
}

}  // namespace

namespace {

// The bots' lists: the held weapon first, then the carried ones; item -1 listed as 0; rounds loaded and spare.
TEST(WeaponLists, HeldFirstThenCarriedWithTheirRounds) {
  ObjectLevel level(
      "ObjectTemplate.create HandFireArms Rifle\r\nObjectTemplate.itemIndex 3\r\nObjectTemplate.magSize 30\r\n"
      "ObjectTemplate.numOfMag 3\r\n"
      "ObjectTemplate.create HandFireArms Knife\r\nObjectTemplate.itemIndex -1\r\nObjectTemplate.magSize 12\r\n"
      "ObjectTemplate.numOfMag 1\r\n");
  auto make = [&](std::string_view name) {
    return firearms::new_weapon(
        std::make_shared<const firearms::FirearmTemplate>(*firearms::read_template(level.level().registry, name)));
  };
  const std::optional<firearms::WeaponState> held = make("Rifle");
  const std::vector<firearms::WeaponState> carried = {make("Knife")};
  const auto names = players::weapon_names(held, carried);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].item_index, 3u);
  EXPECT_EQ(names[0].name, "Rifle");
  EXPECT_EQ(names[1].item_index, 0u) << "itemindex -1";
  EXPECT_EQ(players::weapon_rounds(held, carried),
            (std::vector<players::WeaponRounds>{{.loaded = 30, .spare = 60}, {.loaded = 12, .spare = 0}}));
  EXPECT_TRUE(players::weapon_names(std::nullopt, {}).empty());
}

}  // namespace
