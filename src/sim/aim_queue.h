// The soldier's queue of aim steps: each write of his control inputs queues the length of the step they stand for,
// which his next step feeds to the aim machine. Kept beside the soldier record, since the input writers of the
// server and of the bots' phase fill it and the soldier step drains it.
#pragma once

#include "sim/control_object.h"

namespace soldier {

// The input code's share of the aim: a write of a soldier's control inputs queues `dt`, the length of the step
// they stand for, for his next step's aim machine. A seated soldier's step does not run, so nothing is queued for
// him while he sits.
inline void queue_aim(sim::ControlObject& object, float dt) {
  if (!object.soldier_anim || object.in_vehicle) return;
  std::optional<std::vector<float>>& queue = object.soldier_anim->aim_queue;
  if (!queue) queue.emplace();
  queue->push_back(dt);
}

}  // namespace soldier
