// The cost flood of the query world: from the polygons round a point outwards against the direction of travel,
// so every polygon learns the cost of its way to that point. Costs and link extras are the path search's, so a
// flood and a search agree on what a way costs.
#include "nav/query/query.h"

#include <cmath>
#include <queue>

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
  const navmesh::NavMesh& mesh = *q.mesh;
  const size_t count = mesh.polys.size();
  std::vector<uint32_t> cost(count, NO_WAY);
  std::vector<Point> point(count, Point{});
  struct Entry {
    uint32_t cost, poly;
  };
  // Lowest cost first; on equal costs the higher polygon index first.
  auto later = [](const Entry& a, const Entry& b) { return a.cost != b.cost ? a.cost > b.cost : a.poly < b.poly; };
  std::priority_queue<Entry, std::vector<Entry>, decltype(later)> queue(later);
  for (const NearPoly& seed : polys_near(q, x, z, radius, ALL)) {
    cost[seed.poly] = 0;
    point[seed.poly] = seed.nearest;
    queue.push({0, seed.poly});
  }
  while (!queue.empty()) {
    const Entry top = queue.top();
    queue.pop();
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
        queue.push({next, s});
      }
    }
  }
  return cost;
}

}  // namespace query
