// The cost flood of the query world: from the polygons round a point outwards against the direction of travel,
// so every polygon learns the cost of its way to that point. Costs and link extras are the path search's, so a
// flood and a search agree on what a way costs. A flood in a kept scratch allocates nothing after its first.
#include "nav/query/query.h"

#include <algorithm>
#include <cmath>

#include "base/numbers.h"

namespace query {

uint32_t cost_of(float metres) { return base::saturate_cast<uint32_t>(std::round(metres * 100.0f)); }

float link_extra(const navmesh::Link& link) {
  switch (link.kind) {
    case navmesh::LinkKind::Ladder: return 3.0f * std::fabs(link.to[1] - link.from[1]);
    case navmesh::LinkKind::Drop: return link.from[1] - link.to[1] > 3.0f ? 40.0f : 2.0f;
    case navmesh::LinkKind::Jump: return 10.0f;
    case navmesh::LinkKind::Doorway: return 0.0f;
    case navmesh::LinkKind::Escape: return 0.0f;
  }
  return 0.0f;
}

std::vector<uint32_t> flood(const NavQuery& q, float x, float z, float radius) {
  FloodScratch scratch;
  flood(q, x, z, radius, scratch);
  return std::move(scratch.cost);
}

void flood(const NavQuery& q, float x, float z, float radius, FloodScratch& scratch) {
  const navmesh::NavMesh& mesh = *q.mesh;
  const size_t count = mesh.polys.size();
  std::vector<uint32_t>& cost = scratch.cost;
  std::vector<Point>& point = scratch.point;
  std::vector<FloodEntry>& queue = scratch.queue;
  cost.assign(count, NO_WAY);
  point.assign(count, Point{});
  queue.clear();
  // A polygon enters the heap as a seed or when one of its ways in lowers its cost, and a polygon leaves by its
  // ways in only once (costs never fall below a popped one): seeds plus ways in bound the heap.
  queue.reserve(count + q.in_crossings.size());
  // Lowest cost first; on equal costs the higher polygon index first.
  auto later = [](const FloodEntry& a, const FloodEntry& b) {
    return a.cost != b.cost ? a.cost > b.cost : a.poly < b.poly;
  };
  auto push = [&](FloodEntry e) {
    queue.push_back(e);
    std::push_heap(queue.begin(), queue.end(), later);
  };
  polys_near(q, x, z, radius, ALL, scratch.seeds);
  for (const NearPoly& seed : scratch.seeds) {
    cost[seed.poly] = 0;
    point[seed.poly] = seed.nearest;
    push({0, seed.poly});
  }
  while (!queue.empty()) {
    std::pop_heap(queue.begin(), queue.end(), later);
    const FloodEntry top = queue.back();
    queue.pop_back();
    if (top.cost != cost[top.poly]) continue;
    const uint32_t p = top.poly;
    for (uint32_t k = q.in_first[p]; k < q.in_first[p + 1]; ++k) {
      const auto [s, index] = q.in_crossings[k];
      const Crossing& c = q.crossings[index];
      Point cp;
      float extra = 0;
      if (c.kind == CrossingKind::OffMesh) {
        cp = c.a;
        extra = link_extra(mesh.links[c.link]);
      } else {
        cp = Point{(c.a[0] + c.b[0]) * 0.5f, (c.a[1] + c.b[1]) * 0.5f, (c.a[2] + c.b[2]) * 0.5f};
      }
      const float length = std::hypot(point[p][0] - cp[0], point[p][1] - cp[1], point[p][2] - cp[2]);
      const uint32_t next = add_cost_saturated(cost[p], cost_of(extra + length));
      if (next < cost[s]) {
        cost[s] = next;
        point[s] = cp;
        push({next, s});
      }
    }
  }
}

}  // namespace query
