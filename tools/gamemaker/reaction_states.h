// The demo soldier's states for falling, swimming, climbing ladders, dying and flinching: one more ".inc" file of the animations
// archive, written the way a mod adds states beside the game's own (its own file, mixed case, remarks, states with
// flags and no animation of their own).
#pragma once

#include <string>
#include <string_view>

namespace gamemaker {

inline constexpr std::string_view DEMO_REACTION_STATES = "animations/Reaction_States.inc";
inline constexpr size_t DEMO_REACTION_STATE_COUNT = 44;

std::string demo_reaction_states();

}  // namespace gamemaker
