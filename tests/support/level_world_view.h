// A bots' world view of a level that answers from its terrain, water and sight test alone: it has no navigation
// graph, so it cannot tell whether two places are joined and knows no route costs. The transport tests and the
// plans bench share it, and the view below that answers for the ground beside the vehicles.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "bots/api/probes.h"
#include "bots/plans/records.h"
#include "sim/level.h"
#include "sim/segment_queries.h"

namespace testing_support {

using bots::Vec3;

class LevelView final : public bots::WorldView {
 public:
  explicit LevelView(const sim::Level& level) : level_(level) {}
  bots::Connected nav_connected(Vec3, Vec3, float) const override { return bots::Connected::CannotTell; }
  bool crosses_water(Vec3 a, Vec3 b) const override {
    const float d = std::hypot(b.x - a.x, b.z - a.z);
    if (!std::isfinite(d)) return false;
    const int n = std::min(4096, std::max(1, static_cast<int>(std::ceil(d / 4))));
    for (int k = 1; k < n; ++k) {
      const float t = static_cast<float>(k) / static_cast<float>(n);
      const auto h = bot_api::ground_height(level_, a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t);
      if (h && *h < water_level() - 1) return true;
    }
    return false;
  }
  float ground(float x, float z) const override {
    return std::max(bot_api::ground_height(level_, x, z).value_or(-bots::MAX_FLOAT), water_level());
  }
  float water_level() const override { return static_cast<float>(level_.world.water_level); }
  bool open_above(float x, float z, float h) const override {
    const auto g = bot_api::ground_height(level_, x, z);
    return g && !sim::sight_blocked(level_, {x, *g + h, z}, {x, *g + 0.4f, z});
  }
  std::optional<float> route_cost(Vec3, Vec3, float) const override { return std::nullopt; }
  void route(Vec3, Vec3, float, float, std::vector<Vec3>& way) const override { way.clear(); }

 private:
  const sim::Level& level_;
};

// The level's view with one answer of the navigation graph it lacks: whether the ground beside a vehicle is joined
// on foot to the leader's, as the case gives it; of the flag it still cannot tell.
class ShoreView final : public bots::WorldView {
 public:
  ShoreView(const sim::Level& level, Vec3 flag, bots::Connected boat_side)
      : level_(level), flag_(flag), boat_side_(boat_side) {}
  bots::Connected nav_connected(Vec3 a, Vec3 b, float radius) const override {
    return b == flag_ ? level_.nav_connected(a, b, radius) : boat_side_;
  }
  bool crosses_water(Vec3 a, Vec3 b) const override { return level_.crosses_water(a, b); }
  float ground(float x, float z) const override { return level_.ground(x, z); }
  float water_level() const override { return level_.water_level(); }
  bool open_above(float x, float z, float h) const override { return level_.open_above(x, z, h); }
  std::optional<float> route_cost(Vec3 a, Vec3 b, float r) const override { return level_.route_cost(a, b, r); }
  void route(Vec3 a, Vec3 b, float p, float q, std::vector<Vec3>& way) const override {
    level_.route(a, b, p, q, way);
  }

 private:
  LevelView level_;
  Vec3 flag_;
  bots::Connected boat_side_;
};

}  // namespace testing_support
