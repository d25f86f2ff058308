// The lists the seat-input copy and the mounted-weapons step fill every tick, kept in the Sim and refilled so that a
// steady tick allocates nothing for them. Their contents are valid only within the step that filled them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "sim/craft.h"
#include "sim/vectors.h"

namespace entry {

// The occupant's inputs of one seat for the vehicle: present for a seat held by a soldier. `inputs` views the
// occupant's own input slots, which nothing changes while the vehicle's step reads them.
struct SeatInputs {
  std::span<const float> inputs;
  uint64_t input_mask = 0;
  uint32_t shot_seed = 0;
};

struct MountFrame {
  sim::Mat3 rotation = sim::IDENTITY3;
  sim::Vec3 position{};
};

struct MountRecoil {
  sim::Vec3 point{};
  sim::Vec3 impulse{};
};

struct MountedScratch {
  std::vector<std::optional<SeatInputs>> seats;    // per seat of the vehicle being stepped
  std::vector<craft::PartPose> poses;              // per part
  std::vector<std::optional<MountFrame>> cameras;  // per seat: its first camera part's frame
  std::vector<MountRecoil> recoil;                 // the pushes of this vehicle's shots
};

}  // namespace entry
