// The query world as the bots' path graph: the graph operations over the navigation mesh's polygons, and the way
// notes that make later searches avoid places where bots failed to walk. The level's one graph is made once, by
// world_query, and lives in the bots' shared world; every bot reads it, and only the notes change.
#pragma once

#include <memory>

#include "bots/body/path_graph.h"
#include "nav/query/query.h"
#include "nav/query/search.h"
#include "sim/once_slot.h"

namespace sim {
struct Level;
}

namespace nav {

using query::NavQuery;
using query::Point;
using query::PolyPoint;
using query::SearchState;

class MeshGraph final : public body::PathGraph {
 public:
  // The query world gets an empty notes list when it has none.
  explicit MeshGraph(NavQuery q);
  const NavQuery& query() const { return q_; }

  std::optional<uint32_t> island_at(float x, float z) const override;
  std::optional<uint32_t> nearest_island(float x, float z) const override;
  std::vector<uint32_t> islands_near(float x, float z, float radius) const override;
  void islands_near(float x, float z, float radius, std::vector<uint32_t>& out) const override;
  uint32_t island_size(uint32_t island) const override;
  uint32_t island_count() const override;
  bool cell_flag(float x, float z) const override;
  bool reach_toward(body::GroundPoint from, body::GroundPoint to, float skip_m) const override;
  bool reach(body::GroundPoint from, body::GroundPoint to) const override;
  body::DistanceField flood_from(float x, float z, float radius) const override;
  void flood_from(float x, float z, float radius, body::FieldScratch& scratch,
                  body::DistanceField& out) const override;
  std::optional<float> field_value(std::span<const uint16_t> field, float x, float z) const override;
  std::optional<body::GroundPoint> descend_field(std::span<const uint16_t> field, float x, float z,
                                                 float stop_m) const override;
  body::WayResult find_path(body::WayWorkspace& workspace, const body::WayRequest& request, body::GroundPoint start,
                            std::vector<body::GroundPoint>& way) const override;
  std::optional<uint32_t> island_at_point(body::WorldPoint p) const override;
  bool reach_from_point(body::WorldPoint from, body::GroundPoint to) const override;
  bool reach_toward_from_point(body::WorldPoint from, body::GroundPoint to, float skip_m) const override;
  void note_segment(body::WorldPoint from, body::WorldPoint to) const override;
  std::vector<body::WorldPoint> nearby_on_island(body::WorldPoint p, float radius, uint64_t count) const override;
  std::vector<cover::CoverPoint> cover_near(const cover::CoverPoints& points, body::WorldPoint p, float radius,
                                            uint64_t count) const override;
  void nearby_on_island(body::WorldPoint p, float radius, uint64_t count,
                        std::vector<body::WorldPoint>& out) const override;
  void cover_near(const cover::CoverPoints& points, body::WorldPoint p, float radius, uint64_t count,
                  std::vector<cover::CoverPoint>& out) const override;
  bool link_between(body::WorldPoint a, body::WorldPoint b) const override;
  body::WayResult find_path_from_point(body::WayWorkspace& workspace, const body::WayRequest& request,
                                       body::WorldPoint start, std::vector<body::WorldPoint>& way) const override;

 private:
  bool inside(float x, float z) const;
  NavQuery q_;
};

// The polygon at a point given with its height: the nearest polygon within 1 m whose surface is at most 1 m above
// the point, else the first polygon within 1 m whose surface lies 1.5 m below to 1 m above it.
std::optional<uint32_t> locate_3d(const NavQuery& q, const Point& p);
// The polygon at a ground position with the point on its surface (the filter is not asked); else the first of
// the 200 polygons nearest within 64 m whose nearest point the filter accepts, with that point.
std::optional<PolyPoint> nearest_accepted(const NavQuery& q, float x, float z, const body::AreaFilter& filter = {});
std::optional<PolyPoint> nearest_accepted(const NavQuery& q, float x, float z, const body::AreaFilter& filter,
                                          std::vector<query::NearPoly>& near);
// The first polygon of the island within the radius, nearest first, whose nearest point the filter accepts,
// among at most 200 filter calls.
std::optional<PolyPoint> nearest_on_island(const NavQuery& q, float x, float z, uint32_t island, float radius,
                                           const body::AreaFilter& filter = {});
// The two lookups above with the caller's scratch list, so that a way search allocates nothing for them.
std::optional<PolyPoint> nearest_on_island(const NavQuery& q, float x, float z, uint32_t island, float radius,
                                           const body::AreaFilter& filter, std::vector<query::NearPoly>& near);
// Of the polygons, in their order, those whose centre lies within 4 m of the point's height and within the radius
// on the ground, as (ground distance, centre).
std::vector<std::pair<float, Point>> polys_within(std::span<const query::NearPoly> polys, const NavQuery& q,
                                                  const Point& point, float radius);
// A cover point the walk handed out, with its ground distance from a second point.
struct CoverHit {
  float distance = 0;
  cover::CoverPoint point{};
};
// Of the cover points the walk hands out, in its order, those within the radius of its centre on the ground, on
// the island (a polygon beyond the island table is on none) and within 4 m of the reference height.
std::vector<CoverHit> cover_on_island(const NavQuery& q, cover::NearWalk& walk, float x, float z, float radius,
                                      uint32_t island, float reference_y, const Point& second);
// Charges the polygons round every way note (within 1 m and 1.5 m in height) 20 m per count in the search
// begun last.
void apply_notes(const NavQuery& q, SearchState& state);
// Way lengths as a distance field: cost / step, at most 65534; NO_WAY becomes FIELD_UNREACHED.
body::DistanceField quantise_field(std::span<const uint32_t> costs, uint32_t step);
// The same into the caller's list, resized to the costs' count (keeping its room).
void quantise_field(std::span<const uint32_t> costs, uint32_t step, body::DistanceField& out);

}  // namespace nav

namespace query {

// The bots' shared world's cell of the navigation-mesh graph: none when the level has no mesh.
using GraphCell = sim::OnceSlot<std::unique_ptr<body::PathGraph>>;
// Forces the cell: the level's mesh (loaded or built on first use), its query world with an empty notes list.
const body::PathGraph* world_query(const GraphCell& cell, const sim::Level& level);

}  // namespace query
