// Explosions: every soldier and vehicle near the centre is hurt (falling off linearly to the radius, scaled by the
// material pair of blast and target, by how much of a soldier the blast reaches and by friendly fire on splash)
// and pushed away along its dominant axis. The damage is queued for the tick to apply with the splash cause.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "sim/material_table.h"
#include "sim/segment_queries.h"
#include "sim/sim.h"

namespace damage {

// The damage modifier of an attacker material against a defender material: the (attack group, defence group)
// cell of the table, a missing material behaving as material 0, the default modifier where nothing answers.
float material_pair(const sim::MaterialTable& table, int64_t attacker, int64_t defender);

// A material's own damage value: its record's, else material 0's, else 0.
float material_damage(const sim::MaterialTable& table, int64_t material);

// The medium of a target: a soldier on land, a soldier in water, or an object that is not a soldier.
enum class Medium : uint8_t { Land = 0, Water = 1, NotSoldier = 2 };

struct TargetShape {
  sim::Vec3 position{};
  sim::Mat3 orientation{};  // column by column
  float radius = 0;         // bounding radius
};

struct BlastResult {
  sim::Vec3 point{};  // where the push acts
  sim::Vec3 push{};
  float damage = 0;
};

// What an explosion does to one target; none when the target is out of reach or takes nothing.
std::optional<BlastResult> explosion_target(const sim::Explosion& e, const sim::ArmorTemplate& armour,
                                            const sim::MaterialTable& table, const TargetShape& target,
                                            sim::Vec3 terrain_normal, float exposure, Medium medium);

// For one row: 1, or the friendly-fire factor on splash for a team-mate of the attacker (the attacker included).
float splash_factor(const sim::Sim& sim, const sim::Explosion& e, sim::ObjectRow row);

// What can stand between a blast and a soldier: the level's static obstacles (found through their grid) and
// ground, and, with a Sim, its control objects other than the soldier himself.
struct BlastCover {
  const sim::SolidWorld& solid;
  const sim::Sim* sim = nullptr;
  std::optional<sim::ObjectRow> soldier;  // left out of the objects
};

// True when a sample line from `a` up to `b` is blocked: by a static obstacle's face turned towards `a` (faces of
// material 90 are passed over) within reach of its bounding sphere plus 1 m, by such a face of a part of another
// object within reach of that object's radius plus 1 m, or by the terrain.
bool line_blocked(const BlastCover& cover, sim::Vec3 a, sim::Vec3 b);

// How much of a soldier at `position` in `stance` (0 standing, 1 crouching, 2 lying) the blast at `centre` reaches
// past what covers him, in [0, 1]; standing reaches at most a half. Each sample line is tested from its lower end
// up. Without a Sim only the level's obstacles and ground cover him.
float exposure(const BlastCover& cover, sim::Vec3 centre, sim::Vec3 position, int stance);
float exposure(const sim::Level& level, sim::Vec3 centre, sim::Vec3 position, int stance);
float exposure(const sim::SolidWorld& solid, sim::Vec3 centre, sim::Vec3 position, int stance);

// The same with any test of a segment (lower end first) for being blocked.
template <class Blocked>
float exposure_by(Blocked&& blocked, sim::Vec3 centre, sim::Vec3 position, int stance) {
  static constexpr sim::Vec3 UPRIGHT[] = {{0, -0.1f, 0},    {0, -0.3f, 0},    {0, -0.7f, 0},
                                          {-0.2f, -0.1f, 0}, {-0.2f, -0.3f, 0}, {-0.2f, -0.7f, 0},
                                          {0.2f, -0.1f, 0},  {0.2f, -0.3f, 0},  {0.2f, -0.7f, 0}};
  static constexpr sim::Vec3 LYING[] = {{0, -0.7f, 0}, {-0.5f, -0.7f, 0}, {0.5f, -0.7f, 0}};
  const std::span<const sim::Vec3> samples = stance == 2 ? std::span<const sim::Vec3>(LYING)
                                                         : std::span<const sim::Vec3>(UPRIGHT);
  int open = 0;
  for (const sim::Vec3 offset : samples) {
    const sim::Vec3 s = position + offset;
    const bool upward = s.y >= centre.y;
    open += blocked(upward ? centre : s, upward ? s : centre) ? 0 : 1;
  }
  const float over = stance == 0 ? 18.0f : stance == 1 ? 9.0f : 3.0f;
  return static_cast<float>(open) / over;
}

// Hurts and pushes every row in play around the explosion, all but the directly hit row; logs it.
void explosion(sim::Sim& sim, const sim::Explosion& e, std::optional<sim::ObjectRow> direct);

// v normalised, left as it is when its squared length is within 2^-23 of 1, zero when below 2^-23.
sim::Vec3 normalise(sim::Vec3 v);

}  // namespace damage
