// The bots' way-finding interface: which walkable island a point lies on, whether a straight stretch can be
// walked, how far every place is from a destination, which way leads from a start to a goal, and the way notes.
// Two graphs implement it: the query world over the navigation mesh and the grid made from a path map. The
// operations below stand in their slot order; the way searches fill a list the caller keeps.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "nav/cover/cover.h"

namespace body {

using GroundPoint = std::array<float, 2>;  // x, z [m]
using WorldPoint = std::array<float, 3>;   // x, y, z [m], y up

// Way lengths per node in units of 0.2 m; FIELD_UNREACHED where no way leads, reached values at most 65534.
using DistanceField = std::vector<uint16_t>;
inline constexpr uint16_t FIELD_UNREACHED = 0xFFFF;

// What a replacement start must satisfy: a plain test over a ground point with the parameters it reads. `data`
// names the test's answers: a detour that failed for one start, goal island and data fails again at once within
// the same tick and key. A filter without data is never remembered; a filter without a test accepts every point.
struct AreaFilter {
  using Test = bool (*)(const AreaFilter& filter, GroundPoint p);
  Test test = nullptr;
  std::array<float, 4> params{};         // what the test reads (a danger point and its radius, say)
  std::optional<uint64_t> data{};        // the memo's key for this test and its parameters
  const void* context = nullptr;         // what the test reads in place (a bot's dead ends), alive for the call
  bool accepts(GroundPoint p) const { return test == nullptr || test(*this, p); }
};

// A way search's answer. Way: the caller's list holds the way points. Pending: the search is queued and goes on
// when the same key asks again for the same goal in a later call. NoWay: the list is left empty.
enum class WayResult : uint8_t { Way, Pending, NoWay };
std::string_view name(WayResult result);

// The search state a way search works in: its job queue, its search states and its node budget per tick. The
// caller keeps one per kind of search, behind its own mutex (way_workspace.h).
struct WayWorkspace;

// The working lists of a flood the caller keeps (field_scratch.h).
struct FieldScratch;

// Everything a way search is asked besides its workspace, start and list.
struct WayRequest {
  uint64_t tick = 0;                     // simulation time / tick length: a new tick starts a new budget
  uint64_t key = 0;                      // the asker: a queued job serves only its key and goal
  GroundPoint goal{};                    // [m], compared as exact floats against a queued job's
  AreaFilter filter{};                   // asked of every replacement start
  bool allow_detour = false;             // a start on the goal's island within 128 m may replace the start
  std::span<const GroundPoint> avoid{};  // places within 10 m of these are not entered
  bool keep_goal = false;                // grid: a goal on another region is first brought to the start's
};

class PathGraph {
 public:
  virtual ~PathGraph() = default;

  // None outside the graph's square; 0 on a spot that is not walkable; else the island (from 1).
  virtual std::optional<uint32_t> island_at(float x, float z) const = 0;
  // The island of the walkable place nearest to the point.
  virtual std::optional<uint32_t> nearest_island(float x, float z) const = 0;
  // The distinct islands round the point.
  virtual std::vector<uint32_t> islands_near(float x, float z, float radius) const = 0;
  // The same islands in the same order, filled into the caller's list (cleared first), which keeps its room.
  virtual void islands_near(float x, float z, float radius, std::vector<uint32_t>& out) const = 0;
  // In 2 m × 2 m cells; 0 for an unknown island.
  virtual uint32_t island_size(uint32_t island) const = 0;
  // The islands' numbers all lie below this: the most a list of islands near a point can hold.
  virtual uint32_t island_count() const = 0;
  // True outside the graph; inside, whether the spot is walkable.
  virtual bool cell_flag(float x, float z) const = 0;
  // Whether the part of the straight stretch beyond `skip_m` from `from` can be walked to `to`.
  virtual bool reach_toward(GroundPoint from, GroundPoint to, float skip_m) const = 0;
  virtual bool reach(GroundPoint from, GroundPoint to) const = 0;
  // Way lengths from the walkable nodes within the radius of the point.
  virtual DistanceField flood_from(float x, float z, float radius) const = 0;
  // The same field written into the caller's list (sized to the nodes), flooded in the caller's scratch: on the
  // mesh graph nothing is allocated once both have met the graph's size.
  virtual void flood_from(float x, float z, float radius, FieldScratch& scratch, DistanceField& out) const = 0;
  // The field's value at the point's node [m]; none where unreached or not found.
  virtual std::optional<float> field_value(std::span<const uint16_t> field, float x, float z) const = 0;
  // Walks down the field from the point until its value is at most `stop_m`.
  virtual std::optional<GroundPoint> descend_field(std::span<const uint16_t> field, float x, float z,
                                                   float stop_m) const = 0;
  // The way search from a ground point: on Way, `way` holds the ground points after the start up to the goal.
  virtual WayResult find_path(WayWorkspace& workspace, const WayRequest& request, GroundPoint start,
                              std::vector<GroundPoint>& way) const = 0;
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
  // The same two, filled into the caller's list (cleared first), which keeps its room.
  virtual void nearby_on_island(WorldPoint p, float radius, uint64_t count, std::vector<WorldPoint>& out) const = 0;
  virtual void cover_near(const cover::CoverPoints& points, WorldPoint p, float radius, uint64_t count,
                          std::vector<cover::CoverPoint>& out) const = 0;
  // Whether a jump link leaves near `a` and lands near `b`.
  virtual bool link_between(WorldPoint a, WorldPoint b) const = 0;
  // The way search from a point with its height; a way point's y is a quiet NaN where its height is unknown.
  virtual WayResult find_path_from_point(WayWorkspace& workspace, const WayRequest& request, WorldPoint start,
                                         std::vector<WorldPoint>& way) const = 0;
};

}  // namespace body
