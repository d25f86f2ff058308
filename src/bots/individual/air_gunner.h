// The air gunner: a bot in a seat other than seat 0 of an aircraft shoots at the nearest enemy aircraft in sight
// first, leading it by the intercept of its seat's projectile, and falls back to the target the ordinary choice
// holds. The track of the aircraft persists across ticks and empties on every tick without one.
#pragma once

#include <cstdint>
#include <span>

#include "bots/api/views.h"
#include "bots/individual/fire_state.h"
#include "sim/bot_view.h"

namespace life {

inline constexpr float GUNNER_MIN_SPEED = 30.0f;     // slower projectiles do not count as anti-air guns [m/s]
inline constexpr float GUNNER_REACH_M = 480.0f;      // aircraft at or beyond are no candidates
inline constexpr double GUNNER_SAMPLE_S = 0.1;       // samples closer together keep the velocity
inline constexpr float GUNNER_BIG_M = 12.0f;         // the secondary fires at aircraft at least this big ...
inline constexpr float GUNNER_SLOW = 35.0f;          // ... or slower than this [m/s]
inline constexpr float GUNNER_FALLBACK_BIG_M = 6.0f; // ... and, on the held target, at vehicles this big

enum class Secondary : uint8_t { Hold = 0, Fire = 1, NoTarget = 2 };

struct AirAim {
  sim::Vec3 point{};           // meaningless with Secondary::NoTarget
  bool fire_primary = false;
  Secondary secondary = Secondary::NoTarget;
};

// `scratch` is a kept object view the operation fills while it looks at the vehicles.
AirAim air_target(GunnerTrack& track, const sim::BotView& view, const sim::SeatView& seat,
                  std::span<const sim::PlayerView> views, const FireState& held, bot_api::SoldierView& scratch);

}  // namespace life
