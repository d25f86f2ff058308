// The query world over a finished navigation mesh: every polygon's ways out (inner edges, tile seams, off-mesh
// links), the ways in, the islands with their areas, and the point lookups. Built once and read-only afterwards,
// so any number of threads may read it; it holds the mesh by reference count.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "sim/navmesh/navmesh.h"

namespace query {

using navmesh::Point;

enum class CrossingKind : uint32_t { Edge = 0, Border = 1, OffMesh = 2 };
std::string_view name(CrossingKind kind);

inline constexpr uint32_t NO_LINK = 0xFFFFFFFF;

struct Crossing {
  CrossingKind kind = CrossingKind::Edge;
  uint32_t link = NO_LINK;  // into the mesh's links, OffMesh only
  uint32_t to = 0;          // the polygon entered
  Point a{};                // Edge/Border: the segment's ends, turned so that cross(b − c, a − c) ≥ 0;
  Point b{};                // OffMesh: the link's point in the polygon left (a) and in the one entered (b)
};

struct NavQuery {
  std::vector<uint32_t> first;      // polygon count + 1: the crossings of p are first[p] … first[p + 1] − 1
  std::vector<Crossing> crossings;  // grouped by the polygon they leave
  std::vector<uint32_t> in_first;   // polygon count + 1, over in_crossings
  std::vector<std::pair<uint32_t, uint32_t>> in_crossings;  // (source polygon, crossing index), by entered polygon
  std::vector<uint32_t> island;     // per polygon, from 1
  std::vector<float> island_area;   // by island number; element 0 is 0 [m²]
  std::shared_ptr<const navmesh::NavMesh> mesh;
};

NavQuery build(std::shared_ptr<const navmesh::NavMesh> mesh);

// The point-in-polygon test in the ground plane; either winding, edges within 0.0001 count as inside.
bool contains(const NavQuery& q, uint32_t poly, float x, float z);
// The polygons of the point's tile that contain it, in index order; empty outside the mesh's square.
std::vector<uint32_t> candidates(const NavQuery& q, float x, float z);
// The polygon at a ground position: the first ground candidate, else the lowest surface (then the lower index).
std::optional<uint32_t> locate(const NavQuery& q, float x, float z);

struct NearPoly {
  uint32_t poly = 0;
  Point nearest{};
};
inline constexpr uint64_t ALL = std::numeric_limits<uint64_t>::max();
// The polygons within `radius` of (x, z) with their nearest points, nearest first (then by index), at most `count`.
std::vector<NearPoly> polys_near(const NavQuery& q, float x, float z, float radius, uint64_t count);

}  // namespace query
