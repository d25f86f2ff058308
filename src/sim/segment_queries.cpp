// The segment, sight and drop queries. The sight query's candidate list lives per thread and is reused from call
// to call; the segment query takes a fresh list per call. All arithmetic is in 32-bit floats unless said.
#include "sim/segment_queries.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/numbers.h"
#include "base/rows.h"
#include "sim/level.h"
#include "sim/level_obstacles.h"
#include "sim/obstacle/segment_tests.h"
#include "world/terrain.h"

namespace sim {

namespace {

// One terrain sample per started 2 m, at least one; a length that is not finite gives one.
uint64_t sample_count(float length2) {
  float n = std::ceil(0.5f * std::sqrt(length2));
  if (!(n >= 1.0f) || !std::isfinite(n)) return 1;
  return base::saturate_cast<uint64_t>(n);
}

std::optional<float> terrain_height(const Level& level, Vec3 p) {
  auto h = terrain::height_at(level.world, static_cast<double>(p.x), static_cast<double>(p.z));
  if (!h) return std::nullopt;
  return static_cast<float>(h->height_m);
}

// The point of the segment nearest to `c`, its parameter clamped to [0, 1].
Vec3 nearest_point(Vec3 a, Vec3 d, float length2, Vec3 c) {
  float t = 0.0f;
  if (length2 > 0.0f) t = std::clamp(base::dot(c - a, d) / length2, 0.0f, 1.0f);
  return a + d * t;
}

// The mesh the segment and sight queries test: the second when there are several.
const CollisionMesh* query_mesh(const Obstacle& o) {
  if (o.meshes.empty()) return nullptr;
  return o.meshes.size() > 1 ? o.meshes[1].get() : o.meshes[0].get();
}

// Sphere pre-test with the 1 m margin, then the mesh test.
bool obstacle_blocks(const Obstacle& o, Vec3 a, Vec3 d, float length2, bool two_sided,
                     std::optional<uint32_t> skip) {
  Vec3 q = nearest_point(a, d, length2, o.centre);
  Vec3 off = o.centre - q;
  float reach = o.radius + SPHERE_MARGIN_M;
  if (!(reach * reach >= base::dot(off, off))) return false;
  const CollisionMesh* mesh = query_mesh(o);
  if (mesh == nullptr) return false;
  return obstacle::segment_any(*mesh, o.rotation, o.position, o.scale, a, d, two_sided, skip);
}

struct SightScratch {
  std::vector<uint32_t> candidates;
  bool busy = false;
};
thread_local SightScratch sight_scratch;

}  // namespace

bool segment_blocked(const Level& level, Vec3 a, Vec3 b) {
  const Vec3 d = b - a;
  const float length2 = base::dot(d, d);
  const uint64_t n = sample_count(length2);
  for (uint64_t i = 1; i <= n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(n);
    Vec3 p = a + d * t;
    auto h = terrain_height(level, p);
    if (h && *h > p.y) return true;
  }
  const std::vector<Obstacle>& obstacles = static_obstacle_list(level);
  std::vector<uint32_t> candidates;
  obstacle::query(*obstacle_grid(level), a, d, candidates);
  for (uint32_t i : candidates) {
    if (obstacle_blocks(obstacles[i], a, d, length2, true, std::nullopt)) return true;
  }
  return false;
}

bool sight_blocked(const Level& level, Vec3 a, Vec3 b) {
  const Vec3 d = b - a;
  const uint64_t n = sample_count(base::dot(d, d));
  for (uint64_t i = 1; i < n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(n);
    Vec3 p = a + d * t;
    auto h = terrain_height(level, p);
    if (h && *h > p.y + -SIGHT_CLEARANCE_M) return true;
  }
  return obstacle_ray_hit(level, a, d);
}

bool obstacle_ray_hit(const Level& level, Vec3 s, Vec3 d) {
  const std::vector<Obstacle>& obstacles = static_obstacle_list(level);
  const obstacle::ObstacleSet& grid = *obstacle_grid(level);
  if (sight_scratch.busy) base::fail("sight test entered again while it runs on the same thread");
  sight_scratch.busy = true;
  std::vector<uint32_t>& candidates = sight_scratch.candidates;
  obstacle::query(grid, s, d, candidates);
  const float length2 = base::dot(d, d);
  bool hit = false;
  for (uint32_t i : candidates) {
    const Obstacle& o = obstacles[i];
    if (o.projectile_group) continue;
    if (obstacle_blocks(o, s, d, length2, false, SIGHT_SKIPPED_MATERIAL)) {
      hit = true;
      break;
    }
  }
  sight_scratch.busy = false;
  return hit;
}

DropPose drop_pose(const Level& level, Vec3 p, Vec3 f) {
  terrain::WrappedHeight ground = terrain::height_normal_wrapped(level.world, p.x, p.z);
  float offset = static_cast<float>(ground.height_m) - p.y;
  Vec3 normal = ground.normal;
  const Vec3 down{0.0f, -1000.0f, 0.0f};
  for (const Obstacle& o : static_obstacle_list(level)) {
    float t = std::clamp(base::dot(o.centre - p, down) / 1.0e6f, 0.0f, 1.0f);
    Vec3 off = o.centre - (p + down * t);
    if (!(o.radius * o.radius >= base::dot(off, off))) continue;
    const CollisionMesh* mesh = query_mesh(o);
    if (mesh == nullptr) continue;
    obstacle::SegmentHit hit =
        obstacle::segment_hit(*mesh, o.rotation, o.position, o.scale, p, down, false, std::nullopt);
    if (hit.hit == 0) continue;
    if (std::fabs(hit.point.y - p.y) < std::fabs(offset)) {
      offset = hit.point.y - p.y;
      normal = hit.normal;
    }
  }
  Vec3 side = base::cross(f, normal);
  return DropPose{.position = {p.x, p.y + offset, p.z}, .axes = {base::cross(normal, side), normal, side}};
}

}  // namespace sim
