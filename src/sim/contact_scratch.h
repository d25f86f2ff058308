// The lists the contact step and the vehicles' contact step fill anew for every body, kept from tick to tick so
// that a steady step allocates nothing: cleared and refilled, never made fresh.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "sim/craft.h"
#include "sim/vectors.h"

namespace sim {
struct Obstacle;
}

namespace contact {

// One obstacle candidate of a body: the obstacle and its reference (its index in the static list, or in the lent
// projectile list with DYNAMIC_OBSTACLE_BIT).
struct Candidate {
  const sim::Obstacle* obstacle = nullptr;
  uint64_t reference = 0;
};

// What the grip of a part asks of its engine: a velocity change per tick along the world roll axis.
struct WheelDemand {
  sim::Vec3 demand{};
  sim::Vec3 axis{};
  std::optional<uint64_t> engine;  // none: the vehicle's first engine
};

// One hit of a tester's contact point on the other body's part.
struct PairHit {
  size_t point = 0;
  sim::Vec3 normal;
  sim::Vec3 at;
  float depth = 0;
  uint32_t material = 0;
  sim::Vec3 relative;
  sim::Vec3 hit_normal;
};

// What the search for a body's neighbours reads of every row, side by side so that the search over all rows stays
// in a few cache lines instead of several lines of every row's record.
struct NeighbourRow {
  sim::Vec3 position;
  float speed2 = 0;  // the velocity's squared length
  float radius = 0;
  bool takes_part = false;  // in the pass at all: not removed, not riding, not inert
  bool fixed = false;
  bool active = false;  // awake
};

struct Scratch {
  std::vector<Candidate> candidates;
  std::vector<uint32_t> cell_items;  // the grid's candidates before sorting
  std::vector<uint64_t> others;      // the body candidates of the outer body
  std::vector<NeighbourRow> rows;    // every row's neighbour fields, kept current through the pass
  std::vector<size_t> order;         // the outer body's part order
  std::vector<WheelDemand> demands;
  std::vector<PairHit> hits;
  std::vector<craft::PartPose> poses;  // a mover's part poses, for its part frames
};

}  // namespace contact
