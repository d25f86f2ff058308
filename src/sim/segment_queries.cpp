// The segment, sight and drop queries. The sight query's candidate list lives per thread and is reused from call
// to call; the segment query takes a fresh list per call. All arithmetic is in 32-bit floats unless said. The
// terrain is sampled only where the segment passes over the heightmap, however long the segment.
#include "sim/segment_queries.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "base/numbers.h"
#include "base/thread_scratch.h"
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

// The samples first..last (1-based, empty when first > last) that may lie over the heightmap. A sample
// elsewhere gives no height and never blocks, so a very long segment walks only the stretch over the terrain.
// The bounds are found in exact arithmetic and widened by more than the rounding of the float sample points
// (t = i / n and p = a + d·t in 32-bit floats), so no sample over the heightmap is left out.
struct SampleRange {
  uint64_t first = 1;
  uint64_t last = 0;
};

SampleRange samples_over_terrain(const world::World& world, Vec3 a, Vec3 d, uint64_t n) {
  const SampleRange all{.first = 1, .last = n};
  const double extent = world.world_size;  // the grid ends one cell short of it
  if (!(extent >= 0) || !std::isfinite(extent)) return all;
  double t_lo = 0;
  double t_hi = 1;
  for (const auto& [start, step] : {std::pair{a.x, d.x}, std::pair{a.z, d.z}}) {
    const double s = start;
    const double k = step;
    if (!std::isfinite(s) || !std::isfinite(k)) return all;
    const double margin = 1.0 + 1e-5 * (std::fabs(s) + std::fabs(k));
    if (k == 0) {
      if (s < -margin || s > extent + margin) return SampleRange{};
      continue;
    }
    const double t1 = (-margin - s) / k;
    const double t2 = (extent + margin - s) / k;
    t_lo = std::max(t_lo, std::min(t1, t2));
    t_hi = std::min(t_hi, std::max(t1, t2));
  }
  if (t_lo > t_hi) return SampleRange{};
  const double count = static_cast<double>(n);
  const double first = std::floor(t_lo * count) - 2;
  const double last = std::ceil(t_hi * count) + 2;
  return SampleRange{.first = first <= 1 ? 1 : base::saturate_cast<uint64_t>(first),
                     .last = last >= count ? n : base::saturate_cast<uint64_t>(last)};
}

std::optional<float> terrain_height(const world::World& world, Vec3 p) {
  auto h = terrain::height_at(world, static_cast<double>(p.x), static_cast<double>(p.z));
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
struct SightTag {};
struct SegmentTag {};  // the same for the segment test, which the bots ask every tick

// The Level's world with its obstacles and grid, built on first use and held for the length of one query.
struct LevelSolid {
  std::shared_ptr<const std::vector<Obstacle>> obstacles;
  std::shared_ptr<const obstacle::ObstacleSet> grid;
  SolidWorld solid;

  explicit LevelSolid(const Level& level)
      : obstacles(static_obstacles(level)), grid(obstacle_grid(level)), solid{level.world, *obstacles, *grid} {}
};

}  // namespace

void give_query_room(const Level& level) {
  const LevelSolid solid(level);
  obstacle::give_query_room(solid.solid.grid, base::thread_scratch<SightScratch, SegmentTag>().candidates);
  obstacle::give_query_room(solid.solid.grid, base::thread_scratch<SightScratch, SightTag>().candidates);
  obstacle::give_thread_room(solid.solid.grid.most_triangles);
}

bool segment_blocked(const Level& level, Vec3 a, Vec3 b) { return segment_blocked(LevelSolid(level).solid, a, b); }
bool sight_blocked(const Level& level, Vec3 a, Vec3 b) { return sight_blocked(LevelSolid(level).solid, a, b); }
bool obstacle_ray_hit(const Level& level, Vec3 s, Vec3 d) { return obstacle_ray_hit(LevelSolid(level).solid, s, d); }
DropPose drop_pose(const Level& level, Vec3 p, Vec3 f) { return drop_pose(LevelSolid(level).solid, p, f); }

bool segment_blocked(const SolidWorld& solid, Vec3 a, Vec3 b) {
  const Vec3 d = b - a;
  const float length2 = base::dot(d, d);
  const uint64_t n = sample_count(length2);
  const SampleRange range = samples_over_terrain(solid.world, a, d, n);
  for (uint64_t i = range.first; i <= range.last; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(n);
    Vec3 p = a + d * t;
    auto h = terrain_height(solid.world, p);
    if (h && *h > p.y) return true;
  }
  SightScratch& segment_scratch = base::thread_scratch<SightScratch, SegmentTag>();
  if (segment_scratch.busy) base::fail("segment test entered again while it runs on the same thread");
  segment_scratch.busy = true;
  std::vector<uint32_t>& candidates = segment_scratch.candidates;
  obstacle::give_thread_room(solid.grid.most_triangles);
  obstacle::query(solid.grid, a, d, candidates);
  bool hit = false;
  for (uint32_t i : candidates) {
    if (obstacle_blocks(solid.obstacles[i], a, d, length2, true, std::nullopt)) {
      hit = true;
      break;
    }
  }
  segment_scratch.busy = false;
  return hit;
}

bool sight_blocked(const SolidWorld& solid, Vec3 a, Vec3 b) {
  const Vec3 d = b - a;
  const uint64_t n = sample_count(base::dot(d, d));
  const SampleRange range = samples_over_terrain(solid.world, a, d, n);
  for (uint64_t i = range.first; i <= range.last && i < n; ++i) {
    float t = static_cast<float>(i) / static_cast<float>(n);
    Vec3 p = a + d * t;
    auto h = terrain_height(solid.world, p);
    if (h && *h > p.y + -SIGHT_CLEARANCE_M) return true;
  }
  return obstacle_ray_hit(solid, a, d);
}

bool obstacle_ray_hit(const SolidWorld& solid, Vec3 s, Vec3 d) {
  SightScratch& sight_scratch = base::thread_scratch<SightScratch, SightTag>();
  if (sight_scratch.busy) base::fail("sight test entered again while it runs on the same thread");
  sight_scratch.busy = true;
  std::vector<uint32_t>& candidates = sight_scratch.candidates;
  obstacle::give_thread_room(solid.grid.most_triangles);
  obstacle::query(solid.grid, s, d, candidates);
  const float length2 = base::dot(d, d);
  bool hit = false;
  for (uint32_t i : candidates) {
    const Obstacle& o = solid.obstacles[i];
    if (o.projectile_group) continue;
    if (obstacle_blocks(o, s, d, length2, false, SIGHT_SKIPPED_MATERIAL)) {
      hit = true;
      break;
    }
  }
  sight_scratch.busy = false;
  return hit;
}

DropPose drop_pose(const SolidWorld& solid, Vec3 p, Vec3 f) {
  terrain::WrappedHeight ground = terrain::height_normal_wrapped(solid.world, p.x, p.z);
  float offset = static_cast<float>(ground.height_m) - p.y;
  Vec3 normal = ground.normal;
  const Vec3 down{0.0f, -1000.0f, 0.0f};
  for (const Obstacle& o : solid.obstacles) {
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
