// Probing: eight directions of three sight lines each at a spot, the spots along a polygon's outer edges, and the
// polygons dealt to worker threads in contiguous slices joined in thread order.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include "nav/cover/cover.h"
#include "nav/navmesh/lookups.h"
#include "sim/segment_queries.h"

namespace cover {

// Bit i of low is set when at least two of the three rays at height 0.8 are blocked in direction
// i, and bit i of high when the same holds at 1.6. The high test runs only after the low one
// passes, so high is a subset of low. A spot with no low bit gives nullopt.
std::optional<CoverPoint> probe_spot(const sim::SolidWorld& solid, const navmesh::Point& spot, uint32_t poly) {
  const float x = spot[0], y = spot[1], z = spot[2];
  // Counts the blocked rays among three level ones, each 3 m long, at a - 15, a and a + 15
  // degrees.
  auto blocked_count = [&](float a, float eye) {
    int n = 0;
    for (float off : {-0.2617994f, 0.0f, 0.2617994f}) {
      const float angle = a + off;
      if (sim::sight_blocked(solid, sim::Vec3{x, y + eye, z},
                             sim::Vec3{x + 3 * std::cos(angle), y + eye, z + 3 * std::sin(angle)})) {
        ++n;
      }
    }
    return n;
  };
  CoverPoint c{.pos = spot, .poly = poly};
  for (uint32_t i = 0; i < 8; ++i) {
    // Steps of 45 degrees: i = 0 looks along +x and i = 2, at about 1.571 rad, along +z.
    const float a = static_cast<float>(i) * 6.2831855f * 0.125f;
    if (blocked_count(a, 0.8f) < 2) continue;
    c.low = static_cast<uint8_t>(c.low | (1u << i));
    if (blocked_count(a, 1.6f) >= 2) c.high = static_cast<uint8_t>(c.high | (1u << i));
  }
  if (c.low == 0) return std::nullopt;
  c.roof = sim::sight_blocked(solid, sim::Vec3{x, y + 1.6f, z}, sim::Vec3{x, y + 9.6f, z});
  return c;
}

std::vector<CoverPoint> probe(const sim::SolidWorld& solid, const navmesh::NavMesh& mesh, uint32_t poly) {
  std::vector<CoverPoint> out;
  const auto ring = navmesh::corners(mesh, poly);
  const navmesh::Poly& p = mesh.polys[poly];
  if (ring.empty()) return out;
  float cx = 0, cz = 0;
  for (const navmesh::Point& v : ring) cx += v[0], cz += v[2];
  cx /= static_cast<float>(ring.size()), cz /= static_cast<float>(ring.size());
  for (uint32_t i = 0; i < ring.size(); ++i) {
    if (mesh.nei[p.first + i] != navmesh::NO_NEIGHBOUR) continue;
    const navmesh::Point& a = ring[i];
    const navmesh::Point& b = ring[(i + 1) % ring.size()];
    const float len = std::hypot(b[0] - a[0], b[2] - a[2]);
    const float sf = std::ceil(len * 0.5f);
    // One spot per started 2 m: a 5 m edge gives ceil(2.5) = 3 spots at t = 1/6, 1/2 and 5/6. A
    // zero length still gets one spot, and the cap keeps the cast within uint32_t.
    const uint32_t s = sf >= 1 ? static_cast<uint32_t>(std::min(sf, 1e6f)) : 1;
    for (uint32_t j = 0; j < s; ++j) {
      const float t = (static_cast<float>(j) + 0.5f) / static_cast<float>(s);
      const float ex = a[0] + (b[0] - a[0]) * t, ez = a[2] + (b[2] - a[2]) * t;
      // The height is looked up 2% of the way towards the corner average, off the border line,
      // while the spot itself stays on the edge.
      const float y = navmesh::surface_height(mesh, poly, ring, ex + (cx - ex) * 0.02f, ez + (cz - ez) * 0.02f);
      if (auto c = probe_spot(solid, {ex, y, ez}, poly)) out.push_back(*c);
    }
  }
  return out;
}

std::vector<std::vector<CoverPoint>> probe_all(const sim::SolidWorld& solid, const navmesh::NavMesh& mesh,
                                               uint32_t workers) {
  const uint64_t t = std::max<uint32_t>(workers, 1);
  const uint64_t n = mesh.polys.size();
  // Rounded up so that t slices cover all n polygons: 10 over 4 workers gives s = 3 and slices of
  // 3, 3, 3 and 1.
  const uint64_t s = std::max<uint64_t>((n + t - 1) / t, 1);
  std::vector<std::vector<CoverPoint>> lists(t);
  std::vector<std::exception_ptr> failed(t);
  {
    std::vector<std::jthread> threads;
    for (uint64_t k = 0; k < t; ++k) {
      try {
        threads.emplace_back([&, k] {
          // An exception leaving a thread function would end the process, so it is parked in this
          // worker's slot and read after the join. No lock is needed, as lists[k] and failed[k]
          // belong to worker k alone.
          try {
            for (uint64_t p = k * s; p < std::min((k + 1) * s, n); ++p) {
              for (const CoverPoint& c : probe(solid, mesh, static_cast<uint32_t>(p))) lists[k].push_back(c);
            }
          } catch (...) {
            failed[k] = std::current_exception();
          }
        });
      } catch (const std::exception& e) {
        threads.clear();
        std::fprintf(stderr, "cover points: a worker thread could not be started: %s\n", e.what());
        std::abort();
      }
    }
  }  // joined in the order they were started
  for (const auto& f : failed) {
    if (f) {
      std::fprintf(stderr, "threads should not terminate unexpectedly\n");
      std::abort();
    }
  }
  return lists;
}

}  // namespace cover
