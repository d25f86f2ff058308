// The query world over a finished navigation mesh: every polygon's ways out (inner edges, tile seams, off-mesh
// links), the ways in, the islands with their areas, and the point lookups. Built once and read-only afterwards,
// so any number of threads may read it; it holds the mesh by reference count. Only the way notes change after
// the build, behind their own mutex.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "nav/navmesh/navmesh.h"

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

// A place where a bot failed to walk; later searches make the polygons round it dearer.
struct WayNote {
  float x = 0, z = 0;  // 1 m along the failed segment [m]
  uint32_t count = 1;  // failures seen there [1 .. MAX_NOTE_COUNT]
  float y = 0;         // height of the segment's start [m]
};
inline constexpr size_t MAX_WAY_NOTES = 512;     // the notes kept per level; later ones are not stored
inline constexpr uint32_t MAX_NOTE_COUNT = 3;

// The way notes with the mutex that guards them: the only part of the query world written after its build.
struct WayNotes {
  WayNotes() { notes.reserve(MAX_WAY_NOTES); }  // a note made late in the round takes no room
  mutable std::mutex mutex;
  std::vector<WayNote> notes;  // at most MAX_WAY_NOTES
};

struct NavQuery {
  std::vector<uint32_t> first;      // polygon count + 1: the crossings of p are first[p] … first[p + 1] − 1
  std::vector<Crossing> crossings;  // grouped by the polygon they leave
  std::vector<uint32_t> in_first;   // polygon count + 1, over in_crossings
  std::vector<std::pair<uint32_t, uint32_t>> in_crossings;  // (source polygon, crossing index), by entered polygon
  std::vector<uint32_t> island;     // per polygon, from 1
  std::vector<float> island_area;   // by island number; element 0 is 0 [m²]
  std::shared_ptr<const navmesh::NavMesh> mesh;
  std::unique_ptr<WayNotes> notes;  // none from build; the level's query world gets an empty list
};

NavQuery build(std::shared_ptr<const navmesh::NavMesh> mesh);

// The point-in-polygon test in the ground plane; either winding, edges within 0.0001 count as inside.
bool contains(const NavQuery& q, uint32_t poly, float x, float z);
// The polygons of the point's tile that contain it, in index order; empty outside the mesh's square.
std::vector<uint32_t> candidates(const NavQuery& q, float x, float z);
// Of candidates (not empty, in index order), the one with the lowest surface at (x, z), heights in the total
// order of floats; the first on equal heights.
uint32_t choose_lowest(const NavQuery& q, std::span<const uint32_t> found, float x, float z);
// The polygon at a ground position: the first ground candidate, else the lowest surface (then the lower index).
std::optional<uint32_t> locate(const NavQuery& q, float x, float z);

struct NearPoly {
  uint32_t poly = 0;
  Point nearest{};
};
inline constexpr uint64_t ALL = std::numeric_limits<uint64_t>::max();
// The polygons within `radius` of (x, z) with their nearest points, nearest first (then by index), at most `count`.
std::vector<NearPoly> polys_near(const NavQuery& q, float x, float z, float radius, uint64_t count);
// The same search among the polygons of one island.
std::vector<NearPoly> polys_near_with(const NavQuery& q, float x, float z, float radius, uint64_t count,
                                      uint32_t island);
// Both filling the caller's list (emptied first), which allocates nothing once it has its room.
void polys_near(const NavQuery& q, float x, float z, float radius, uint64_t count, std::vector<NearPoly>& out);
void polys_near_with(const NavQuery& q, float x, float z, float radius, uint64_t count, uint32_t island,
                     std::vector<NearPoly>& out);
// The distinct islands of polys_near's list (any count) in the order of their first polygon there, filled into the
// caller's list (emptied first) without a list of polygons: one pass over the polygons per island found, each
// picking the nearest polygon of an island not yet listed.
void islands_near(const NavQuery& q, float x, float z, float radius, std::vector<uint32_t>& out);
// The first min(out.size(), NEAREST_FEW_MAX) of polys_near's list, written into `out` without a list of their own;
// gives how many were written.
inline constexpr size_t NEAREST_FEW_MAX = 16;
size_t nearest_few(const NavQuery& q, float x, float z, float radius, std::span<NearPoly> out);
// A height range round y: a nearest point counts when its height lies from y − below to y + above.
struct HeightWindow {
  float y = 0, below = 0, above = 0;
};
// The first polygon of polys_near's list (any count) whose nearest point lies in the window, found in one pass.
std::optional<NearPoly> nearest_in_window(const NavQuery& q, float x, float z, float radius,
                                          const HeightWindow& window);

// Costs are whole hundredths of a metre; every sum saturates at NO_WAY instead of wrapping.
inline constexpr uint32_t NO_WAY = 0xFFFFFFFF;
inline uint32_t add_cost_saturated(uint32_t a, uint32_t b) { return a > NO_WAY - b ? NO_WAY : a + b; }
// Metres as a cost: × 100, rounded half away from zero; negative or NaN gives 0, beyond the range NO_WAY.
uint32_t cost_of(float metres);
// The extra length a link adds to its step [m], by its kind; the same whichever way the link is crossed.
float link_extra(const navmesh::Link& link);

// For every polygon the cost of the way from it to the polygons within `radius` of (x, z); NO_WAY where none.
std::vector<uint32_t> flood(const NavQuery& q, float x, float z, float radius);
// The flood's working lists, kept by a caller that floods often. Each gets its room at its first flood over a
// query world (the heap as many entries as a flood can ever push), so a later flood over it allocates nothing.
struct FloodEntry {
  uint32_t cost = 0, poly = 0;
};
struct FloodScratch {
  std::vector<uint32_t> cost;     // per polygon: the flood's answer
  std::vector<Point> point;       // per polygon: where its cheapest way leaves it
  std::vector<FloodEntry> queue;  // a binary heap, cheapest on top
  std::vector<NearPoly> seeds;    // the polygons within the radius
};
// The same flood, its answer left in scratch.cost.
void flood(const NavQuery& q, float x, float z, float radius, FloodScratch& scratch);

struct RayResult {
  bool reached = false;
  uint32_t poly = 0;  // where the walk ended: the polygon holding `to`, or the last one entered
};
// Inside this many crossings a straight walk ends, reached or not.
inline constexpr uint32_t MAX_RAY_CROSSINGS = 4096;
// Walks the straight ground segment from `from` to `to` across polygons, beginning in `start`.
RayResult raycast(const NavQuery& q, uint32_t start, std::array<float, 2> from, std::array<float, 2> to);

// Whether a jump link takes off near `a` and lands near `b`.
bool filter_near(const NavQuery& q, const Point& a, const Point& b);

}  // namespace query
