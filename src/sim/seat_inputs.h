// The occupant's inputs of one vehicle seat, copied for the vehicle's step: present for a seat held by a soldier.
// The Sim keeps one list of them that every vehicle's step refills, so the steady tick copies into kept storage.
#pragma once

#include <cstdint>
#include <vector>

namespace entry {

struct SeatInputs {
  std::vector<float> inputs;
  uint64_t input_mask = 0;
  uint32_t spread_seed = 0;
};

}  // namespace entry
