// The demo game's soldier animation machine, written as the game's animations archive holds it: one
// "AnimationStates.con" that includes a lower-body and an upper-body ".inc" file, states derived with copyState
// and copyState2, transitions on c_PI names and on plain numbers, idles and random transitions, and the .baf files
// the states name (third and first person), one of them missing and one damaged.
#pragma once

#include <string>
#include <string_view>

#include "gamemaker/demo_weapons.h"
#include "gamemaker/game_folder.h"
#include "gamemaker/reaction_states.h"

namespace gamemaker {

inline constexpr std::string_view DEMO_ANIMATION_STATES = "animations/AnimationStates.con";
// A state names this file, which the archive lacks, and this one, which is cut short.
inline constexpr std::string_view DEMO_ANIM_MISSING = "Animations/3P/Stand_Scratch.baf";
inline constexpr std::string_view DEMO_ANIM_DAMAGED = "Animations/3P/Stand_Yawn.baf";
inline constexpr std::string_view DEMO_ANIM_1P_IDLE = "Animations/1P/1p_Stand_Idle.baf";
inline constexpr std::string_view DEMO_ANIM_SIT = "Animations/3P/Sit.baf";
// States the demo machine has once read (the written ones and those copyState derives).
inline constexpr size_t DEMO_ANIMATION_STATE_COUNT = 15 + DEMO_REACTION_STATE_COUNT + DEMO_RAISE_STATE_COUNT;

std::string demo_animation_states();
std::string demo_lower_body_states();
std::string demo_upper_body_states();

// Adds the scripts and their animations to the base mod's animations.rfa.
void add_animation_states(ModLayout& base);

}  // namespace gamemaker
