// Where to aim so that a projectile of a given speed, fired from a moving shooter, meets a moving target: the
// first positive time of flight and the point the target reaches then, with a drop term in height. A pure
// function of its arguments, used by the air gunners and the pilots' guns.
#pragma once

#include <cstdint>

#include "sim/vectors.h"

namespace pilot {

inline constexpr float INTERCEPT_EQUAL_SPEED = 0.001f;  // |a| below this: projectile as fast as the closing target

struct InterceptSolution {
  uint32_t found = 0;  // 1 when a solution exists
  sim::Vec3 aim{};     // target position + relative velocity × t, ½ drop × t² added to y
  float t = 0;         // time of flight [s]
};

// The smallest positive t with |d + w t| = speed × t (d = target − shooter, w = target velocity − shooter velocity).
InterceptSolution intercept(sim::Vec3 shooter, sim::Vec3 shooter_velocity, sim::Vec3 target,
                            sim::Vec3 target_velocity, float speed, float drop);

}  // namespace pilot
