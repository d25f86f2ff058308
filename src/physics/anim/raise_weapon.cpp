// Raising a newly held item. The item's name is kept even when the machine has no raise state for it, since the
// upper body's item transitions append it to their state names.
#include "physics/anim/raise_weapon.h"

#include "physics/anim/channel.h"

#include <string>

#include "base/thread_scratch.h"
#include "physics/anim/soldier_motion.h"
#include "sim/skeleton.h"

namespace anim {
namespace {
struct RaiseNameTag {};
}  // namespace

void raise_weapon(sim::SoldierAnim& s, std::string_view name) {
  if (name == s.item_name) return;
  s.item_name.assign(name);
  if (!s.machine) return;
  const uint32_t flags = lower_flags(s);
  const std::string_view prefix = (flags & ASM_LYING)       ? "Ub_LieRaiseWeapon"
                                  : (flags & ASM_CROUCHING) ? "Ub_CrouchRaiseWeapon"
                                                            : "Ub_StandRaiseWeapon";
  // The state's name is the thread's scratch: a soldier who changes weapons allocates nothing for it.
  std::string& wanted = base::thread_scratch<std::string, RaiseNameTag>();
  wanted.assign(prefix);
  wanted += name;
  const std::optional<StateIndex> st = find_state(*s.machine, wanted);
  if (!st) return;
  set_state(s.upper, *st);
  advance(s.upper, *s.machine, 0.0f, "");
  if (!s.skeleton || !s.upper.state || s.upper.loop_mode == LoopMode::None) return;
  const auto& handles = s.machine->state_animations[static_cast<size_t>(s.upper.state->value)];
  if (handles.empty() || !handles.front()) return;
  skeleton::pose(*s.skeleton, *handles.front(), s.upper.phase, s.upper.blend, s.upper.loop_mode == LoopMode::Looping);
}

}  // namespace anim
