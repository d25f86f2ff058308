// A world for the position search that answers from a few boxes and a flat ground, and counts and records what it
// is asked, with a table graph that hands out fixed cover and node points. The search's own tests and its trace
// programs use them.
#pragma once

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "bots/body/path_graph.h"
#include "bots/plans/search_world.h"

namespace search_oracle {

using tactics::Vec3;

struct Box {
  Vec3 low{}, high{};
};

// Whether the segment meets the box (slab test).
inline bool crosses(const Box& box, Vec3 a, Vec3 b) {
  float t0 = 0, t1 = 1;
  const float from[3] = {a.x, a.y, a.z}, to[3] = {b.x, b.y, b.z};
  const float low[3] = {box.low.x, box.low.y, box.low.z}, high[3] = {box.high.x, box.high.y, box.high.z};
  for (int k = 0; k < 3; ++k) {
    const float d = to[k] - from[k];
    if (std::fabs(d) < 1e-9f) {
      if (from[k] < low[k] || from[k] > high[k]) return false;
      continue;
    }
    float u = (low[k] - from[k]) / d, v = (high[k] - from[k]) / d;
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u);
    t1 = std::min(t1, v);
    if (t0 > t1) return false;
  }
  return true;
}

struct Ray {
  Vec3 from{}, to{};
};

class Oracle final : public tactics::SearchWorld {
 public:
  bool sight_blocked(Vec3 from, Vec3 to) const override {
    sights.push_back({from, to});
    if (sight_always) return *sight_always;
    return std::any_of(walls.begin(), walls.end(), [&](const Box& w) { return crosses(w, from, to); });
  }
  bool segment_blocked(Vec3 from, Vec3 to) const override {
    segments.push_back({from, to});
    if (segment_always) return *segment_always;
    return std::any_of(walls.begin(), walls.end(), [&](const Box& w) { return crosses(w, from, to); });
  }
  std::optional<float> terrain_height(float x, float z) const override {
    if (x > terrain_end_x) return std::nullopt;
    if (z > water_from_z) return water - 1.0f;
    return ground;
  }
  float water_level() const override { return water; }
  bool ground_walk(Vec3, float x, float z) const override {
    walks.push_back({x, 0, z});
    return std::none_of(no_walk.begin(), no_walk.end(), [&](const Box& b) {
      return x >= b.low.x && x <= b.high.x && z >= b.low.z && z <= b.high.z;
    });
  }
  uint32_t rays() const { return static_cast<uint32_t>(sights.size() + segments.size()); }
  void forget() {
    sights.clear();
    segments.clear();
    walks.clear();
  }

  std::vector<Box> walls;
  std::vector<Box> no_walk;             // ground points that cannot be walked to (x, z only)
  std::optional<bool> sight_always;     // every sight line blocked (true) or clear (false)
  std::optional<bool> segment_always;
  float ground = 10;
  float water = 0;
  float terrain_end_x = 1e9f;           // no terrain beyond
  float water_from_z = 1e9f;            // the terrain lies under water beyond
  mutable std::vector<Ray> sights, segments;
  mutable std::vector<Vec3> walks;
};

// A graph that has nothing but its tables of cover points and node points, handed out in table order (the
// search's radius and count are applied as the level's graph applies them: within the radius, at most count).
class TableGraph final : public body::PathGraph {
 public:
  std::optional<uint32_t> island_at(float, float) const override { return 1; }
  std::optional<uint32_t> nearest_island(float, float) const override { return 1; }
  std::vector<uint32_t> islands_near(float, float, float) const override { return {1}; }
  void islands_near(float, float, float, std::vector<uint32_t>& out) const override { out.assign(1, 1); }
  uint32_t island_size(uint32_t) const override { return 1000; }
  uint32_t island_count() const override { return 2; }
  bool cell_flag(float, float) const override { return true; }
  bool reach_toward(body::GroundPoint, body::GroundPoint, float) const override { return true; }
  bool reach(body::GroundPoint, body::GroundPoint) const override { return true; }
  body::DistanceField flood_from(float, float, float) const override { return {}; }
  void flood_from(float, float, float, body::FieldScratch&, body::DistanceField& out) const override { out.clear(); }
  std::optional<float> field_value(std::span<const uint16_t>, float, float) const override { return std::nullopt; }
  std::optional<body::GroundPoint> descend_field(std::span<const uint16_t>, float, float, float) const override {
    return std::nullopt;
  }
  body::WayResult find_path(body::WayWorkspace&, const body::WayRequest&, body::GroundPoint,
                            std::vector<body::GroundPoint>& way) const override {
    way.clear();
    return body::WayResult::NoWay;
  }
  std::optional<uint32_t> island_at_point(body::WorldPoint) const override { return 1; }
  bool reach_from_point(body::WorldPoint, body::GroundPoint) const override { return true; }
  bool reach_toward_from_point(body::WorldPoint, body::GroundPoint, float) const override { return true; }
  void note_segment(body::WorldPoint, body::WorldPoint) const override {}
  std::vector<body::WorldPoint> nearby_on_island(body::WorldPoint p, float radius, uint64_t count) const override {
    std::vector<body::WorldPoint> out;
    nearby_on_island(p, radius, count, out);
    return out;
  }
  std::vector<cover::CoverPoint> cover_near(const cover::CoverPoints& points, body::WorldPoint p, float radius,
                                            uint64_t count) const override {
    std::vector<cover::CoverPoint> out;
    cover_near(points, p, radius, count, out);
    return out;
  }
  void nearby_on_island(body::WorldPoint p, float radius, uint64_t count,
                        std::vector<body::WorldPoint>& out) const override {
    out.clear();
    for (const body::WorldPoint& n : nodes)
      if (out.size() < count && std::hypot(n[0] - p[0], n[2] - p[2]) <= radius) out.push_back(n);
  }
  void cover_near(const cover::CoverPoints&, body::WorldPoint p, float radius, uint64_t count,
                  std::vector<cover::CoverPoint>& out) const override {
    out.clear();
    // A point that is not a number is handed out too, as a broken cover file could hold one.
    for (const cover::CoverPoint& c : covers)
      if (out.size() < count && !(std::hypot(c.pos[0] - p[0], c.pos[2] - p[2]) > radius)) out.push_back(c);
  }
  bool link_between(body::WorldPoint, body::WorldPoint) const override { return false; }
  body::WayResult find_path_from_point(body::WayWorkspace&, const body::WayRequest&, body::WorldPoint,
                                       std::vector<body::WorldPoint>& way) const override {
    way.clear();
    return body::WayResult::NoWay;
  }

  std::vector<cover::CoverPoint> covers;
  std::vector<body::WorldPoint> nodes;
};

}  // namespace search_oracle
