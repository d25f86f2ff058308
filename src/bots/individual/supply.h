// Supply giving: a bot that carries a medical or repair pack heals a wounded team-mate on foot, heals itself or
// repairs a damaged vehicle of its side or of nobody, the move step's heal and repair orders first. A task lasts at
// most 25 s; after one ends no new search runs for 6 s, and without one the search runs at most once a second.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bots/individual/fire_state.h"
#include "bots/individual/vehicle_state.h"
#include "sim/bot_controller.h"
#include "sim/bot_view.h"

namespace life {

inline constexpr double SUPPLY_TASK_S = 25.0;
inline constexpr double SUPPLY_REST_S = 6.0;
inline constexpr double SUPPLY_CHECK_S = 1.0;
inline constexpr float WOUNDED_BELOW = 0.8f;
inline constexpr float HEALED_ABOVE = 0.97f;
inline constexpr float SELF_HEAL_BELOW = 0.6f;
inline constexpr float SELF_HEALED_ABOVE = 0.95f;
inline constexpr float DAMAGED_BELOW = 0.9f;
inline constexpr float HEAL_REACH_M = 6.0f;

// The first kit item of that name (ASCII case ignored) when its slot lies in 1..9.
std::optional<uint64_t> kit_slot(const sim::BotView& view, std::string_view name);

// The asked-for mate when he is of the bot's side, on foot, wounded below 0.8 and nearer than 25 m.
std::optional<sim::PlayerView> asked_mate(std::span<const sim::PlayerView> players, uint64_t row,
                                          const sim::BotView& view);
// The nearest wounded mate on foot within 30 × k whom the bot's eye sees (0.3 m above his position).
std::optional<uint64_t> wounded_mate(std::span<const sim::PlayerView> players, const sim::BotView& view, float k);
// The nearest damaged object of the bot's side or of nobody within 70 × k, smaller than 25, not left alone and in
// sight; `objects` is a kept list.
std::optional<uint64_t> damaged_vehicle(const sim::BotView& view, std::span<const uint64_t> leave_alone, float k,
                                        std::vector<bot_api::SoldierView>& objects);

// One supply tick; true when `out` holds this tick's inputs.
bool seek_supply(std::vector<sim::ControlInput>& out, SupplyState& state, const sim::BotView& view,
                 std::span<const sim::PlayerView> players, const VehicleTuning& tuning,
                 std::vector<uint64_t>& leave_alone, WalkRecord& walk, FireState& fire);

}  // namespace life
