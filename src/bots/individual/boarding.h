// Vehicle boarding of a bot on foot: which vehicles it may take (empty or friendly ones near it, aircraft when it
// may fly, enemy or neutral ones in capture mode), the choice kept across ticks, the walk to the seat's entry with
// "c_PIUse", and giving the choice up when it takes too long. A vehicle given up on joins the rows left alone.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "bots/api/views.h"
#include "bots/individual/vehicle_state.h"
#include "sim/bot_controller.h"
#include "sim/bot_view.h"

namespace life {

inline constexpr double BOARD_RETRY_S = 8.0;
inline constexpr double CAPTURE_RETRY_S = 2.0;
inline constexpr double STALL_NEAR_S = 16.0;
inline constexpr double STALL_S = 8.0;
inline constexpr double GROUND_CHOICE_S = 30.0;
inline constexpr double AIRCRAFT_CHOICE_S = 75.0;
inline constexpr float CANDIDATE_M = 100.0f;
inline constexpr float AIRCRAFT_CANDIDATE_M = 280.0f;
inline constexpr float STILL_CANDIDATE_M = 90.0f;
inline constexpr float DRIVEN_CANDIDATE_M = 25.0f;
inline constexpr float ENEMY_SEEN_M = 100.0f;

// What the vehicle tests read besides the object view.
struct BoardContext {
  const sim::BotView& view;
  const VehicleState& state;
  const VehicleTuning& tuning;
  std::span<const sim::Vec3> enemies;      // enemy_positions, in capture mode
  std::span<const sim::Vec3> enemy_flags;  // enemy_flag_positions, in capture mode
  std::span<const sim::Vec3> mates;        // mate_positions
};

bool vehicle_usable(const BoardContext& context, const bot_api::SoldierView& o);
bool capture_ok(const BoardContext& context, const bot_api::SoldierView& o);
bool vehicle_candidate(const BoardContext& context, const bot_api::SoldierView& o);

// Players of another side within 100 m whose position raised 1.2 m the bot's eye sees, in player order.
void enemy_positions(std::span<const sim::PlayerView> players, const sim::BotView& view, std::vector<sim::Vec3>& out);
// Players of the bot's side not in a vehicle, in player order.
void mate_positions(std::span<const sim::PlayerView> players, const sim::BotView& view, std::vector<sim::Vec3>& out);
// Flags whose owner is neither nobody nor the bot's side, in flag order.
void enemy_flag_positions(std::span<const bot_api::FlagView> flags, const sim::BotView& view,
                          std::vector<sim::Vec3>& out);
// Indices of the objects that pass vehicle_candidate, in row order.
void candidates(std::span<const bot_api::SoldierView> objects, const BoardContext& context, std::vector<size_t>& out);

// One boarding call; true when `out` holds this tick's inputs (the seven of the seat approach). `toggle` flips at
// every approach tick.
bool board_vehicle(std::vector<sim::ControlInput>& out, VehicleState& state, const sim::BotView& view,
                   const VehicleTuning& tuning, uint8_t& toggle);

}  // namespace life
