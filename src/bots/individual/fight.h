// One bot's fighting step as the life runs it each tick: on foot the player views, the armour filter, the field of
// view, the target choice, the aim, the line-of-fire check and the firing decision; seated the choice from the
// seat's gun, the air gunner's aircraft for a rear seat of an aircraft, the vehicle's aim, the team-mate test and
// the vehicle weapon's pulses; outside a fight the upkeep. Everything it keeps lives in `Fighter`, whose lists
// keep their room, so a fighting bot allocates nothing once warm.
#pragma once

#include <memory>
#include <vector>

#include "bots/api/views.h"
#include "bots/individual/fire_state.h"
#include "bots/individual/fire_trace.h"
#include "bots/individual/random.h"
#include "sim/bot_controller.h"
#include "sim/bot_view.h"

namespace life {

inline constexpr float FIGHT_RANGE_M = 150.0f;      // the engagement range of the target choice and the trigger
inline constexpr float FOOT_MAX_TURN = 8.0f, FOOT_PITCH_TOLERANCE = 4.0f;
inline constexpr float SEAT_MAX_TURN = 6.0f, SEAT_PITCH_TOLERANCE = 10.0f;

struct Fighter {
  FireState state;
  RandomStream random;
  bool cycle_toggle = false;
  float last_health = 1.0f;
  float range = FIGHT_RANGE_M;
  bot_api::SoldierView vehicle_scratch;         // the air gunner's look at an aircraft
  std::unique_ptr<fire_trace::FireRecorder> recorder;  // only with the fire trace switched on
};

// A fighter seeded from the life's value and its player row; with the fire trace on it owns a recorder.
Fighter new_fighter(uint64_t seed, sim::PlayerRow player);

// The fighting step: true when the bot holds a target after its choice (it fought this tick), false otherwise
// (the upkeep ran on foot; the caller goes on with its other activities).
bool fight(Fighter& fighter, const sim::BotView& view, std::vector<sim::ControlInput>& out);

// The fire trace's observation, the life's very last step of a tick; nothing without a recorder.
void observe(Fighter& fighter, const sim::BotView& view, std::string_view label,
             const std::vector<sim::ControlInput>& out);

}  // namespace life
