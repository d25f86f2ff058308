// The damage formulas as tables: an explosion against one target (falloff, lift, water, vertical weight, material
// pairs), the impact and fall formulas, and the environment check (water timers, burning, upside down).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "weapons/damage.h"
#include "weapons/environment.h"
#include "weapons/explosion.h"
#include "weapons/impact.h"
#include "weapons/projectile_damage.h"

namespace damage {
namespace {

// Feeds hand-written values straight into the damage formulas and compares the results with
// numbers worked out by hand, without spawning an object or running a tick. The formula tests
// share the material table built here, where material 0 against itself counts fully with base
// damage 10, so an expected amount shows the factor under test. The explosion, impact and hit
// formulas are judged on the result of a single call. The environment check instead keeps its
// timers and its contact list in the Armour passed to it, so there the number and order of calls
// decide the outcome.
sim::MaterialTable table() {
  sim::MaterialTable t;
  t.materials[0] = sim::MaterialEntry{.index = 0, .defence_group = 1, .attack_group = 1, .damage = 10};
  t.materials[5] = sim::MaterialEntry{.index = 5, .defence_group = 2, .attack_group = 2, .damage = 40};
  // The key is the attack group, then the defence group: {2, 1} is material 5 hitting material 0.
  // {1, 2} is left out on purpose of the default: material 0 hitting material 5 finds no cell and
  // takes 0.25.
  t.damage_mods[{1, 1}] = 1.0f;
  t.damage_mods[{2, 1}] = 0.5f;
  t.default_damage_mod = 0.25f;
  return t;
}

// The attacking material is the first index and the hit one the second, so swapping 5 and 0 turns
// 0.5 into 0.25. An index missing from the table reads the groups and damage of material 0, which
// puts 77 against 77 in cell {1, 1}.
TEST(MaterialPair, MissingMaterialsBehaveAsMaterialZero) {
  const sim::MaterialTable t = table();
  EXPECT_FLOAT_EQ(material_pair(t, 0, 0), 1.0f);
  EXPECT_FLOAT_EQ(material_pair(t, 5, 0), 0.5f);
  EXPECT_FLOAT_EQ(material_pair(t, 77, 77), 1.0f) << "both fall back to material 0";
  EXPECT_FLOAT_EQ(material_pair(t, 0, 5), 0.25f) << "a missing cell gives the default";
  // A table without entries, not even material 0 to fall back on, still gives a number: 0.
  EXPECT_FLOAT_EQ(material_pair(sim::MaterialTable{}, 0, 0), 0.0f);
  EXPECT_FLOAT_EQ(material_damage(t, 77), 10.0f);
}

// Damage falls linearly as 100 x (10 - distance) / 10: 80 at 2 m, 50 at 5 m. The push does not
// follow that line. It is 10 for the vehicle at 2 m and for the soldier at 5 m, but a soldier
// beyond half the radius gets 0 and one in water gets 1.
TEST(ExplosionTarget, FalloffLiftWaterAndVerticalWeight) {
  const sim::MaterialTable t = table();
  sim::ArmorTemplate armour;
  armour.material = 0;
  armour.explosionforcemax = 1000;
  const sim::Explosion e{.position = {0, 0, 0}, .radius = 10, .material = 0, .damage = 100, .force = 100};
  struct Case {
    const char* what;
    sim::Vec3 at;
    Medium medium;
    float vertical_weight;
    bool hurt;
    float damage;
    float push;     // length of the push
    float lift_y;   // y of the push direction over its length; NaN: not checked
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // At the radius itself the falloff reaches 0 and the result is empty, not a hit of 0. The
  // vertical weight scales the height difference before the distance is taken: for a target 3 m to
  // the side and 9 m up, weight 0 leaves 3 m and 70 damage, weight 1 gives sqrt(9 + 81) = 9.49 m
  // and about 5.1.
  const Case cases[] = {
      {"exactly at the radius", {10, 0, 0}, Medium::Land, 1, false, 0, 0, nan},
      {"a vehicle at the radius", {10, 0, 0}, Medium::NotSoldier, 1, false, 0, 0, nan},
      {"a vehicle at 2 m", {2, 0, 0}, Medium::NotSoldier, 1, true, 80, 10, nan},
      // At half the radius the soldier's y is (1 - 0.5) x 5 = 2.5 before the sum with the axis is normalised.
      {"a soldier at half the radius", {5, 0, 0}, Medium::Land, 1, true, 50, 10,
       2.5f / std::sqrt(2.5f * 2.5f + 4.0f)},
      {"a soldier beyond half the radius", {6, 0, 0}, Medium::Land, 1, true, 40, 0, nan},
      {"a soldier in water", {5, 0, 0}, Medium::Water, 1, true, 50, 1, nan},
      {"below the target, vertical weight 0", {3, 9, 0}, Medium::NotSoldier, 0, true, 70, 10, nan},
      {"below the target, vertical weight 1", {3, 9, 0}, Medium::NotSoldier, 1, true,
       static_cast<float>(100 * (10 - std::sqrt(90.0)) / 10), 10, nan},
  };
  for (const Case& c : cases) {
    sim::Explosion x = e;
    x.vertical_weight = c.vertical_weight;
    const TargetShape shape{.position = c.at, .orientation = {1, 0, 0, 0, 1, 0, 0, 0, 1}, .radius = 1};
    const std::optional<BlastResult> r = explosion_target(x, armour, t, shape, {0, 1, 0}, 1.0f, c.medium);
    ASSERT_EQ(r.has_value(), c.hurt) << c.what;
    // An empty result has no damage or push to compare; the assertion above has already checked
    // that it was expected.
    if (!r) continue;
    EXPECT_NEAR(r->damage, c.damage, 1e-3) << c.what;
    const float length = std::sqrt(dot(r->push, r->push));
    EXPECT_NEAR(length, c.push, 1e-4) << c.what;
    if (!std::isnan(c.lift_y)) {
      EXPECT_NEAR(r->push.y / length, c.lift_y, 1e-5) << c.what;
    }
  }
}

// Exposure scales a soldier's damage: 100 x (10 - 3) / 10 = 70 at 3 m, times 0.5 gives 35. At
// exposure 0 the result is empty, so there is no push either.
TEST(ExplosionTarget, AnUnexposedSoldierTakesNothingAndAVehicleIgnoresExposure) {
  const sim::MaterialTable t = table();
  const sim::ArmorTemplate armour;
  const sim::Explosion e{.position = {0, 0, 0}, .radius = 10, .material = 0, .damage = 100, .force = 100};
  const TargetShape shape{.position = {3, 0, 0}, .orientation = {1, 0, 0, 0, 1, 0, 0, 0, 1}, .radius = 1};
  EXPECT_FALSE(explosion_target(e, armour, t, shape, {0, 1, 0}, 0.0f, Medium::Land));
  const auto vehicle = explosion_target(e, armour, t, shape, {0, 1, 0}, 0.0f, Medium::NotSoldier);
  ASSERT_TRUE(vehicle);
  EXPECT_FLOAT_EQ(vehicle->damage, 70);
  const auto half = explosion_target(e, armour, t, shape, {0, 1, 0}, 0.5f, Medium::Land);
  ASSERT_TRUE(half);
  EXPECT_FLOAT_EQ(half->damage, 35) << "a standing soldier in the open is half exposed";
}

// Ordered comparisons with NaN are false, so a check such as damage <= 0 would let it through. The
// vehicle medium is used because it ignores exposure, which leaves the damage itself as the reason
// for the empty result.
TEST(ExplosionTarget, ANotANumberDamageHurtsNobody) {
  const sim::MaterialTable t = table();
  const sim::ArmorTemplate armour;
  const sim::Explosion e{.position = {0, 0, 0}, .radius = 10, .material = 0,
                         .damage = std::numeric_limits<float>::quiet_NaN(), .force = 100};
  const TargetShape shape{.position = {3, 0, 0}, .orientation = {1, 0, 0, 0, 1, 0, 0, 0, 1}, .radius = 1};
  EXPECT_FALSE(explosion_target(e, armour, t, shape, {0, 1, 0}, 1.0f, Medium::NotSoldier));
}

// g is the speed above 8 m/s: 10 m/s gives g = 2 and g^2 = 4. E is the height fallen less one
// metre: from 14 to 10 it is 3, so F = 3 and the amount is 10 x 4 x 9 = 360. A fall of half a
// metre leaves F at 1, and so does factor 0, which brings the same fall down to 40.
TEST(GroundImpact, FallsStartAtEightMetresASecond) {
  const sim::MaterialTable t = table();
  sim::ArmorTemplate armour;
  armour.speedmod = 1;
  const Fall small{.peak = 10.5f, .now = 10, .factor = 1};  // less than 1 m above: the angle term only
  struct Case {
    float speed;
    Fall fall;
    bool counts;
    float amount;
  };
  const Case cases[] = {
      {7.9f, small, false, 0},
      {8.0f, small, false, 0},                       // g = 0: nothing yet, but the fall formula applies
      {10.0f, small, true, 10 * 1 * 1 * 4 * 1},      // base x pair x G(angle 1) x speedmod x g^2 x F^2
      {10.0f, Fall{.peak = 14, .now = 10, .factor = 1}, true, 10 * 4 * 9},  // E = 3: F = 3, G = 1
      {10.0f, Fall{.peak = 14, .now = 10, .factor = 0}, true, 10 * 4 * 1},  // an open parachute: F = 1
  };
  for (const Case& c : cases) {
    const Impact r = ground_impact_damage(armour, t, {0, -c.speed, 0}, {0, 1, 0}, 0, 0, c.fall);
    EXPECT_EQ(r.counts, c.counts) << c.speed;
    EXPECT_NEAR(r.amount, c.amount, 1e-3) << c.speed;
  }
}

// Ground material 1 plays the water: the same contact gives nothing until damagefromwater is set.
// With no fall passed in, the whole speed is squared, not the part above 8 m/s: 400 x 0.05 x pair
// 1 x base 10 = 200.
TEST(GroundImpact, WaterHurtsOnlyATargetThatTakesWaterDamage) {
  sim::MaterialTable t = table();
  t.materials[1] = sim::MaterialEntry{.index = 1, .defence_group = 1, .attack_group = 1, .damage = 10};
  sim::ArmorTemplate armour;
  EXPECT_FALSE(ground_impact_damage(armour, t, {0, -20, 0}, {0, 1, 0}, 1, 0, std::nullopt).counts);
  armour.damagefromwater = true;
  const Impact r = ground_impact_damage(armour, t, {0, -20, 0}, {0, 1, 0}, 1, 0, std::nullopt);
  EXPECT_TRUE(r.counts);
  EXPECT_NEAR(r.amount, 1 * 400 * 0.05f * 1 * 10, 1e-3);
}

// The angle factor g starts at the anglemod 0.5 and rises towards 1 with height or with speed. A
// drop of 1.5 is halfway between one and two metres, so g = 0.75; at s = 20 the speed alone also
// brings it to 0.75, and at 31 to 1. The second row gives 10 x 0.75 x 25 x 1.5^2 = 421.9.
TEST(BodyImpact, TheHeightFactorBetweenOneAndTwoMetresAndTheSpeedBlend) {
  const sim::MaterialTable t = table();
  sim::ArmorTemplate armour;
  armour.speedmod = 1;
  armour.anglemod = 0.5f;
  // A grazing contact: the angle term is the anglemod.
  const sim::Vec3 v{10, 0, 0};
  const sim::Vec3 n{0, 1, 0};
  struct Case {
    float drop;  // E: the fall less one metre
    float s;
    float g;
  };
  const Case cases[] = {{0.5f, 5, 0.5f}, {1.5f, 5, 0.75f}, {2.0f, 5, 1.0f}, {0.5f, 20, 0.75f}, {0.5f, 31, 1.0f}};
  for (const Case& c : cases) {
    // The extra metre in the peak cancels the one the formula takes off, so E comes out as the
    // row's drop.
    const Fall fall{.peak = 11 + c.drop, .now = 10, .factor = 1};
    const Impact r = impact_damage(armour, 1, t, v, n, 0, 0, fall, c.s);
    const float f = std::max(1.0f, c.drop);
    EXPECT_NEAR(r.amount, 10 * c.g * c.s * c.s * f * f, 1e-2) << c.drop << " " << c.s;
  }
  // The threshold of 8 m/s looks at the contact velocity, not at the separate speed s: 7.9 does
  // not count although s is 20.
  EXPECT_FALSE(impact_damage(armour, 1, t, {7.9f, 0, 0}, n, 0, 0, Fall{}, 20).counts);
}

// Puts an object at rest over ground at height 0. The default height 0.5 lies within the radius of
// 2 and counts as on the ground; callers pass another y to lift or sink the object.
Surroundings on_ground(sim::Vec3 up, float y = 0.5f) {
  return Surroundings{.at_rest = true, .position = {0, y, 0}, .up = up, .radius = 2, .ground = 0};
}

TEST(EnvironmentCheck, WaterTimersCountFromTheDelayThenEverySecond) {
  sim::Armour a;
  a.values.damagefromwater = true;
  a.values.waterdamagedelay = 0.5f;
  a.values.hplostwhiledamagefromwater = 3;
  a.values.deepwaterlevel = 1;
  // The running timer is separate from the template value and is filled by hand, as nothing is
  // spawned here. Steps 0 to 4 use up the 0.5 s, step 5 reports the first harm, and after that ten
  // steps of 0.1 s make each further second.
  a.water_damage_delay = 0.5f;
  std::vector<int> hits;
  for (int i = 0; i < 60; ++i) {
    const EnvironmentHarm h = environment_check(a, 0.1f, 0.5f, true, on_ground({0, 1, 0}, 0));
    if (h.water.due) hits.push_back(i);
  }
  EXPECT_EQ(hits, (std::vector<int>{5, 15, 25, 35, 45, 55}));
  // Exactly deepwaterlevel above the surface is dry.
  environment_check(a, 0.1f, -1.0f, true, on_ground({0, 1, 0}, 0));
  EXPECT_FALSE(a.submerged);
  EXPECT_FLOAT_EQ(a.water_damage_delay, 0.5f) << "out of the water the timer is back at its delay";
  // A seated object has water level minus infinity.
  environment_check(a, 0.1f, -std::numeric_limits<float>::infinity(), true, on_ground({0, 1, 0}, -50));
  // The level decides, not the height: even at y = -50 the object is not submerged.
  EXPECT_FALSE(a.submerged);
}

TEST(EnvironmentCheck, RecentContactsAgeOldestFirstPassingTheExcessOn) {
  sim::Armour a;
  EXPECT_TRUE(note_source(a.recent_contacts, sim::DamageSource{.kind = 1, .first = 1}));
  // A new entry starts with what the older ones leave of 1, so shrinking the first to 0.05 gives
  // the second 0.95.
  a.recent_contacts[0].weight = 0.05f;
  EXPECT_TRUE(note_source(a.recent_contacts, sim::DamageSource{.kind = 1, .first = 2}));
  ASSERT_EQ(a.recent_contacts.size(), 2u);
  EXPECT_FLOAT_EQ(a.recent_contacts[1].weight, 0.95f);
  // One step takes 0.1 off the list as a whole. The first entry can give 0.05 and goes; the other
  // 0.05 comes off the second, 0.95 - 0.05 = 0.9.
  environment_check(a, 0.1f, -100, true, on_ground({0, 1, 0}));
  ASSERT_EQ(a.recent_contacts.size(), 1u) << "the first ran out";
  EXPECT_NEAR(a.recent_contacts[0].weight, 0.9f, 1e-6) << "and its excess came off the next";
  EXPECT_FALSE(note_source(a.recent_contacts, sim::DamageSource{.kind = 1, .first = 2})) << "still counted";
  // Ten steps take up to 1.0, more than the 0.9 left, so the list empties. Until then note_source
  // answers false for the listed source, which keeps a lasting contact from counting as a new one.
  for (int i = 0; i < 10; ++i) environment_check(a, 0.1f, -100, true, on_ground({0, 1, 0}));
  EXPECT_TRUE(a.recent_contacts.empty());
  EXPECT_TRUE(note_source(a.recent_contacts, sim::DamageSource{.kind = 1, .first = 2})) << "hurts again";
}

TEST(EnvironmentCheck, UpsideDownOnTheGroundAndAloftAndBurning) {
  struct Case {
    const char* what;
    sim::Vec3 up;
    float y;
    float peak;
    bool upside_down;
  };
  // Lying on its side, with an up.y of 0, already counts as upside down. At a height of 5 the
  // object is farther from the ground than its radius of 2, so the roof does not matter.
  const Case cases[] = {
      {"on its roof on the ground", {0, -1, 0}, 0.5f, 0.5f, true},
      {"upright", {0, 1, 0}, 0.5f, 0.5f, false},
      {"on its roof, aloft", {0, -1, 0}, 5.0f, 5.0f, false},
      {"on its side", {1, 0, 0}, 0.5f, 0.5f, true},
  };
  for (const Case& c : cases) {
    sim::Armour a;
    a.values.hplostwhileupsidedown = 2;
    a.hit_points = 50;
    a.last_contact_value = c.peak;
    EnvironmentHarm h;
    // Thirty steps of 1/30 s make one second. Each step overwrites h, so the harm has to fall due
    // on exactly the last one, and its amount is the loss for a whole second.
    for (int i = 0; i < 30; ++i) h = environment_check(a, 1.0f / 30, -100, false, on_ground(c.up, c.y));
    EXPECT_EQ(h.upside_down.due, c.upside_down) << c.what;
    if (c.upside_down) {
      EXPECT_NEAR(h.upside_down.amount, 2, 1e-4) << c.what;
    }
  }
  sim::Armour burning;
  burning.values.criticaldamage = 20;
  burning.values.hplostwhilecriticaldamage = 0;
  burning.hit_points = 10;
  EnvironmentHarm h;
  for (int i = 0; i < 30; ++i) h = environment_check(burning, 1.0f / 30, -100, false, on_ground({0, 1, 0}));
  EXPECT_FALSE(h.condition.due) << "hplostwhilecriticaldamage 0 loses nothing";
  // The same Armour goes on, so its timer ends on a full second again after 30 more steps. Its 10
  // hit points are below the critical line of 20 in both runs; the rate alone changes.
  burning.values.hplostwhilecriticaldamage = 3;
  for (int i = 0; i < 30; ++i) h = environment_check(burning, 1.0f / 30, -100, false, on_ground({0, 1, 0}));
  EXPECT_TRUE(h.condition.due);
  EXPECT_NEAR(h.condition.amount, 3, 1e-4);
}

}  // namespace
}  // namespace damage

namespace damage {
namespace {

// min_damage is a fraction of the full damage, reached linearly between the two distances. At 150
// m half the way is gone: 10 x (1 - 0.5 x 0.5) = 7.5; from 200 m on it stays 5. The grazing row
// flies 50 m, short of any loss, so its 2 is the anglemod alone, 10 x 0.2.
TEST(HitDamage, DistanceFalloffBoundsAndTheGrazingAngle) {
  const sim::MaterialTable t = table();
  sim::ArmorTemplate armour;
  armour.anglemod = 0.2f;
  sim::ProjectileTemplate p;
  p.min_damage = 0.5f;
  p.dist_to_start_lose_damage = 100;
  p.dist_to_min_damage = 200;
  struct Case {
    float flown;
    sim::Vec3 velocity;
    float amount;
  };
  const Case cases[] = {
      {100, {0, -1, 0}, 10},   // exactly at the start of the loss: not reduced
      {150, {0, -1, 0}, 7.5f},
      {200, {0, -1, 0}, 5},
      {500, {0, -1, 0}, 5},    // beyond: the minimum
      {50, {1, 0, 0}, 2},      // grazing: the anglemod
  };
  for (const Case& c : cases) {
    // The shot starts c.flown metres above the hit point, so the distance between the two
    // positions is the distance flown.
    const HitDamage d = hit_damage(armour, p, t, {0, c.flown, 0}, {0, 0, 0}, c.velocity, {0, 1, 0}, 0);
    EXPECT_NEAR(d.amount, c.amount, 1e-4) << c.flown;
    EXPECT_TRUE(d.counts);
  }
}

// 2.5 and 3.5 tell the rounding modes apart: rounding halves up would give 3 and 4, halves to even
// gives 2 and 4. The 2.6 shows that other values go to the nearest whole number.
TEST(HitExplosion, TheRadiusIsRoundedHalvesToEven) {
  const sim::MaterialTable t = table();
  sim::ProjectileTemplate p;
  p.damage_type = 1;
  p.has_collision_effect = true;
  p.material2 = 5;
  for (const auto& [written, used] : {std::pair{2.5f, 2.0f}, {3.5f, 4.0f}, {2.6f, 3.0f}}) {
    p.radius = written;
    const std::optional<sim::Explosion> e = hit_explosion(p, t, std::nullopt, {0, 0, 0}, {0, 1, 0});
    ASSERT_TRUE(e);
    EXPECT_FLOAT_EQ(e->radius, used) << written;
    // The centre is moved 0.1 along the surface normal, off the point that was hit. The damage of
    // 40 is that of material2, entry 5 in the table.
    EXPECT_FLOAT_EQ(e->position.y, 0.1f);
    EXPECT_FLOAT_EQ(e->damage, 40);
  }
  // Damage type 2 makes no explosion even with a radius and a second material set.
  p.damage_type = 2;
  EXPECT_FALSE(hit_explosion(p, t, std::nullopt, {}, {0, 1, 0}));
}

}  // namespace
}  // namespace damage
