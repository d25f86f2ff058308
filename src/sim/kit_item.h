// A soldier's kit items: the active parts of his kit (equipment with a trigger, an activating input, accelerations,
// heat and damping), each a shared record read once from its ActiveKitPart template and a little state of its own.
// The records never change once read.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sim/vectors.h"

namespace sim {

inline constexpr uint64_t INPUT_NONE = 55;  // "c_PINone": an input that is never given

struct ActiveKitPartTemplate {
  std::string name;
  uint64_t trigger = INPUT_NONE;    // "settrigger"
  uint64_t activater = INPUT_NONE;  // "setactivater"
  Vec3 active_acceleration{};       // "setactiveacceleration"
  Vec3 passive_acceleration{};      // "setpassiveacceleration"
  uint32_t positive_mask = 0;       // conditions of every "addtopossitivemask" line, ORed
  uint32_t negative_mask = 0;       // likewise "addtonegativemask"
  float active_heat_per_tick = 0;   // "activeheatincrement" / 30
  float passive_heat_per_tick = 0;  // "passiveheatincrement" / 30
  float cooling_per_tick = 0;       // "coolingfactor" / 30
  float burst_period = 0;           // seconds: 1 / "burstfrequency", 0 without a frequency
  float damping = 1.0f;             // "damping"
  bool override_air_movement = false;  // "overrideairmovementinhibitations"
};

// What an active kit part does this tick: pushes with its active or its passive acceleration, or nothing.
enum class KitPartMode : uint8_t { Active = 0, Passive = 1, Off = 3, SwitchedOff = 4 };

struct KitItem {
  std::shared_ptr<const ActiveKitPartTemplate> part;
  float heat = 0;     // 1 or more turns the part off until it cools
  float timer = 0;    // seconds to the next burst
  KitPartMode state = KitPartMode::Off;  // a part with an activating input starts switched off
  bool granted = false;  // the last trigger was allowed (the kit parts were enabled)
};

}  // namespace sim
