// What one hit of a weapon would take of a target's full hit points, as the bots ask it; cached in the level per
// (weapon name, target body name), both ASCII-lowercased.
#pragma once

#include <string>
#include <utility>

namespace damage {

struct DamageEstimate {
  float direct_max = 0;   // largest direct-hit damage over the target's collision triangles, >= 0
  float direct_mean = 0;  // direct-hit damage averaged over the target's surface, weighted by area
  float splash = 0;       // damage of the projectile's explosion against the target's armour
};

// (weapon name, target body name), both ASCII-lowercased.
using EstimateKey = std::pair<std::string, std::string>;

}  // namespace damage
