// The frames of a mover's parts: each bound part follows its craft part's current pose, or takes its rest frame.
#pragma once

#include <vector>

#include "sim/mover.h"

namespace mover {

// Brings every bound part's frame up to date with the craft's current part poses; a part whose craft part is
// back at rest takes its rest frame. Does nothing (and poses nothing) when no part follows the craft.
void update_frames(sim::Mover& mover);
// The same with a kept list for the poses.
void update_frames(sim::Mover& mover, std::vector<craft::PartPose>& poses);

}  // namespace mover
