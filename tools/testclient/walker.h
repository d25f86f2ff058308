// What a test client does with its soldier: the inputs of each tick once the soldier is in play (walk forward the
// whole time; turn, crouch, jump and fire in turn), and what it saw of him: how far he got and how often it fired.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "replica/replica.h"
#include "server/datagrams.h"

namespace testclient {

class Walker {
 public:
  explicit Walker(uint32_t player) : player_(player) {}

  // The inputs for the next tick after the newest snapshot `latest` (none yet: stand still and wait).
  std::vector<server::InputValue> inputs(const std::optional<replica::Replica>& latest);

  // Metres between where the soldier was first seen in play and where he was last seen (along the ground).
  double moved_m() const;
  uint64_t shots() const { return shots_; }
  bool seen_alive() const { return start_.has_value(); }

 private:
  uint32_t player_;
  uint64_t step_ = 0;  // ticks of inputs since the soldier was first seen in play
  std::optional<sim::Vec3> start_;
  sim::Vec3 last_{};
  uint64_t shots_ = 0;
};

}  // namespace testclient
