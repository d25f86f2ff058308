// The impact formulas against bodies and the world, with the fall rule.
#include "weapons/impact.h"

#include <algorithm>
#include <cmath>

#include "sim/level_slots.h"
#include "sim/sim.h"
#include "weapons/explosion.h"

namespace damage {
namespace {

// Works out what one contact costs a body. collision_hurt picks the ground or the body formula by
// the contact's kind and adds a Fall when the query has a record. Both formulas multiply a
// material's base damage, the pair modifier, an angle term and a squared speed, and falls go on
// through fall_amount for the height. An amount counts above 1, except that water counts at any
// amount once the target is open to it.
constexpr float QUARTER_TURN = 1.5707964f;
constexpr float FULL_HEIGHT_SPEED = 30.0f;  // above it a fall counts with its whole height factor
constexpr float BLEND_FROM_SPEED = 10.0f;
constexpr int64_t MATERIAL_WATER = 1;

// The height factor of a fall: the angle term below 1 m of drop, full from 2 m, and blended towards full as the
// speed rises from 10 to 30 m/s.
float height_factor(float drop, float angle, float speed) {
  if (speed > FULL_HEIGHT_SPEED) return 1.0f;
  float g = 1.0f;
  if (drop < 1.0f) {
    g = angle;
  } else if (drop < 2.0f) {
    g = angle + (1.0f - angle) * (drop - 1.0f);
  }
  // Reaches 1 at 30 m/s, meeting the early return without a jump. A drop of 1.5 with angle 0.4
  // gives 0.7, and at 20 m/s that becomes 0.85.
  if (speed > BLEND_FROM_SPEED) g = g + (speed - BLEND_FROM_SPEED) / 20.0f * (1.0f - g);
  return g;
}

float fall_amount(float base, float pair, float angle, float speedmod, float speed, const Fall& fall) {
  // The first metre is free, so height_factor sees a 2.5 m fall as 1.5.
  const float drop = fall.peak - fall.now - 1.0f;
  float f = std::max(drop, 1.0f);
  const float g = height_factor(drop, angle, speed);
  // Floored again after the kit factor, so an open parachute's 0 removes the height's share but
  // still leaves the speed's damage.
  f = std::max(1.0f, f * fall.factor);
  return base * pair * g * speedmod * speed * speed * f * f;
}

}  // namespace

Impact impact_damage(const sim::ArmorTemplate& armour, float x, const sim::MaterialTable& table, sim::Vec3 v,
                     sim::Vec3 n, int64_t a, int64_t b, std::optional<Fall> fall, float s) {
  const float base = material_damage(table, a);
  const float pair = material_pair(table, a, b);
  const float m = armour.anglemod;
  // Head-on gives 1 and a grazing hit gives anglemod: with anglemod 0.2 and a dot product of 0.5
  // the term is about 0.77.
  const float l = m + (1.0f - m) * std::sin(std::min(std::fabs(dot(normalise(v), normalise(n))) * QUARTER_TURN,
                                                    1000.0f));
  const float speed = std::sqrt(dot(v, v));
  float d = 0;
  if (!fall) {
    d = base * pair * speed * speed * armour.speedmod * x * l;
  } else {
    if (speed < FALL_SPEED) return {};
    d = fall_amount(base, pair, l, armour.speedmod, s, *fall);
  }
  return {d > 1.0f, d};
}

Impact ground_impact_damage(const sim::ArmorTemplate& armour, const sim::MaterialTable& table, sim::Vec3 v,
                            sim::Vec3 n, int64_t a, int64_t b, std::optional<Fall> fall) {
  const float speed = std::sqrt(dot(v, v));
  float g = speed;
  if (fall) {
    // Only the speed above the threshold counts: landing at 12 m/s enters the formula as 4. The
    // negated test also turns away a speed that is not a number.
    g = speed - FALL_SPEED;
    if (!(g >= 0)) return {};
  }
  const float r = dot(normalise(v), normalise(n));
  // The cube punishes slanted hits less than the square used for water: 0.5 gives 0.125 against
  // 0.25.
  float t = r * r * std::fabs(r);
  if (a == MATERIAL_WATER) {
    if (!armour.damagefromwater) return {};
    t = r * r;
  }
  const float base = material_damage(table, a);
  const float pair = material_pair(table, a, b);
  const float d = fall ? fall_amount(base, pair, t, armour.speedmod, g, *fall)
                       : t * speed * speed * armour.speedmod * pair * base;
  return {d > 1.0f || a == MATERIAL_WATER, d};
}

std::optional<float> collision_hurt(sim::Sim& sim, sim::ObjectRow row, const sim::Contact& c,
                                    const sim::CollisionQuery& q) {
  const sim::ControlObject& o = sim.control_objects[row];
  if (!o.armour) return std::nullopt;
  const std::shared_ptr<const sim::MaterialTable> table = sim::material_table(sim.level);
  std::optional<Fall> fall;
  if (q.record) fall = Fall{.peak = q.record->last_value, .now = q.record->value, .factor = q.record->kit_factor};
  const Impact hit = c.kind == sim::ContactKind::Ground
                         ? ground_impact_damage(o.armour->values, *table, c.relative_velocity, c.normal, c.material,
                                                c.other_material, fall)
                         : impact_damage(o.armour->values, q.other_factor, *table, c.relative_velocity, c.normal,
                                         c.material, c.other_material, fall, q.speed);
  if (!hit.counts) return std::nullopt;
  return hit.amount;
}

}  // namespace damage
