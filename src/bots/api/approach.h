// Steering a bot's soldier on foot to a seat of a vehicle (or to any control object): the nearest entry point of
// the seat, mouse look toward it, walking round the object when the bot stands on its far side, and "c_PIUse" on
// arrival. The inputs are always the same seven, in one order, so that each tick overwrites the last.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/bot_controller.h"
#include "sim/bot_view.h"
#include "sim/rows.h"
#include "sim/vectors.h"

namespace sim {
struct Sim;
}

namespace bot_api {

inline constexpr size_t APPROACH_INPUTS = 7;
inline constexpr float ARRIVE_AT_CENTRE_SQ = 7.84f;  // 2.8 m round an object without usable entry points
inline constexpr float TURN_ON_SPOT_DEG = 60.0f;     // wider turns stop the walk
inline constexpr float SLOW_WITHIN_SQ = 25.0f;       // half throttle within 5 m
inline constexpr float LOOK_LIMIT = 10.0f;           // mouse look per tick, each way
inline constexpr float LOOK_GAIN = 0.4f;             // share of the angle turned per tick: look = angle × 0.4 / 3

// Input indices of the game's list that the steering writes.
inline constexpr uint64_t INPUT_YAW = 0, INPUT_THROTTLE = 3, INPUT_LOOK_X = 4, INPUT_LOOK_Y = 5, INPUT_FIRE = 8,
                          INPUT_ACTION = 9, INPUT_USE = 10;

// A ground point (x, z).
struct Flat {
  float x = 0;
  float z = 0;
};

// The point beside object B to walk to when soldier A stands on B's far side from goal C, or none: at right angles
// to the direction toward the soldier, on the goal's side, 1.5 m beyond max(|C - B|, 0.8 × size).
std::optional<Flat> detour_point(Flat a, Flat b, Flat c, float size);

// The seven inputs that walk soldier `soldier` toward seat `seat` of `target` (seat 0 when it has no such seat),
// into `out` (cleared first). The rows must be valid control-object rows.
void approach_inputs(const sim::Sim& sim, sim::ObjectRow soldier, sim::ObjectRow target, uint64_t seat,
                     uint8_t use, bool detour, std::vector<sim::ControlInput>& out);

// The same for the bot's own soldier, without detour (`approach`, `approach_first` at seat 0) or with it
// (`approach_around`); nothing when the bot's player has no soldier.
void approach(const sim::BotView& view, sim::ObjectRow target, uint64_t seat, uint8_t use,
              std::vector<sim::ControlInput>& out);
void approach_first(const sim::BotView& view, sim::ObjectRow target, uint8_t use, std::vector<sim::ControlInput>& out);
void approach_around(const sim::BotView& view, sim::ObjectRow target, uint64_t seat, uint8_t use,
                     std::vector<sim::ControlInput>& out);

}  // namespace bot_api
