// The position search's questions answered by the level: its sight and segment tests, the terrain through the
// bots' probe and the walking test over both.
#include "bots/plans/search_world.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "base/numbers.h"
#include "bots/api/probes.h"
#include "sim/level.h"
#include "sim/segment_queries.h"

namespace tactics {

namespace {

inline constexpr float DROP_M = 1.6f;        // a drop this deep within one sample step refuses the walk
inline constexpr float FLOOR_TEST_M = 10.0f;  // feet this far above the terrain are tested for floor
inline constexpr float FLOOR_REACH_M = 12.0f;

float water_of(const sim::Level& level) { return static_cast<float>(level.world.water_level); }

// Floor under the stretch for a soldier standing high above the terrain (a roof, a bridge).
bool elevated_walk(const sim::Level& level, Vec3 from, float x, float z) {
  const std::optional<float> h = bot_api::ground_height(level, from.x, from.z);
  if (!h) return true;
  const float feet = from.y - 1.0f;
  if (feet - *h < FLOOR_TEST_M || *h < water_of(level)) return true;
  const float d = std::hypot(x - from.x, z - from.z);
  const float l = std::min(d, FLOOR_REACH_M);
  if (!(l >= 0.5f)) return true;
  const auto m = base::saturate_cast<uint64_t>(std::ceil(0.5f * l));
  const float ux = (x - from.x) / d, uz = (z - from.z) / d;
  for (uint64_t k = 1; k <= m; ++k) {
    const float s = std::min(l, 2.0f * static_cast<float>(k));
    const Vec3 top{from.x + s * ux, from.y, from.z + s * uz};
    const Vec3 bottom{top.x, feet - std::max(DROP_M * static_cast<float>(k + 1), FLOOR_TEST_M), top.z};
    if (!sim::sight_blocked(level, top, bottom)) return false;
  }
  return true;
}

}  // namespace

bool ground_walk(const sim::Level& level, Vec3 from, float x, float z) {
  const float d = std::hypot(x - from.x, z - from.z);
  if (!std::isfinite(d)) return false;
  const uint64_t n = std::max<uint64_t>(1, base::saturate_cast<uint64_t>(std::ceil(0.5f * d)));
  const auto at = [&](uint64_t i) {
    const float f = static_cast<float>(i) / static_cast<float>(n);
    return bot_api::ground_height(level, from.x + (x - from.x) * f, from.z + (z - from.z) * f);
  };
  std::optional<float> previous = at(0);
  for (uint64_t i = 0; i < n; ++i) {
    const std::optional<float> next = at(i + 1);
    if (previous && next && *previous - *next >= DROP_M) return false;
    previous = next;
  }
  return elevated_walk(level, from, x, z);
}

bool LevelSearch::sight_blocked(Vec3 from, Vec3 to) const { return sim::sight_blocked(level_, from, to); }
bool LevelSearch::segment_blocked(Vec3 from, Vec3 to) const { return sim::segment_blocked(level_, from, to); }
std::optional<float> LevelSearch::terrain_height(float x, float z) const {
  return bot_api::ground_height(level_, x, z);
}
float LevelSearch::water_level() const { return water_of(level_); }
bool LevelSearch::ground_walk(Vec3 from, float x, float z) const { return tactics::ground_walk(level_, from, x, z); }

}  // namespace tactics
