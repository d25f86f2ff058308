// What the position search asks of the world: the sight test, the segment test, the terrain height, the water
// level and whether a straight stretch can be walked. The game's answers come from the level (`LevelSearch`);
// a test may count or table them. Every question only reads.
#pragma once

#include <optional>

#include "sim/vectors.h"

namespace sim {
struct Level;
}

namespace tactics {

using sim::Vec3;

class SearchWorld {
 public:
  virtual ~SearchWorld() = default;
  // First blocking along the segment: terrain and static obstacles, pass-through obstacles skipped.
  virtual bool sight_blocked(Vec3 from, Vec3 to) const = 0;
  // The terrain above the segment or a static obstacle's mesh across it.
  virtual bool segment_blocked(Vec3 from, Vec3 to) const = 0;
  // The terrain height at (x, z); none off the terrain.
  virtual std::optional<float> terrain_height(float x, float z) const = 0;
  virtual float water_level() const = 0;
  // Whether a soldier at `from` (about 1 m above his feet) can walk straight to the ground point (x, z).
  virtual bool ground_walk(Vec3 from, float x, float z) const = 0;
};

// The level's answers.
class LevelSearch final : public SearchWorld {
 public:
  explicit LevelSearch(const sim::Level& level) : level_(level) {}
  bool sight_blocked(Vec3 from, Vec3 to) const override;
  bool segment_blocked(Vec3 from, Vec3 to) const override;
  std::optional<float> terrain_height(float x, float z) const override;
  float water_level() const override;
  bool ground_walk(Vec3 from, float x, float z) const override;

 private:
  const sim::Level& level_;
};

// The walking test of the bots' bodies, kept here until the walker's own lands: no drop of 1.6 m or more between
// samples 2 m apart along the stretch (samples off the terrain skipped), and, for a soldier whose feet are 10 m
// or more above the terrain over dry land, floor under every 2 m of the first 12 m.
bool ground_walk(const sim::Level& level, Vec3 from, float x, float z);

}  // namespace tactics
