// What soldiers and objects ask the tick to create: projectiles and objects from templates, each placed by the
// shot a weapon made. The requests are queued on their row during the step and drained whole by the tick.
#pragma once

#include <cstdint>
#include <string>

#include "sim/firearms/shot.h"
#include "sim/shared_name.h"

namespace sim {

// A soldier's request for a projectile (throwing, placing, firing a hand-held weapon).
struct ProjectileRequest {
  SharedName template_name;  // projectile template; an empty name is dropped by the tick
  firearms::Shot shot;        // carried unchanged into the creation log
};

// A request of any row (a vehicle's mounted weapons, an ejection into a new vehicle).
struct ObjectRequest {
  SharedName template_name;
  firearms::Shot shot;  // carried into the creation log; places the projectile or the new object
  uint64_t seat = 0;        // the seat that asked
};

}  // namespace sim
