// A soldier's animation set-up when he is made, the hit skeleton posed for a seat, and the segment test against a
// soldier (bone capsules) that the simulation's clearance and hit tests use.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "sim/control_object.h"

namespace anim {

// Takes a reference to the machine and puts the lower channel on "Lb_Stand" and the upper on "Ub_StandAim" (a
// missing state leaves its channel without a state).
void initial_state(sim::SoldierAnim& soldier, std::shared_ptr<const AnimationStateMachine> machine);

}  // namespace anim

namespace soldier {

// The soldier's skeleton posed with the first animation of the seat's two states (or of the states his channels
// hold, for a name that is not found), at time 0; with collapse_legs every bone below the pelvis takes the
// pelvis's transform. None for a soldier without a skeleton.
std::optional<sim::Skeleton> posed_skeleton(const sim::SoldierAnim& soldier, std::string_view lower_name,
                                            std::string_view upper_name, bool collapse_legs);

}  // namespace soldier

namespace skeleton {

// The hits of the segment (start, start + delta) on an object: one bone hit, or none, for a soldier with a
// skeleton. Objects without a skeleton are tested part by part against their collision meshes by the callers
// until the contact module's part frames land here.
std::vector<sim::HitRecord> soldier_segment_hit(const sim::ControlObject& object, sim::Vec3 start, sim::Vec3 delta);

}  // namespace skeleton
