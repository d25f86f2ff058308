// The units that can take control points in a tick: the Sim keeps their list and refills it each tick, the
// conquest rules read it.
#pragma once

#include "sim/rows.h"
#include "sim/vectors.h"

namespace conquest {

// A soldier or vehicle that can take control points this tick.
struct Unit {
  sim::Side team = sim::Side::None;
  sim::Vec3 position{};
};

}  // namespace conquest
