// What soldiers and objects ask the tick to create: projectiles and objects from templates, each placed by a
// shot transform. The requests are queued on their row during the step and drained whole by the tick.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sim {

// A shot's transform, rotation and position, as the weapons code lays it out (64 bytes).
using ShotTransform = std::array<float, 16>;

// A soldier's request for a projectile (throwing, placing, firing a hand-held weapon).
struct ProjectileRequest {
  std::string template_name;  // projectile template; an empty name is dropped by the tick
  ShotTransform transform{};
  uint64_t shot_value = 0;  // the shot's 64-bit value, carried unchanged into the creation log
};

// A request of any row (a vehicle's mounted weapons, an ejection into a new vehicle).
struct ObjectRequest {
  std::string template_name;
  ShotTransform transform{};
  uint64_t shot_value = 0;  // carried into the creation log and the projectile
  uint64_t seat = 0;        // the seat that asked
};

}  // namespace sim
