// The probes over the level's terrain, water level and static obstacles, in 32-bit floats as the bots keep their
// geometry; terrain heights come in 64 bits and are narrowed where compared.
#include "bots/api/probes.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/rows.h"
#include "base/thread_scratch.h"
#include "sim/level.h"
#include "sim/level_obstacles.h"
#include "sim/obstacle/segment_tests.h"
#include "sim/segment_queries.h"
#include "sim/sim.h"
#include "world/terrain.h"

namespace bot_api {

using sim::Vec3;

namespace {

// A line across a whole level takes a few thousand samples; one absurdly long (a bad aim point far off the map)
// is sampled more sparsely instead of for ever.
constexpr uint64_t MAX_FREE_SAMPLES = 65536;
// Halving from the largest float down to the tolerance takes some 130 steps; an infinite top never narrows.
constexpr int MAX_FLOOR_STEPS = 200;

std::optional<float> terrain_height(const sim::Level& level, float x, float z) {
  auto h = terrain::height_at(level.world, static_cast<double>(x), static_cast<double>(z));
  if (!h) return std::nullopt;
  return static_cast<float>(h->height_m);
}

uint64_t free_samples(float length) {
  const float n = std::ceil(0.5f * length);
  if (!(n >= 1.0f)) return 1;
  if (!(n <= static_cast<float>(MAX_FREE_SAMPLES))) return MAX_FREE_SAMPLES;
  return static_cast<uint64_t>(n);
}

// The mesh the level's segment tests use: the only one, or the second of several.
const sim::CollisionMesh* tested_mesh(const sim::Obstacle& o) {
  if (o.meshes.empty()) return nullptr;
  return o.meshes.size() > 1 ? o.meshes[1].get() : o.meshes[0].get();
}

// Whether the segment comes within the obstacle's bounding sphere grown by the query margin.
bool near_sphere(const sim::Obstacle& o, Vec3 a, Vec3 d, float length2) {
  Vec3 q = a;
  if (length2 > 0.0f) q = a + d * std::clamp(base::dot(o.centre - a, d) / length2, 0.0f, 1.0f);
  const Vec3 off = o.centre - q;
  const float reach = o.radius + sim::SPHERE_MARGIN_M;
  return reach * reach >= base::dot(off, off);
}

bool unit_scale(Vec3 s) { return s.x == 1.0f && s.y == 1.0f && s.z == 1.0f; }

const sim::Level& level_of(const sim::BotView& view) {
  if (view.sim == nullptr) base::fail("a bot view without its game was probed");
  return view.sim->level;
}

}  // namespace

float free_distance(const sim::Level& level, Vec3 a, Vec3 b) {
  const Vec3 d = b - a;
  const float length2 = base::dot(d, d);
  const float length = std::sqrt(length2);
  const uint64_t n = free_samples(length);
  const float nf = static_cast<float>(n);
  float result = length;
  for (uint64_t k = 1; k <= n; ++k) {
    const Vec3 p = a + d * (static_cast<float>(k) / nf);
    const std::optional<float> h = terrain_height(level, p.x, p.z);
    if (h && *h > p.y) {
      result = static_cast<float>(k - 1) * length / nf;
      break;
    }
  }
  const auto obstacles = sim::static_obstacles(level);
  const auto grid = sim::obstacle_grid(level);
  // The candidate list is kept per thread: a pilot probes the way ahead every step.
  struct CandidatesTag {};
  std::vector<uint32_t>& candidates = base::thread_scratch<std::vector<uint32_t>, CandidatesTag>();
  obstacle::query(*grid, a, d, candidates);
  for (uint32_t i : candidates) {
    const sim::Obstacle& o = (*obstacles)[i];
    if (!near_sphere(o, a, d, length2)) continue;
    const sim::CollisionMesh* mesh = tested_mesh(o);
    if (mesh == nullptr) continue;
    const obstacle::SegmentHit hit = obstacle::segment_hit(*mesh, o.rotation, o.position, o.scale, a, d, true,
                                                           std::nullopt);
    if (hit.hit == 0) continue;
    // The hit's offset before the end is measured in the mesh's unscaled frame, which is the world's length only
    // when the obstacle is not scaled; a scaled one gives its distance by the hit point.
    float t = hit.end_offset + length;
    if (!unit_scale(o.scale)) {
      const Vec3 off = hit.point - a;
      t = std::min(std::sqrt(base::dot(off, off)), length);
    }
    result = std::min(result, std::max(t, 0.0f));
  }
  return result;
}

float free_distance(const sim::Sim& sim, Vec3 a, Vec3 b) { return free_distance(sim.level, a, b); }

std::optional<float> floor_height(const sim::Level& level, float x, float z, float top) {
  const std::optional<float> h = terrain_height(level, x, z);
  if (!h) return std::nullopt;
  const float water = static_cast<float>(level.world.water_level);
  const float floor = std::isnan(water) ? *h : std::max(*h, water);
  if (floor >= top) return floor;
  float lo = floor + FLOOR_CLEARANCE_M;
  const Vec3 eye{x, top, z};
  if (!sim::sight_blocked(level, eye, Vec3{x, lo, z})) return floor;
  if (top - lo <= FLOOR_TOLERANCE_M) return top;
  float hi = top;
  for (int step = 0; step < MAX_FLOOR_STEPS && hi - lo > FLOOR_TOLERANCE_M; ++step) {
    const float mid = (hi + lo) * 0.5f;
    if (sim::sight_blocked(level, eye, Vec3{x, mid, z})) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return hi;
}

std::optional<float> floor_height(const sim::BotView& view, float x, float z, float top) {
  return floor_height(level_of(view), x, z, top);
}

std::optional<float> ground_height(const sim::Level& level, float x, float z) { return terrain_height(level, x, z); }

std::optional<float> ground_height(const sim::BotView& view, float x, float z) {
  return ground_height(level_of(view), x, z);
}

std::optional<Vec3> probe_passage(const sim::Level& level, Vec3 from, Vec3 to) {
  for (float lift : {PASSAGE_LOW_M, PASSAGE_HIGH_M}) {
    const Vec3 p{to.x, to.y + lift, to.z};
    if (!sim::sight_blocked(level, from, p)) return p;
  }
  const float dx = to.x - from.x, dz = to.z - from.z;
  const float g = std::sqrt(dx * dx + dz * dz);
  if (!(g >= 0.001f)) return std::nullopt;
  const float ox = -dz * PASSAGE_SIDE_M / g, oz = dx * PASSAGE_SIDE_M / g;
  const float y = to.y + PASSAGE_SIDE_HEIGHT_M;
  for (const Vec3 p : {Vec3{to.x + ox, y, to.z + oz}, Vec3{to.x - ox, y, to.z - oz}}) {
    if (!sim::sight_blocked(level, from, p)) return p;
  }
  return std::nullopt;
}

std::optional<Vec3> probe_passage(const sim::BotView& view, Vec3 from, Vec3 to) {
  return probe_passage(level_of(view), from, to);
}

}  // namespace bot_api
