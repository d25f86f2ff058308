// The per-tick step of a control object that is not seated: the vehicle physics of its craft, and for a soldier
// his two animation channels with the movement they drive, in the order his control inputs call for.
#pragma once

#include "sim/control_object.h"

namespace world {
class Ground;
}

namespace soldier {

// One step of `dt` seconds over the level's ground.
void tick(sim::ControlObject& object, float dt, const world::Ground& ground);

// The input code's share of the aim: a write of a soldier's control inputs queues the length of the step they
// stand for, `dt`, for his next step's aim machine. A seated soldier's step does not run, so nothing is queued
// for him while he sits.
void queue_aim(sim::ControlObject& object, float dt);

}  // namespace soldier
