// The segment tests. The candidate list and the visit marks live per thread and grow to the largest mesh the
// thread has walked or been given room for, so that a triangle listed in several leaves is tested once.
#include "sim/obstacle/segment_tests.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "base/rows.h"
#include "base/thread_scratch.h"

namespace obstacle {

namespace {

using sim::Vec3;

float component(Vec3 v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

constexpr size_t MARKS_ROOM = size_t{1} << 14;  // triangles a thread's marks have room for from its first walk

struct ThreadMarks {
  VisitMarks marks;
  std::vector<uint32_t> candidates;  // the segment tests' candidate list, reused so a test allocates nothing
  bool busy = false;
};

ThreadMarks& thread_marks() { return base::thread_scratch<ThreadMarks>(); }

// Borrows this thread's marks for one walk.
class MarksLease {
 public:
  MarksLease() {
    if (thread_marks().busy) base::fail("obstacle segment test entered again while its own walk runs");
    thread_marks().busy = true;
  }
  ~MarksLease() { thread_marks().busy = false; }
  MarksLease(const MarksLease&) = delete;
  MarksLease& operator=(const MarksLease&) = delete;
  VisitMarks& marks() { return thread_marks().marks; }
  std::vector<uint32_t>& candidates() { return thread_marks().candidates; }
};

}  // namespace

void give_thread_room(uint64_t triangles) {
  ThreadMarks& t = thread_marks();
  if (t.marks.marks.size() < triangles) t.marks.marks.resize(static_cast<size_t>(triangles), 0);
  if (t.candidates.capacity() < triangles) t.candidates.reserve(static_cast<size_t>(triangles));
}

namespace {

void collect(VisitMarks& m, const sim::CollisionMesh& mesh, Vec3 a, Vec3 b, std::vector<uint32_t>& out) {
  if (mesh.nodes.empty()) return;
  // The marks and the list grow at once to a floor of room, then by powers of two, so that a thread's first walk
  // of a somewhat larger mesh late in the round takes none.
  if (m.marks.size() < mesh.triangles.size()) {
    m.marks.reserve(std::bit_ceil(std::max(mesh.triangles.size(), MARKS_ROOM)));
    m.marks.resize(mesh.triangles.size(), 0);
  }
  if (out.capacity() < mesh.triangles.size()) out.reserve(std::bit_ceil(std::max(mesh.triangles.size(), MARKS_ROOM)));
  m.stamp += 1;
  if (m.stamp == 0) {
    std::fill(m.marks.begin(), m.marks.end(), 0u);
    m.stamp = 1;
  }
  walk(mesh, 0, a, b, b - a, m, m.stamp, out);
}

bool unit_scale(Vec3 s) { return s.x == 1.0f && s.y == 1.0f && s.z == 1.0f; }

// rotation · v, each local coordinate the dot product with one column (a local axis in world axes).
Vec3 to_local(const sim::Mat3& r, Vec3 v) {
  return {r[0] * v.x + r[1] * v.y + r[2] * v.z, r[3] * v.x + r[4] * v.y + r[5] * v.z,
          r[6] * v.x + r[7] * v.y + r[8] * v.z};
}

// The local vector back in world axes.
Vec3 to_world(const sim::Mat3& r, Vec3 v) {
  return {r[0] * v.x + r[3] * v.y + r[6] * v.z, r[1] * v.x + r[4] * v.y + r[7] * v.z,
          r[2] * v.x + r[5] * v.y + r[8] * v.z};
}

Vec3 times(Vec3 a, Vec3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
Vec3 divided(Vec3 a, Vec3 b) { return {a.x / b.x, a.y / b.y, a.z / b.z}; }

struct LocalSegment {
  Vec3 start;
  Vec3 end;
};

// Steps 1 and 2 of both tests: the segment in the mesh's frame, or none when the mesh's bounds miss its box.
std::optional<LocalSegment> local_segment(const sim::CollisionMesh& mesh, const sim::Mat3& rotation, Vec3 position,
                                          Vec3 scale, Vec3 start, Vec3 delta) {
  Vec3 s = to_local(rotation, start - position);
  Vec3 d = to_local(rotation, delta);
  if (!unit_scale(scale)) {
    s = divided(s, scale);
    d = divided(d, scale);
  }
  Vec3 e = s + d;
  for (int axis = 0; axis < 3; ++axis) {
    float lo = std::min(component(s, axis), component(e, axis));
    float hi = std::max(component(s, axis), component(e, axis));
    if (component(mesh.min, axis) > hi || component(mesh.max, axis) < lo) return std::nullopt;
  }
  return LocalSegment{s, e};
}

// The candidate's corners, or none when it is to be passed over.
struct Corners {
  Vec3 p0, p1, p2;
};
std::optional<Corners> usable(const sim::CollisionMesh& mesh, uint32_t index, std::optional<uint32_t> skip) {
  if (index >= mesh.triangles.size()) return std::nullopt;
  const sim::CollisionTriangle& t = mesh.triangles[index];
  if (skip && t.material == *skip) return std::nullopt;
  const size_t n = mesh.vertices.size();
  if (t.vertex[0] >= n || t.vertex[1] >= n || t.vertex[2] >= n) return std::nullopt;
  return Corners{mesh.vertices[t.vertex[0]], mesh.vertices[t.vertex[1]], mesh.vertices[t.vertex[2]]};
}

}  // namespace

TriangleHit triangle_hit(Vec3 p0, Vec3 p1, Vec3 p2, const sim::CollisionTriangle& triangle, Vec3 a, Vec3 b,
                         bool two_sided) {
  const Vec3 n = triangle.normal;
  const Vec3 d = b - a;
  if (d.x == 0.0f && d.y == 0.0f && d.z == 0.0f) return {};
  const float sb = base::dot(b - p0, n);
  if (sb > 0.0f) return {};
  const float sa = base::dot(a - p0, n);
  if (sa <= 0.0f) return {};
  const float nd = base::dot(n, d);
  if (!two_sided && !(nd < 0.0f)) return {};
  const float t = sa / -nd;
  int i = 0, j = 2;
  if (std::fabs(n.y) >= 0.7f) {
    i = 0, j = 2;
  } else if (std::fabs(n.z) <= 0.3f) {
    i = 1, j = 2;
  } else {
    i = 0, j = 1;
  }
  const Vec3 p = a + d * t;
  const float hi = component(p, i), hj = component(p, j);
  auto edge = [&](Vec3 from, Vec3 to) {
    return (hi - component(from, i)) * (component(to, j) - component(from, j)) -
           (hj - component(from, j)) * (component(to, i) - component(from, i));
  };
  const float e0 = edge(p0, p1), e1 = edge(p1, p2), e2 = edge(p2, p0);
  const bool positive = e0 > 0.0f || e1 > 0.0f || e2 > 0.0f;
  const bool negative = e0 < 0.0f || e1 < 0.0f || e2 < 0.0f;
  if (positive && negative) return {};
  return TriangleHit{.hit = true, .point = p, .end_depth = sb, .end_offset = (t - 1.0f) * std::sqrt(base::dot(d, d))};
}

void walk(const sim::CollisionMesh& mesh, uint32_t node, Vec3 a, Vec3 b, Vec3 direction, VisitMarks& marks,
          uint32_t stamp, std::vector<uint32_t>& out) {
  if (node >= mesh.nodes.size()) return;
  const sim::BspNode& n = mesh.nodes[node];
  if (!n.triangles.empty()) {
    for (uint32_t t : n.triangles) {
      if (t >= mesh.triangles.size() || t >= marks.marks.size()) continue;
      if (marks.marks[t] == stamp) continue;
      marks.marks[t] = stamp;
      if (base::dot(mesh.triangles[t].normal, direction) < 0.0f) out.push_back(t);
    }
    return;
  }
  const float sa = base::dot(a - n.plane_point, n.plane_normal);
  const float sb = base::dot(b - n.plane_point, n.plane_normal);
  // Child links always point to a later node (collision_mesh keeps no other), so the recursion ends.
  const bool front = !(sa < 0.0f && sb < 0.0f);
  const bool back = sa < 0.0f || sb < 0.0f;
  if (front && n.front && *n.front > node) walk(mesh, *n.front, a, b, direction, marks, stamp, out);
  if (back && n.back && *n.back > node) walk(mesh, *n.back, a, b, direction, marks, stamp, out);
}

void bsp_candidates(const sim::CollisionMesh& mesh, Vec3 a, Vec3 b, std::vector<uint32_t>& out) {
  MarksLease lease;
  collect(lease.marks(), mesh, a, b, out);
}

SegmentHit segment_hit(const sim::CollisionMesh& mesh, const sim::Mat3& rotation, Vec3 position, Vec3 scale,
                       Vec3 start, Vec3 delta, bool two_sided, std::optional<uint32_t> skip_material) {
  auto seg = local_segment(mesh, rotation, position, scale, start, delta);
  if (!seg) return {};
  MarksLease lease;
  std::vector<uint32_t>& candidates = lease.candidates();
  candidates.clear();
  collect(lease.marks(), mesh, seg->start, seg->end, candidates);
  std::optional<TriangleHit> best;
  uint32_t best_index = 0;
  for (uint32_t c : candidates) {
    auto corners = usable(mesh, c, skip_material);
    if (!corners) continue;
    TriangleHit h = triangle_hit(corners->p0, corners->p1, corners->p2, mesh.triangles[c], seg->start, seg->end,
                                 two_sided);
    if (!h.hit) continue;
    if (!best || h.end_offset < best->end_offset) {
      best = h;
      best_index = c;
    }
  }
  if (!best) return {};
  const sim::CollisionTriangle& t = mesh.triangles[best_index];
  const bool unit = unit_scale(scale);
  Vec3 point = unit ? best->point : times(best->point, scale);
  Vec3 normal = unit ? t.normal : times(t.normal, scale);
  return SegmentHit{.hit = 1,
                    .normal = to_world(rotation, normal),
                    .point = position + to_world(rotation, point),
                    .end_depth = best->end_depth,
                    .end_offset = best->end_offset,
                    .material = t.material};
}

bool segment_any(const sim::CollisionMesh& mesh, const sim::Mat3& rotation, Vec3 position, Vec3 scale, Vec3 start,
                 Vec3 delta, bool two_sided, std::optional<uint32_t> skip_material) {
  auto seg = local_segment(mesh, rotation, position, scale, start, delta);
  if (!seg) return false;
  MarksLease lease;
  std::vector<uint32_t>& candidates = lease.candidates();
  candidates.clear();
  collect(lease.marks(), mesh, seg->start, seg->end, candidates);
  for (uint32_t c : candidates) {
    auto corners = usable(mesh, c, skip_material);
    if (!corners) continue;
    if (triangle_hit(corners->p0, corners->p1, corners->p2, mesh.triangles[c], seg->start, seg->end, two_sided).hit) {
      return true;
    }
  }
  return false;
}

}  // namespace obstacle
