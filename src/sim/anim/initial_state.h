// A soldier's animation set-up when he is made.
#pragma once

#include <memory>

#include "sim/soldier.h"

namespace anim {

// Takes a reference to the machine and puts the lower channel on "Lb_Stand" and the upper on "Ub_StandAim" (a
// missing state leaves its channel without a state).
void initial_state(sim::SoldierAnim& soldier, std::shared_ptr<const AnimationStateMachine> machine);

}  // namespace anim
