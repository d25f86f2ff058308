// The control input indices a bot's life presses, walking and fighting alike, in one list so that every part of
// the life names an input the same way. The values are the game's input numbers and never change.
#pragma once

#include <cstdint>

namespace life {

inline constexpr uint64_t INPUT_YAW = 0;           // c_PIYaw
inline constexpr uint64_t INPUT_THROTTLE = 3;      // c_PIThrottle
inline constexpr uint64_t INPUT_LOOK_X = 4;        // c_PIMouseLookX
inline constexpr uint64_t INPUT_LOOK_Y = 5;        // c_PIMouseLookY
inline constexpr uint64_t INPUT_FIRE = 8;          // c_PIFire
inline constexpr uint64_t INPUT_ACTION = 9;        // c_PIAction: jump
inline constexpr uint64_t INPUT_WALK = 12;         // c_PIWalk
inline constexpr uint64_t INPUT_SLOT_BASE = 13;    // slot k (1 to 9) is c_PIMenuSelect<k>, index 13 + k
inline constexpr uint64_t INPUT_ALT_FIRE = 23;     // c_PIAltFire
inline constexpr uint64_t INPUT_RELOAD = 24;       // c_PIReload
inline constexpr uint64_t INPUT_LIE = 28;          // c_PILie
inline constexpr uint64_t INPUT_CROUCH = 29;       // c_PICrouch

}  // namespace life
