// Segment tests against one obstacle's collision mesh, carried out in the obstacle's own frame: the nearest hit
// and whether anything is hit, the walk of the mesh's BSP tree with per-thread visit marks, and the test of a
// segment against one triangle. Any thread may run them; a thread must not enter a walk while its own walk
// runs (the marks are borrowed for one walk).
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/collision_mesh.h"
#include "sim/vectors.h"

namespace obstacle {

struct SegmentHit {
  uint32_t hit = 0;  // 1 on a hit; the other fields are set only then
  sim::Vec3 normal;  // the stored normal times the scale, in world axes, not renormalised
  sim::Vec3 point;   // world
  float end_depth = 0;   // signed distance of the segment's end from the hit plane, <= 0, unscaled local frame
  float end_offset = 0;  // (t - 1) × the local segment's length, <= 0: how far before the end the hit lies
  uint32_t material = 0;
};

struct TriangleHit {
  bool hit = false;
  sim::Vec3 point;  // local
  float end_depth = 0;
  float end_offset = 0;
};

// The per-thread marks of the BSP walk: one entry per triangle of the largest mesh seen, and the current stamp.
struct VisitMarks {
  std::vector<uint32_t> marks;
  uint32_t stamp = 0;
};

// Segment from `a` to `b` against the triangle (p0, p1, p2) with the triangle's stored normal, all local: a hit
// needs the start strictly in front of the plane and the end on or behind it, and, unless `two_sided`, a
// segment running against the normal. Points on an edge or corner are inside.
TriangleHit triangle_hit(sim::Vec3 p0, sim::Vec3 p1, sim::Vec3 p2, const sim::CollisionTriangle& triangle,
                         sim::Vec3 a, sim::Vec3 b, bool two_sided);

// Appends to `out`, in walk order, the triangles of the leaves below `node` that the segment a→b may reach and
// that face against `direction` (normal · direction < 0), each at most once per stamp.
void walk(const sim::CollisionMesh& mesh, uint32_t node, sim::Vec3 a, sim::Vec3 b, sim::Vec3 direction,
          VisitMarks& marks, uint32_t stamp, std::vector<uint32_t>& out);

// Gives this thread's marks and candidate list room for a mesh of `triangles` triangles: a thread that first
// walks the largest mesh of the level late in the round then allocates nothing.
void give_thread_room(uint64_t triangles);

// The walk from the root with this thread's marks and a fresh stamp.
void bsp_candidates(const sim::CollisionMesh& mesh, sim::Vec3 a, sim::Vec3 b, std::vector<uint32_t>& out);

// The nearest hit of the world segment from `start` to `start + delta` with the mesh placed by `rotation`
// (columns: the local axes in world axes), `position` and `scale`. Triangles of `skip_material` are passed over.
SegmentHit segment_hit(const sim::CollisionMesh& mesh, const sim::Mat3& rotation, sim::Vec3 position,
                       sim::Vec3 scale, sim::Vec3 start, sim::Vec3 delta, bool two_sided,
                       std::optional<uint32_t> skip_material);

// True at the first triangle the segment hits.
bool segment_any(const sim::CollisionMesh& mesh, const sim::Mat3& rotation, sim::Vec3 position, sim::Vec3 scale,
                 sim::Vec3 start, sim::Vec3 delta, bool two_sided, std::optional<uint32_t> skip_material);

}  // namespace obstacle
