// The per-tick step of a control object that is not seated: the vehicle physics of its craft, and for a soldier
// his two animation channels with the movement they drive and his weapon, in the order his control inputs call for.
// The tick's object phase runs it; it calls physics for the movement and animation and weapons for the weapon.
#pragma once

#include "sim/control_object.h"

namespace world {
class Ground;
}

namespace soldier {

// One step of `dt` seconds over the level's ground.
void tick(sim::ControlObject& object, float dt, const world::Ground& ground);

}  // namespace soldier
