// The path-graph operations over the query world, the way notes and the level's graph cell. Points off the mesh
// give none, 0 or false; nothing here stops the program on what a bot asks.
#include "bots/body/mesh_graph.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/list_room.h"
#include "base/numbers.h"
#include "base/thread_scratch.h"
#include "bots/body/field_scratch.h"
#include "bots/body/find_way.h"
#include "nav/navmesh/lookups.h"
#include "sim/level.h"

namespace nav {

using query::NearPoly;
using query::ALL;
using query::locate;
using query::polys_near;
using query::polys_near_with;
using query::raycast;

namespace {


// Polygons of a way note: within this distance of it, and within the height band of its segment's start.
inline constexpr float NOTE_REACH_M = 1.0f;
inline constexpr float NOTE_HEIGHT_M = 1.5f;
// Search costs are counted in centimetres, so one count adds the cost of a 20 m detour: 2000 per
// count, 6000 for a note counted three times.
inline constexpr uint32_t NOTE_COST_CM = 20 * 100;
// A point off the mesh takes the nearest polygon within this reach, among this many.
inline constexpr float NEAREST_REACH_M = 64.0f;
inline constexpr uint64_t NEAREST_COUNT = 200;
// A replacement start is looked for with at most this many filter calls.
inline constexpr uint32_t MAX_FILTER_CALLS = 200;

}  // namespace

MeshGraph::MeshGraph(NavQuery q) : q_(std::move(q)) {
  // note_segment locks the mutex through this pointer without a null test, so a graph must never
  // be left without a notes list.
  if (!q_.notes) q_.notes = std::make_unique<query::WayNotes>();
}

// The accepted area is half open: 0 belongs to it, the far edge does not. A NaN coordinate fails
// the comparisons and counts as outside.
bool MeshGraph::inside(float x, float z) const {
  const float side_m = static_cast<float>(q_.mesh->side) * navmesh::tile_size(q_.mesh->params);
  return x >= 0 && x < side_m && z >= 0 && z < side_m;
}

// There are two kinds of "nothing" here: none for a point outside the mesh's square, and island 0
// for a point inside it with no polygon under it. Callers that test only for none will treat 0 as
// an island.
std::optional<uint32_t> MeshGraph::island_at(float x, float z) const {
  if (!inside(x, z)) return std::nullopt;
  const auto poly = locate(q_, x, z);
  return poly ? q_.island[*poly] : 0;
}

std::optional<uint32_t> MeshGraph::nearest_island(float x, float z) const {
  // No filter is passed, so a point off the mesh takes the single nearest polygon within 64 m.
  // This is how it differs from island_at, which looks only under the point.
  const auto at = nearest_accepted(q_, x, z);
  if (!at) return std::nullopt;
  return q_.island[at->poly];
}

std::vector<uint32_t> MeshGraph::islands_near(float x, float z, float radius) const {
  std::vector<uint32_t> out;
  islands_near(x, z, radius, out);
  return out;
}

void MeshGraph::islands_near(float x, float z, float radius, std::vector<uint32_t>& out) const {
  query::islands_near(q_, x, z, radius, out);
}

uint32_t MeshGraph::island_size(uint32_t island) const {
  if (island >= q_.island_area.size()) return 0;
  // One cell stands for four units of area, so an area of 3600 gives 900 cells. The saturating
  // cast keeps a huge area from overflowing the result.
  return base::saturate_cast<uint32_t>(q_.island_area[island] * 0.25f);
}

uint32_t MeshGraph::island_count() const {
  return static_cast<uint32_t>(std::min<size_t>(q_.island_area.size(), UINT32_MAX));
}

bool MeshGraph::cell_flag(float x, float z) const {
  // Outside the square the flag is true, while a spot inside it without a polygon, or on island 0,
  // gives false.
  if (!inside(x, z)) return true;
  const auto poly = locate(q_, x, z);
  return poly && q_.island[*poly] != 0;
}

bool MeshGraph::reach_toward(body::GroundPoint from, body::GroundPoint to, float skip_m) const {
  const float dx = to[0] - from[0], dz = to[1] - from[1];
  const float d = std::hypot(dx, dz);
  // A skip that covers the whole stretch passes without asking the mesh, even when neither end
  // lies on it.
  if (skip_m >= d) return true;
  // The ray starts skip_m along the stretch: from (0, 0) to (10, 0) with a skip of 4, f is 0.4 and
  // the start is (4, 0). Only a negative skip gets here with d at 0, and the lower bound then
  // prevents a division by zero.
  const float f = skip_m / std::max(d, 1e-6f);
  const body::GroundPoint start{from[0] + dx * f, from[1] + dz * f};
  const auto poly = locate(q_, start[0], start[1]);
  return poly && raycast(q_, *poly, start, to).reached;
}

bool MeshGraph::reach(body::GroundPoint from, body::GroundPoint to) const {
  // A stretch of no length passes even off the mesh. For a longer one the start must lie on a
  // polygon, since the ray is walked from there.
  if (std::hypot(to[0] - from[0], to[1] - from[1]) <= 0) return true;
  const auto poly = locate(q_, from[0], from[1]);
  return poly && raycast(q_, *poly, from, to).reached;
}

body::DistanceField MeshGraph::flood_from(float x, float z, float radius) const {
  // The step of 20 stores centimetre costs in units of 0.2 m, and field_value multiplies by 0.2 to
  // undo it. Change both together.
  return quantise_field(query::flood(q_, x, z, radius), 20);
}

void MeshGraph::flood_from(float x, float z, float radius, body::FieldScratch& scratch,
                           body::DistanceField& out) const {
  // The flood leaves its costs in the scratch, indexed by polygon, and they are quantised into
  // `out` from there. `out` does not refer to the scratch afterwards.
  query::flood(q_, x, z, radius, scratch.nav);
  quantise_field(scratch.nav.cost, 20, out);
}

std::optional<float> MeshGraph::field_value(std::span<const uint16_t> field, float x, float z) const {
  const auto at = nearest_accepted(q_, x, z);
  // The field has one entry per polygon, so a span shorter than the polygon's index gives none
  // instead of a read past its end. Off the mesh, the value is that of the nearest polygon.
  if (!at || at->poly >= field.size() || field[at->poly] == body::FIELD_UNREACHED) return std::nullopt;
  // A cost of 1234 cm was stored as 61 and comes back as 12.2 m, so up to 0.2 m is lost to
  // rounding down.
  return static_cast<float>(field[at->poly]) * 0.2f;
}

std::optional<body::GroundPoint> MeshGraph::descend_field(std::span<const uint16_t>, float, float, float) const {
  return std::nullopt;  // the mesh's ways come from its path search, never from walking down a field
}

std::optional<uint32_t> MeshGraph::island_at_point(body::WorldPoint p) const {
  // The height picks the right storey where polygons lie above each other. Only when no polygon
  // fits the height does the lookup by ground position decide.
  if (const auto poly = locate_3d(q_, p)) return q_.island[*poly];
  return island_at(p[0], p[2]);
}

bool MeshGraph::reach_from_point(body::WorldPoint from, body::GroundPoint to) const {
  if (const auto poly = locate_3d(q_, from)) return raycast(q_, *poly, {from[0], from[2]}, to).reached;
  return reach({from[0], from[2]}, to);
}

bool MeshGraph::reach_toward_from_point(body::WorldPoint from, body::GroundPoint to, float skip_m) const {
  if (const auto poly = locate_3d(q_, from)) return raycast(q_, *poly, {from[0], from[2]}, to).reached;
  return reach_toward({from[0], from[2]}, to, skip_m);
}

void MeshGraph::note_segment(body::WorldPoint from, body::WorldPoint to) const {
  const float d = std::hypot(to[0] - from[0], to[2] - from[2]);
  // A NaN or infinite ground position would otherwise be stored as a note and handed to every
  // later search.
  if (!std::isfinite(d)) return;
  // 1 m along the segment, or its end when it is shorter.
  const float f = std::min(1.0f / std::max(d, 0.001f), 1.0f);
  // On a 4 m segment f is 0.25, which places the note 1 m in; on a 0.5 m segment f is capped at 1,
  // which places it at the end.
  const float x = from[0] + (to[0] - from[0]) * f, z = from[2] + (to[2] - from[2]) * f;
  // The method is const, yet the list behind the pointer changes. The lock spans both the scan and
  // the append, because apply_notes reads the same list from searches.
  std::lock_guard lock(q_.notes->mutex);
  auto& notes = q_.notes->notes;
  for (query::WayNote& note : notes) {
    // The first note nearer than 1 m on the ground takes the count and keeps its own position and
    // height, so repeated failures at one place raise its cost without filling the list.
    if (std::hypot(note.x - x, note.z - z) < 1.0f) {
      note.count = std::min(note.count + 1, query::MAX_NOTE_COUNT);
      return;
    }
  }
  // Once the list is full, new places are dropped, but notes already in it can still gain counts.
  // The height kept is that of the segment's start, which apply_notes compares with the polygons.
  if (notes.size() < query::MAX_WAY_NOTES) notes.push_back(query::WayNote{.x = x, .z = z, .count = 1, .y = from[1]});
}

std::vector<body::WorldPoint> MeshGraph::nearby_on_island(body::WorldPoint p, float radius, uint64_t count) const {
  std::vector<body::WorldPoint> out;
  nearby_on_island(p, radius, count, out);
  return out;
}

std::vector<cover::CoverPoint> MeshGraph::cover_near(const cover::CoverPoints& points, body::WorldPoint p,
                                                     float radius, uint64_t count) const {
  std::vector<cover::CoverPoint> out;
  cover_near(points, p, radius, count, out);
  return out;
}

void MeshGraph::nearby_on_island(body::WorldPoint p, float radius, uint64_t count,
                                 std::vector<body::WorldPoint>& out) const {
  out.clear();
  const auto poly = locate_3d(q_, p);
  if (!poly) return;
  // This lookup has no count limit because the polygons are filtered and reordered afterwards;
  // cutting here could drop centres that belong in the result.
  const auto near = polys_near_with(q_, p[0], p[2], radius, ALL, q_.island[*poly]);
  std::vector<std::pair<float, Point>> kept = polys_within(near, q_, p, radius);
  // polys_within measures to polygon centres, while the lookup went by nearest points, so the
  // order must be made anew before `count` cuts it. The stable sort keeps equal distances in
  // lookup order.
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (size_t i = 0; i < kept.size() && i < count; ++i) out.push_back(kept[i].second);
}

void MeshGraph::cover_near(const cover::CoverPoints& points, body::WorldPoint p, float radius, uint64_t count,
                           std::vector<cover::CoverPoint>& out) const {
  out.clear();
  const auto poly = locate_3d(q_, p);
  if (!poly) return;
  cover::NearWalk walk = cover::points_near(points, p[0], p[2], radius);
  // `p` serves as the walk's centre, the reference height and the second point, so the distances
  // sorted below are measured from `p` itself.
  std::vector<CoverHit> kept = cover_on_island(q_, walk, p[0], p[2], radius, q_.island[*poly], p[1], p);
  std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.distance < b.distance; });
  for (size_t i = 0; i < kept.size() && i < count; ++i) out.push_back(kept[i].point);
}

bool MeshGraph::link_between(body::WorldPoint a, body::WorldPoint b) const { return query::filter_near(q_, a, b); }

body::WayResult MeshGraph::find_path(body::WayWorkspace& workspace, const body::WayRequest& request,
                                     body::GroundPoint start, std::vector<body::GroundPoint>& way) const {
  std::vector<body::WorldPoint>& points = workspace.nav.points;
  // The start has no height here, so none is passed. The way is found with heights in the
  // workspace's list, and only x and z are copied out.
  const body::WayResult result = find_way(workspace.nav, q_, request, start, std::nullopt, points);
  way.clear();
  for (const body::WorldPoint& p : points) way.push_back({p[0], p[2]});
  return result;
}

body::WayResult MeshGraph::find_path_from_point(body::WayWorkspace& workspace, const body::WayRequest& request,
                                                body::WorldPoint start, std::vector<body::WorldPoint>& way) const {
  return find_way(workspace.nav, q_, request, {start[0], start[2]}, start[1], way);
}

std::optional<uint32_t> locate_3d(const NavQuery& q, const Point& p) {
  const auto poly = navmesh::nearest_poly(*q.mesh, p[0], p[1], p[2], 1.0f, 1.5f);
  if (!poly) return std::nullopt;
  // The nearest polygon may be a floor overhead. For a point at height 5 and a surface at 6.5 the
  // difference of 1.5 is refused, and the second lookup accepts surfaces from 3.5 to 6.
  if (navmesh::closest_point_on_poly(*q.mesh, *poly, p[0], p[2])[1] - p[1] <= 1.0f) return poly;
  const auto near = query::nearest_in_window(q, p[0], p[2], 1.0f, {.y = p[1], .below = 1.5f, .above = 1.0f});
  if (!near) return std::nullopt;
  return near->poly;
}

std::optional<PolyPoint> nearest_accepted(const NavQuery& q, float x, float z, const body::AreaFilter& filter) {
  std::vector<NearPoly> near;
  return nearest_accepted(q, x, z, filter, near);
}

std::optional<PolyPoint> nearest_accepted(const NavQuery& q, float x, float z, const body::AreaFilter& filter,
                                          std::vector<NearPoly>& near) {
  if (const auto poly = locate(q, x, z)) {
    return PolyPoint{.poly = *poly, .pos = {x, navmesh::poly_height(*q.mesh, *poly, x, z), z}};
  }
  if (!filter.test) {  // every point accepted: the nearest one, without a list
    std::array<NearPoly, 1> nearest;
    if (query::nearest_few(q, x, z, NEAREST_REACH_M, nearest) == 0) return std::nullopt;
    return PolyPoint{.poly = nearest[0].poly, .pos = nearest[0].nearest};
  }
  polys_near(q, x, z, NEAREST_REACH_M, NEAREST_COUNT, near);
  for (const NearPoly& n : near) {
    // The filter judges the polygon's nearest point, not the position asked about, and that same
    // point is returned, so the caller gets exactly what was accepted.
    if (filter.accepts({n.nearest[0], n.nearest[2]})) return PolyPoint{.poly = n.poly, .pos = n.nearest};
  }
  return std::nullopt;
}

std::optional<PolyPoint> nearest_on_island(const NavQuery& q, float x, float z, uint32_t island, float radius,
                                           const body::AreaFilter& filter) {
  std::vector<NearPoly> near;
  return nearest_on_island(q, x, z, island, radius, filter, near);
}

std::optional<PolyPoint> nearest_on_island(const NavQuery& q, float x, float z, uint32_t island, float radius,
                                           const body::AreaFilter& filter, std::vector<NearPoly>& near) {
  uint32_t calls = 0;
  polys_near_with(q, x, z, radius, ALL, island, near);
  for (const NearPoly& n : near) {
    // The count is compared before it is raised, so 200 calls are made and the loop ends at the
    // 201st polygon. This bounds the work when the filter is costly and refuses everything.
    if (calls++ == MAX_FILTER_CALLS) break;
    if (filter.accepts({n.nearest[0], n.nearest[2]})) return PolyPoint{.poly = n.poly, .pos = n.nearest};
  }
  return std::nullopt;
}

std::vector<std::pair<float, Point>> polys_within(std::span<const NearPoly> polys, const NavQuery& q,
                                                  const Point& point, float radius) {
  std::vector<std::pair<float, Point>> out;
  for (const NearPoly& near : polys) {
    const Point c = navmesh::poly_centre(*q.mesh, near.poly);
    const float d = std::hypot(c[0] - point[0], c[2] - point[2]);
    if (std::fabs(c[1] - point[1]) <= 4.0f && d <= radius) out.push_back({d, c});
  }
  return out;
}

std::vector<CoverHit> cover_on_island(const NavQuery& q, cover::NearWalk& walk, float x, float z, float radius,
                                      uint32_t island, float reference_y, const Point& second) {
  std::vector<CoverHit> out;
  while (const cover::CoverPoint* c = cover::next_near(walk)) {
    // The negated test also drops a NaN distance, which a plain "greater than" would let through.
    // The height test below is written the same way.
    if (!(std::hypot(c->pos[0] - x, c->pos[2] - z) <= radius)) continue;
    if (c->poly >= q.island.size() || q.island[c->poly] != island) continue;
    if (!(std::fabs(c->pos[1] - reference_y) <= 4.0f)) continue;
    out.push_back({.distance = std::hypot(c->pos[0] - second[0], c->pos[2] - second[2]), .point = *c});
  }
  return out;
}

void apply_notes(const NavQuery& q, SearchState& state) {
  if (!q.notes) return;
  // The lock is held for the whole loop, so note_segment waits and cannot reallocate the list
  // while it is being read.
  std::lock_guard lock(q.notes->mutex);
  // The lookups' list is the thread's, as the search's own lookups are: a finder keeps no list of them.
  struct NoteNearTag {};
  std::vector<NearPoly>& nears = base::thread_scratch<std::vector<NearPoly>, NoteNearTag>();
  base::ensure_room(nears, q.mesh->polys.size());  // at the thread's first search, before any note is made
  for (const query::WayNote& note : q.notes->notes) {
    // Each note is looked up on its own, so a polygon within reach of several notes is charged
    // once for each of them.
    polys_near(q, note.x, note.z, NOTE_REACH_M, ALL, nears);
    for (const NearPoly& near : nears) {
      // The height test keeps a failure on a bridge from making the road beneath it costly: a note
      // at height 8 leaves a polygon at height 2 alone.
      if (std::fabs(near.nearest[1] - note.y) <= NOTE_HEIGHT_M) {
        query::add_cost(state, near.poly, note.count * NOTE_COST_CM);
      }
    }
  }
}

body::DistanceField quantise_field(std::span<const uint32_t> costs, uint32_t step) {
  body::DistanceField out;
  quantise_field(costs, step, out);
  return out;
}

void quantise_field(std::span<const uint32_t> costs, uint32_t step, body::DistanceField& out) {
  out.resize(costs.size());
  for (size_t i = 0; i < costs.size(); ++i) {
    // NO_WAY is tested before the division, or it would turn into an ordinary length. The cap
    // comes before the narrowing: a cost of 1400000 gives 70000, which would wrap to 4464 but is
    // stored as 65534.
    out[i] = costs[i] == query::NO_WAY ? body::FIELD_UNREACHED
                                : static_cast<uint16_t>(std::min<uint32_t>(costs[i] / step, 0xFFFE));
  }
}

}  // namespace nav

namespace query {

// The cell owns the graph and the caller gets a plain pointer, which must not be deleted or kept
// longer than the cell. It is null for a level without a mesh, so callers must test it.
const body::PathGraph* world_query(const GraphCell& cell, const sim::Level& level) {
  return cell
      .get([&]() -> std::unique_ptr<body::PathGraph> {
        auto mesh = navmesh::world_navmesh(level);
        if (!mesh) return nullptr;  // no mesh: the bots walk by the grids alone
        NavQuery q = build(std::move(mesh));
        q.notes = std::make_unique<WayNotes>();
        return std::make_unique<nav::MeshGraph>(std::move(q));
      })
      .get();
}

}  // namespace query
