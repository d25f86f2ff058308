// One projectile's start as a weapon makes it: where it starts, its orientation, its velocity with the spread in
// it, and its spin. Requests, the spawn log and projectiles carry it unchanged.
#pragma once

#include "sim/vectors.h"

namespace firearms {

struct Shot {
  sim::Vec3 position{};  // world point where the projectile starts
  sim::Mat3 frame{};     // columns right, up and forward in world coordinates
  sim::Vec3 velocity{};  // m/s, spread included
  sim::Vec3 spin{};      // angular velocity in world axes
  friend bool operator==(const Shot&, const Shot&) = default;
};

}  // namespace firearms
