// The bots' way-finding interface: which walkable island a point lies on, whether a straight stretch can be
// walked, how far every place is from a destination, and the way notes. Two graphs implement it: the query world
// over the navigation mesh and the grid made from a path map. Header only, so the navigation code that implements
// it depends on nothing of the bots (only on the cover points' record). The way searches, the cover lookup and the grid's graph join it with the bots'
// individual code; the operations below stand in their slot order.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "nav/cover/cover.h"

namespace body {

using GroundPoint = std::array<float, 2>;  // x, z [m]
using WorldPoint = std::array<float, 3>;   // x, y, z [m], y up

// Way lengths per node in units of 0.2 m; FIELD_UNREACHED where no way leads, reached values at most 65534.
using DistanceField = std::vector<uint16_t>;
inline constexpr uint16_t FIELD_UNREACHED = 0xFFFF;

class PathGraph {
 public:
  virtual ~PathGraph() = default;

  // None outside the graph's square; 0 on a spot that is not walkable; else the island (from 1).
  virtual std::optional<uint32_t> island_at(float x, float z) const = 0;
  // The island of the walkable place nearest to the point.
  virtual std::optional<uint32_t> nearest_island(float x, float z) const = 0;
  // The distinct islands round the point.
  virtual std::vector<uint32_t> islands_near(float x, float z, float radius) const = 0;
  // In 2 m × 2 m cells; 0 for an unknown island.
  virtual uint32_t island_size(uint32_t island) const = 0;
  // True outside the graph; inside, whether the spot is walkable.
  virtual bool cell_flag(float x, float z) const = 0;
  // Whether the part of the straight stretch beyond `skip_m` from `from` can be walked to `to`.
  virtual bool reach_toward(GroundPoint from, GroundPoint to, float skip_m) const = 0;
  virtual bool reach(GroundPoint from, GroundPoint to) const = 0;
  // Way lengths from the walkable nodes within the radius of the point.
  virtual DistanceField flood_from(float x, float z, float radius) const = 0;
  // The field's value at the point's node [m]; none where unreached or not found.
  virtual std::optional<float> field_value(std::span<const uint16_t> field, float x, float z) const = 0;
  // Walks down the field from the point until its value is at most `stop_m`.
  virtual std::optional<GroundPoint> descend_field(std::span<const uint16_t> field, float x, float z,
                                                   float stop_m) const = 0;
  // Like island_at, reach and reach_toward, with the start's height used where the graph has heights.
  virtual std::optional<uint32_t> island_at_point(WorldPoint p) const = 0;
  virtual bool reach_from_point(WorldPoint from, GroundPoint to) const = 0;
  virtual bool reach_toward_from_point(WorldPoint from, GroundPoint to, float skip_m) const = 0;
  // Remembers that a bot failed to walk this segment; the graph's only write, safe from any thread.
  virtual void note_segment(WorldPoint from, WorldPoint to) const = 0;
  // Node centres on the point's island within the radius, nearest first, at most `count`.
  virtual std::vector<WorldPoint> nearby_on_island(WorldPoint p, float radius, uint64_t count) const = 0;
  // The level's cover points on the point's island within the radius and 4 m of its height, nearest first, at
  // most `count`, as they are stored.
  virtual std::vector<cover::CoverPoint> cover_near(const cover::CoverPoints& points, WorldPoint p, float radius,
                                                    uint64_t count) const = 0;
  // Whether a jump link leaves near `a` and lands near `b`.
  virtual bool link_between(WorldPoint a, WorldPoint b) const = 0;
};

}  // namespace body
