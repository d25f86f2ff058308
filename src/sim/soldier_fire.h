// A shot leaving a soldier's held weapon: the eye is the aim, the weapon's firing positions become projectile
// requests for the tick, and the weapon's recoil is drawn for the look inputs of the next ticks.
#pragma once

#include "sim/body.h"
#include "sim/soldier.h"

namespace soldier {

// The soldier's eye in the world: the three eye axes and the eye's position.
struct EyeFrame {
  sim::Mat3 axes{};  // columns: right, up, forward
  sim::Vec3 position{};
};
EyeFrame world_eye(const sim::SoldierAnim& soldier, const sim::BodyState& body);

// Fires the held weapon once; the caller has made sure he holds one.
void fire_action(sim::SoldierAnim& soldier, const sim::BodyState& body, float gravity);

}  // namespace soldier
