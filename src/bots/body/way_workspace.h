// The mutable state of the bots' way searches: the queue of searches that did not finish within their call, the
// search states they run in and the node budget of the current tick, for the mesh graph and for the grid. Every
// list here grows to the most it has held and is reused afterwards: serving, dropping or replacing a job keeps
// its slot, so a workspace in steady use allocates nothing.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "bots/api/memory.h"
#include "bots/body/path_graph.h"
#include "nav/query/search.h"

namespace body {

// One queued search: the request it serves and where it starts and ends. On the mesh the nodes are polygons, on
// the grid cell indices.
struct WayJob {
  std::vector<GroundPoint> avoid;  // a copy of the request's
  uint64_t key = 0;
  GroundPoint goal{};              // as requested [m]
  uint32_t start_node = 0, goal_node = 0;
  WorldPoint start_pos{}, goal_pos{};
  uint64_t stamp = 0;              // the last tick that asked for it
  bool start_moved = false, goal_moved = false;
  bool started = false;            // its search runs in the workspace's second state
};

// Whether a job serves a request: the same key and exactly the same goal.
inline bool serves(const WayJob& job, uint64_t key, GroundPoint goal) {
  return job.key == key && job.goal[0] == goal[0] && job.goal[1] == goal[1];
}

// The jobs in request order, oldest first. Slots past `count` keep their lists for the next job.
class WayQueue {
 public:
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  WayJob& operator[](size_t i) { return slots_[i]; }
  const WayJob& operator[](size_t i) const { return slots_[i]; }
  // The job serving (key, goal), if one is queued.
  std::optional<size_t> find(uint64_t key, GroundPoint goal) const;
  // A fresh job at the back; its avoid list is empty but keeps its capacity.
  WayJob& push_back();
  void remove(size_t i);
  void remove_key(uint64_t key);

 private:
  std::vector<WayJob> slots_;
  size_t count_ = 0;
};

// A failed detour remembered for one tick and key, so that asking again does not search again.
struct DetourMemo {
  bool valid = false;
  WorldPoint start{};         // y a quiet NaN for a start without height
  uint32_t goal_island = 0;
  uint64_t data = 0;          // the filter's
  uint64_t tick = 0, key = 0;
};

// Polygon and toll cost [cm]: the learned tolls added to every search on the mesh.
using Tolls = memory::TollList;

// A polygon a replacement start may lie on, scored by its nearest point's ground distance from the reference plus
// four times their height difference.
struct StartCandidate {
  float score = 0;
  uint32_t poly = 0;
  navmesh::Point pos{};
};

struct NavWayPart {
  DetourMemo memo;
  WayQueue jobs;
  query::SearchState first;   // searches that begin and end within one call
  query::SearchState second;  // the front job's, continued over calls
  uint64_t budget_tick = 0;
  uint32_t spent = 0;         // nodes expanded in budget_tick
  std::shared_ptr<const Tolls> tolls;  // set by the owner; none: no tolls
  // Scratch of the way's string pulling.
  std::vector<navmesh::Point> corners;
  std::vector<std::pair<navmesh::Point, navmesh::Point>> portals;
  std::vector<WorldPoint> points;  // a ground way's points before their heights are dropped
  // Scratch of placing starts and goals and of the path itself.
  std::vector<query::NearPoly> near;
  std::vector<StartCandidate> candidates;
  query::PathResult result;
};

inline constexpr uint32_t NO_PARENT = 0xFFFFFFFF;

struct GridNode {
  uint32_t generation = 0;  // counts only when it is the search's
  uint32_t g = 0;           // cost from the start [0.2 m]
  uint32_t parent = NO_PARENT;
};

struct GridOpen {
  uint32_t f = 0, h = 0, cell = 0;
};

// One A* search over a grid: nodes per cell, valid in its generation, and the open list as a binary heap.
struct GridSearch {
  std::vector<GridNode> nodes;
  std::vector<GridOpen> open;
  uint32_t generation = 0;
  uint32_t start = 0, goal = 0;  // cell indices
  std::vector<uint32_t> path;    // the last found path, start to goal
};

struct GridWayPart {
  WayQueue jobs;
  GridSearch first;
  GridSearch second;
  uint64_t budget_tick = 0;
  uint32_t spent = 0;  // pops in budget_tick
  std::vector<GroundPoint> points;  // a 3-D way's points before their unknown heights are added
};

// Each graph uses only its own part.
struct WayWorkspace {
  NavWayPart nav;
  GridWayPart grid;
  std::vector<WorldPoint> lifted;  // the owner's: a way found from a point, before it is handed out on the ground
};

}  // namespace body
