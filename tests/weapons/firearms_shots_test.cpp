// Shots and spread: positions fired in turn or together, the table-driven spread, position turns, tracers in
// sequence, and the hand weapon's spread per tick including the stance factor of 0 (which must not poison it).
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "sim/firearms/random.h"
#include "sim/geometry.h"
#include "support/script_registry.h"
#include "weapons/firearms/shots.h"

namespace {

using firearms::WeaponState;

// Builds weapons from short scripts and checks the shots and spread they yield. A weapon's state
// passes by reference through the firing and deviation calls, so a later check in a test depends
// on the calls before it. The shot tests read back positions and velocities; the spread tests step
// the deviation parts and their sum. The unturned frame below holds the right, up and forward axes
// as its three rows, so world x, y and z can be read directly as across, up and ahead.
constexpr sim::Mat3 AIM = {1, 0, 0, 0, 1, 0, 0, 0, 1};

WeaponState weapon(const std::string& lines, const char* kind = "FireArms") {
  // The extra lines come last, while Gun is the template being described, so they set its
  // properties. Both projectiles are created first so that Gun can name them.
  auto reg = sim::testing::registry_from(std::string("ObjectTemplate.create Projectile Bullet\r\n"
                                                     "ObjectTemplate.create Projectile Tracer\r\n") +
                                         "ObjectTemplate.create " + kind + " Gun\r\n" +
                                         "ObjectTemplate.projectileTemplate Bullet\r\n" + lines);
  auto t = firearms::read_template(reg, "Gun");
  EXPECT_TRUE(t);
  // EXPECT_TRUE does not stop the helper, so a failed read falls back to a default template
  // instead of reading an empty optional.
  return firearms::new_weapon(std::make_shared<const firearms::FirearmTemplate>(t.value_or(firearms::FirearmTemplate{})));
}

// The four positions differ in x alone, so under the unturned frame a shot's x tells which
// position fired it.
const std::string FOUR = "ObjectTemplate.addFireArmsPosition 1/0/0\r\nObjectTemplate.addFireArmsPosition 2/0/0\r\n"
                         "ObjectTemplate.addFireArmsPosition 3/0/0\r\nObjectTemplate.addFireArmsPosition 4/0/0\r\n";

std::vector<float> xs(const std::vector<firearms::Shot>& shots) {
  std::vector<float> out;
  for (const auto& s : shots) out.push_back(s.position.x);
  return out;
}

TEST(Shots, WithoutSpreadAShotFliesAlongForward) {
  WeaponState w = weapon("ObjectTemplate.velocity 300\r\nObjectTemplate.projectilePosition 0/1/2\r\n"
                         "ObjectTemplate.rotationalSpeed 0/0/5\r\nObjectTemplate.setMinDev 0.01\r\n");
  // A turned frame shows that offset, velocity and spin all follow the aim; under an unturned one,
  // a mix-up of world and weapon axes could pass.
  sim::Mat3 yawed = sim::rotation_from_angles(90, 0, 0);
  auto shots = firearms::firing_positions(w, {.aim_frame = yawed, .origin = {10, 0, 0}, .seed = 99});
  ASSERT_EQ(shots.size(), 1u);
  EXPECT_FALSE(w.round_settled);
  // The seed is 99, so a state still at 0 shows that a minimum deviation of 0.01 is too small to
  // cause a draw.
  EXPECT_EQ(w.random_state, 0);  // no spread drawn
  const sim::Vec3 f{yawed[6], yawed[7], yawed[8]};
  EXPECT_NEAR(shots[0].velocity.x, 300 * f.x, 1e-3);
  EXPECT_NEAR(shots[0].velocity.z, 300 * f.z, 1e-3);
  // The offset 0/1/2 lies 2 ahead and 1 up, and a yaw leaves the up axis alone, so y is just 1.
  EXPECT_NEAR(shots[0].position.x, 10 + 2 * f.x, 1e-5);
  EXPECT_NEAR(shots[0].position.y, 1, 1e-5);
  EXPECT_NEAR(shots[0].spin.x, 5 * f.x, 1e-5);
  EXPECT_EQ(shots[0].frame, yawed);
}

TEST(Shots, SpreadRepeatsBySeedAndDiffersByPosition) {
  WeaponState w = weapon("ObjectTemplate.setMinDev 2\r\nObjectTemplate.velocity 100\r\n" + FOUR);
  auto a = firearms::firing_positions(w, {.aim_frame = AIM, .seed = 7});
  auto b = firearms::firing_positions(w, {.aim_frame = AIM, .seed = 7});
  ASSERT_EQ(a.size(), 4u);
  // The first call has already changed random_state, so equality shows that the draws come from
  // the seed and position index, not from earlier firing.
  EXPECT_EQ(a, b);
  EXPECT_NE(a[0].velocity.x, a[1].velocity.x);
  // The spread of position 1: the table pair of (seed, 1), up along the frame's up axis, across along its right.
  auto d = firearms::table_draws(7, 1);
  // A draw u from 0 to 1 maps to −2 to 2: 0.25 gives 0.25 · 4 − 2 = −1. The deviation is a speed
  // added across the flight and is not scaled by the velocity of 100.
  EXPECT_FLOAT_EQ(a[1].velocity.y, static_cast<float>(d.u1 * 4.0 - 2.0));
  EXPECT_FLOAT_EQ(a[1].velocity.x, static_cast<float>(d.u2 * 4.0 - 2.0));
  // The state keeps the second raw value of the last position drawn, index 3.
  EXPECT_EQ(w.random_state, firearms::table_draws(7, 3).r2);
  for (const auto& s : a) EXPECT_LE(std::fabs(s.velocity.x), 2.0f);
}

TEST(Shots, WhichPositionsFire) {
  WeaponState async = weapon("ObjectTemplate.setAsynchronyFire 1\r\n" + FOUR);
  std::vector<float> order;
  // No other call comes between the shots, so firing_positions itself moves on to the next
  // position and wraps after the fourth.
  for (int i = 0; i < 6; ++i) order.push_back(xs(firearms::firing_positions(async, {.aim_frame = AIM}))[0]);
  EXPECT_EQ(order, (std::vector<float>{1, 2, 3, 4, 1, 2}));

  struct Case {
    std::string lines;
    int rounds_to_spend;
    std::vector<float> fired;
  };
  // Spending 28 of the default 30 rounds leaves 2, enough for the first two positions. With
  // blastAmmoCount 1, an endless magazine or a full one, all four fire.
  for (const Case& c : {Case{"", 28, {1, 2}}, Case{"ObjectTemplate.blastAmmoCount 1\r\n", 28, {1, 2, 3, 4}},
                        Case{"ObjectTemplate.magSize -1\r\n", 28, {1, 2, 3, 4}}, Case{"", 0, {1, 2, 3, 4}}}) {
    WeaponState w = weapon(c.lines + FOUR);
    for (int r = 0; r < c.rounds_to_spend; ++r) {
      firearms::try_fire(w, false);
      firearms::consume_round(w);
    }
    EXPECT_EQ(xs(firearms::firing_positions(w, {.aim_frame = AIM})), c.fired) << c.lines;
  }
}

TEST(Shots, PositionTurnFollowsTheAxisAngleSense) {
  // The second triple is the position's own turn, here 90 degrees of yaw on top of the aim.
  WeaponState w = weapon("ObjectTemplate.addFireArmsPosition 0/0/0 90/0/0\r\n");
  auto shots = firearms::firing_positions(w, {.aim_frame = AIM});
  ASSERT_EQ(shots.size(), 1u);
  sim::Mat3 turned = sim::axis_angle_matrix(AIM, {0, 1, 0}, 90);
  EXPECT_NEAR(shots[0].velocity.x, 200 * turned[6], 1e-3);
  EXPECT_NEAR(shots[0].velocity.z, 200 * turned[8], 1e-3);
  // The sign is pinned by the comparison with the turned matrix above; this rules out a turn that
  // leaves the shot pointing ahead.
  EXPECT_NEAR(std::fabs(shots[0].velocity.x), 200, 1e-3);  // onto the right axis or its opposite
}

TEST(Shots, RootVelocityAndGravity) {
  WeaponState w = weapon("");
  // The weapon lists no positions, so the shot is made with index −1. Its speed is the default 200
  // ahead plus the root velocity: z is 200 + 3 = 203.
  auto s = firearms::make_shot(w, {.aim_frame = AIM, .root_velocity = sim::Vec3{1, 2, 3},
                                   .gravity = firearms::SOLDIER_GRAVITY}, -1);
  EXPECT_FLOAT_EQ(s.velocity.x, 1);
  EXPECT_NEAR(s.velocity.y, 2 + 0.982, 1e-3);
  EXPECT_FLOAT_EQ(s.velocity.z, 203);
  // With addRootSpeed 0 the same root velocity is dropped, and without a gravity argument y stays
  // 0.
  WeaponState still = weapon("ObjectTemplate.addRootSpeed 0\r\n");
  auto t = firearms::make_shot(still, {.aim_frame = AIM, .root_velocity = sim::Vec3{1, 2, 3}}, -1);
  EXPECT_EQ(t.velocity, (sim::Vec3{0, 0, 200}));
}

TEST(Shots, TracerSequence) {
  WeaponState w = weapon("ObjectTemplate.setTracerTemplate Tracer CRD_UNIFORM/3/3/0\r\n"
                         "ObjectTemplate.addFireArmsPosition 0/0/1\r\n");
  EXPECT_EQ(w.tracer_countdown, 3);
  std::vector<std::string> names;
  // Asking for a name advances the countdown, so the third and sixth calls give the tracer and the
  // count starts again after each.
  for (int i = 0; i < 7; ++i) names.push_back(firearms::next_projectile_name(w));
  EXPECT_EQ(names, (std::vector<std::string>{"Bullet", "Bullet", "Tracer", "Bullet", "Bullet", "Tracer", "Bullet"}));
  WeaponState plain = weapon("");
  EXPECT_EQ(firearms::next_projectile_name(plain), "Bullet");
}

TEST(Spread, MountedWeaponFallsByItsFireDev) {
  WeaponState w = weapon("ObjectTemplate.setFireDev 1 0.4 0.1\r\nObjectTemplate.setMinDev 0.5\r\n");
  // Each shot adds 0.4, so the sum passes the maximum of 1 by the third.
  for (int i = 0; i < 4; ++i) firearms::try_fire(w, false);
  EXPECT_FLOAT_EQ(w.fire_deviation, 1.0f);  // capped at the maximum
  firearms::deviation_step(w, {});
  EXPECT_FLOAT_EQ(w.fire_deviation, 0.9f);
  // The total is the minimum 0.5 plus the remaining fire part 0.9.
  EXPECT_FLOAT_EQ(w.deviation, 1.4f);
}

TEST(Spread, HandWeaponStanceScalesCapRiseAndFall) {
  // The speed part has a cap of 4, a rise of 2 at full throttle and a fall of 0.5 per step; the
  // three factors are indexed by stance 0, 1 and 2.
  const std::string lines = "ObjectTemplate.setSpeedDev 4 2 0 0.5\r\nObjectTemplate.setDevMod 1 0.5 0.25\r\n";
  WeaponState standing = weapon(lines, "HandFireArms");
  WeaponState lying = weapon(lines, "HandFireArms");
  firearms::deviation_step(standing, {.throttle = 1});
  firearms::deviation_step(lying, {.throttle = 1, .stance = 2});
  // Rise: target · m · m − fall / m.
  EXPECT_FLOAT_EQ(standing.speed_deviation, 2 - 0.5f);
  EXPECT_FLOAT_EQ(lying.speed_deviation, 0.0f);  // 2/16 − 2: floored at 0
  // Each step nets 2 − 0.5 = 1.5, so the part goes from 1.5 to 3, and then 4.5 is cut to 4. The
  // cap applies after the fall, or the value would settle below 4.
  for (int i = 0; i < 10; ++i) firearms::deviation_step(standing, {.throttle = 1});
  EXPECT_FLOAT_EQ(standing.speed_deviation, 4.0f);  // the cap
  EXPECT_FLOAT_EQ(standing.deviation, 4.0f);
  firearms::deviation_step(standing, {});
  EXPECT_FLOAT_EQ(standing.speed_deviation, 3.5f);
}

TEST(Spread, ZeroStanceFactorNeverStoresANonFiniteValue) {
  // "setdevmod 2" leaves crouching and lying at 0: no cap, no rise, every part falls to 0.
  WeaponState w = weapon("ObjectTemplate.setDevMod 2\r\nObjectTemplate.setSpeedDev 4 2 2 0\r\n"
                         "ObjectTemplate.setTurnDev 4 2 2 0\r\nObjectTemplate.setMiscDev 4 2 0\r\n"
                         "ObjectTemplate.setFireDev 3 1 0\r\nObjectTemplate.setMinDev 0.25\r\n",
                         "HandFireArms");
  // Standing has the factor 2, so this builds up some spread first; otherwise the zeros below
  // could be mere starting values.
  firearms::deviation_step(w, {.throttle = 1, .look_x = 1});
  ASSERT_GT(w.speed_deviation, 0.0f);
  firearms::try_fire(w, false);
  // The falls are 0 too, so dividing by the stance factor would be 0/0, a NaN that later steps
  // would carry on. The exact comparisons below also catch it, since NaN equals nothing.
  for (uint64_t stance : {1u, 2u}) {
    firearms::deviation_step(w, {.yaw = 1, .throttle = 1, .look_x = 1, .look_y = 1, .stance = stance,
                                 .jumping = true});
    EXPECT_EQ(w.speed_deviation, 0.0f);
    EXPECT_EQ(w.turn_deviation, 0.0f);
    EXPECT_EQ(w.misc_deviation, 0.0f);
    EXPECT_EQ(w.fire_deviation, 0.0f);
    // The minimum deviation is not scaled by stance, so it alone remains.
    EXPECT_EQ(w.deviation, 0.25f);
  }
  // Standing again, the spread rises as before: nothing was poisoned.
  firearms::deviation_step(w, {.throttle = 1});
  // Checked apart from the sign, because infinity would pass the greater-than test.
  EXPECT_TRUE(std::isfinite(w.speed_deviation));
  EXPECT_GT(w.speed_deviation, 0.0f);
}

}  // namespace
