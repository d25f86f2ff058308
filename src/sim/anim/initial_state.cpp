// A soldier's animation set-up when he is made: the level's machine shared, both channels on their first states.
#include "sim/anim/initial_state.h"

namespace anim {

std::string_view name(LoopMode mode) {
  switch (mode) {
    case LoopMode::Once: return "Once";
    case LoopMode::Looping: return "Looping";
    case LoopMode::None: return "None";
  }
  return "?";
}

void initial_state(sim::SoldierAnim& soldier, std::shared_ptr<const AnimationStateMachine> machine) {
  soldier.lower = AnimChannel{};
  soldier.upper = AnimChannel{};
  if (machine) {
    if (auto s = find_state(*machine, "Lb_Stand")) soldier.lower = initial_channel(*s);
    if (auto s = find_state(*machine, "Ub_StandAim")) soldier.upper = initial_channel(*s);
  }
  soldier.machine = std::move(machine);
}

}  // namespace anim
