// A path graph that hands every question to another and keeps count: the island questions and way searches asked
// of it, and the heap allocations made inside its operations (the counting operator new's, when the program has
// one), so that a test can tell the walker's own allocations from the graph's.
#pragma once

#include <cstdint>
#include <vector>

#include "bots/body/path_graph.h"

namespace walk_tests {

// The counter the graph reads; a program with the counting operator new points it at counting_new::allocations.
inline const uint64_t* allocation_counter = nullptr;

// Wraps another graph and forwards each call to it unchanged, adding to its tallies on the way.
// The tallies are mutable because the path graph's operations are const. No operation here resets
// them, so a test that wants the cost of one step compares values from before and after it, or
// zeroes them itself.
class WatchedGraph final : public body::PathGraph {
 public:
  explicit WatchedGraph(const body::PathGraph& g) : g_(g) {}
  mutable uint64_t island_questions = 0;  // island_at
  mutable uint64_t point_questions = 0;   // island_at_point
  mutable uint64_t searches = 0;          // find_path and find_path_from_point
  mutable uint64_t allocations = 0;       // made inside the operations
  mutable uint64_t links = 0;             // link_between
  mutable uint64_t link_allocations = 0;  // made inside link_between
  // Only find_path_from_point adds here, while searches also counts find_path, so this list can be
  // shorter than searches.
  mutable std::vector<body::GroundPoint> goals;  // of the searches from a point, in order

  // Runs op and charges to allocations whatever the program's counter grew by meanwhile: 100
  // before and 103 after adds 3. Without a counter op still runs and allocations stays as it was.
  // The result is kept in a variable so the counter can be read after op has finished, which is
  // why op must return a value.
  template <class Op>
  auto count(Op op) const {
    const uint64_t before = allocation_counter ? *allocation_counter : 0;
    auto result = op();
    if (allocation_counter) allocations += *allocation_counter - before;
    return result;
  }

 public:

  std::optional<uint32_t> island_at(float x, float z) const override {
    ++island_questions;
    return count([&] { return g_.island_at(x, z); });
  }
  // Adds to allocations alone; island_questions stands for island_at and nothing else.
  std::optional<uint32_t> nearest_island(float x, float z) const override {
    return count([&] { return g_.nearest_island(x, z); });
  }
  std::vector<uint32_t> islands_near(float x, float z, float r) const override {
    return count([&] { return g_.islands_near(x, z, r); });
  }
  // The vector belongs to the caller, but growth that happens inside the call is charged to the
  // graph. The lambda returns a dummy 0 because count needs a value to hand back.
  void islands_near(float x, float z, float r, std::vector<uint32_t>& out) const override {
    (void)count([&] {
      g_.islands_near(x, z, r, out);
      return 0;
    });
  }
  uint32_t island_size(uint32_t i) const override { return count([&] { return g_.island_size(i); }); }
  uint32_t island_count() const override { return count([&] { return g_.island_count(); }); }
  bool cell_flag(float x, float z) const override { return count([&] { return g_.cell_flag(x, z); }); }
  bool reach_toward(body::GroundPoint a, body::GroundPoint b, float s) const override {
    return count([&] { return g_.reach_toward(a, b, s); });
  }
  bool reach(body::GroundPoint a, body::GroundPoint b) const override { return count([&] { return g_.reach(a, b); }); }
  body::DistanceField flood_from(float x, float z, float r) const override {
    return count([&] { return g_.flood_from(x, z, r); });
  }
  // Growth of the caller's scratch and field during the fill counts as the graph's, as in the
  // filling form of islands_near.
  void flood_from(float x, float z, float r, body::FieldScratch& s, body::DistanceField& out) const override {
    count([&] {
      g_.flood_from(x, z, r, s, out);
      return 0;
    });
  }
  std::optional<float> field_value(std::span<const uint16_t> f, float x, float z) const override {
    return count([&] { return g_.field_value(f, x, z); });
  }
  std::optional<body::GroundPoint> descend_field(std::span<const uint16_t> f, float x, float z,
                                                 float s) const override {
    return count([&] { return g_.descend_field(f, x, z, s); });
  }
  // Counts as a search but leaves goals alone. Growth of the workspace and of way inside the call
  // goes to allocations.
  body::WayResult find_path(body::WayWorkspace& w, const body::WayRequest& r, body::GroundPoint s,
                            std::vector<body::GroundPoint>& way) const override {
    ++searches;
    return count([&] { return g_.find_path(w, r, s, way); });
  }
  std::optional<uint32_t> island_at_point(body::WorldPoint p) const override {
    ++point_questions;
    return count([&] { return g_.island_at_point(p); });
  }
  bool reach_from_point(body::WorldPoint a, body::GroundPoint b) const override {
    return count([&] { return g_.reach_from_point(a, b); });
  }
  bool reach_toward_from_point(body::WorldPoint a, body::GroundPoint b, float s) const override {
    return count([&] { return g_.reach_toward_from_point(a, b, s); });
  }
  void note_segment(body::WorldPoint a, body::WorldPoint b) const override {
    count([&] {
      g_.note_segment(a, b);
      return 0;
    });
  }
  std::vector<body::WorldPoint> nearby_on_island(body::WorldPoint p, float r, uint64_t n) const override {
    return count([&] { return g_.nearby_on_island(p, r, n); });
  }
  std::vector<cover::CoverPoint> cover_near(const cover::CoverPoints& c, body::WorldPoint p, float r,
                                            uint64_t n) const override {
    return count([&] { return g_.cover_near(c, p, r, n); });
  }
  void nearby_on_island(body::WorldPoint p, float r, uint64_t n, std::vector<body::WorldPoint>& out) const override {
    count([&] {
      g_.nearby_on_island(p, r, n, out);
      return 0;
    });
  }
  void cover_near(const cover::CoverPoints& c, body::WorldPoint p, float r, uint64_t n,
                  std::vector<cover::CoverPoint>& out) const override {
    count([&] {
      g_.cover_near(c, p, r, n, out);
      return 0;
    });
  }
  // Takes the link's share from the change in allocations that count makes, so a link's
  // allocations stand in both totals: if allocations goes from 10 to 12, link_allocations gains 2.
  // Subtract link_allocations to get the share of the other operations.
  bool link_between(body::WorldPoint a, body::WorldPoint b) const override {
    ++links;
    const uint64_t before = allocations;
    const bool linked = count([&] { return g_.link_between(a, b); });
    link_allocations += allocations - before;
    return linked;
  }
  body::WayResult find_path_from_point(body::WayWorkspace& w, const body::WayRequest& r, body::WorldPoint s,
                                       std::vector<body::WorldPoint>& way) const override {
    ++searches;
    // Growing this list may itself allocate. That reaches the program's counter but not
    // allocations, so a test that subtracts one from the other finds it in the remainder unless it
    // reserved room in goals first.
    goals.push_back(r.goal);  // the watcher's own list: outside the count
    return count([&] { return g_.find_path_from_point(w, r, s, way); });
  }

 private:
  // A reference, not a copy: the wrapped graph must outlive this one.
  const body::PathGraph& g_;
};

}  // namespace walk_tests
