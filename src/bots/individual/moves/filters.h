// The move step's candidate filters and input filters: the order of player views by distance, the object in the
// bot's way, the object to care for, the stationary weapons worth boarding, the own flags' positions, the present
// entries of optional slots, and four filters that drop control inputs by index. All are pure; lists are filled or
// edited in place so that nothing allocates once they have their room.
#pragma once

#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "bots/api/views.h"
#include "bots/body/path_graph.h"
#include "sim/bot_controller.h"
#include "sim/bot_view.h"

namespace moves {

inline constexpr uint64_t NO_ROW = ~uint64_t{0};   // an optional row slot with all bits set holds none
inline constexpr float BLOCK_MARGIN_M = 2.5f;      // an object is in the way within its size + this
inline constexpr float CARE_RANGE_M = 60.0f;
inline constexpr float CARE_MAX_SIZE_M = 25.0f;
inline constexpr float CARE_FAVOURED_BELOW = 0.9f;  // the favoured row is cared for below this health ...
inline constexpr float CARE_OTHER_BELOW = 0.6f;     // ... any other occupied one below this
inline constexpr float STATIC_RANGE_M = 20.0f;
inline constexpr float STATIC_MIN_HEALTH = 0.3f;
inline constexpr float STATIC_MAX_RAISE_M = 6.0f;   // a stationary weapon this high above the terrain still counts

// Nearer to the bot first (horizontal distance, floats in their total order), then the lower player row.
std::weak_ordering nearer_player(const sim::BotView& view, const sim::PlayerView& a, const sim::PlayerView& b);

// The index in `objects` of the nearest one that is not `skipped`, lies within its size + 2.5 m of the bot and
// ahead along (dx, dz); the first of equally near ones.
std::optional<size_t> blocking_object(const sim::BotView& view, std::span<const bot_api::SoldierView> objects,
                                      std::optional<sim::ObjectRow> skipped, float dx, float dz);

// The index of the nearest object to care for (own side, or neutral when favoured; alive; smaller than 25 m;
// within 60 m; below 0.9 health when favoured, else occupied and below 0.6); the lower row of equally near ones.
std::optional<size_t> care_target(const sim::BotView& view, std::span<const bot_api::SoldierView> objects,
                                  std::optional<sim::ObjectRow> favoured);

// Whether one object passes usable_statics: stationary, nobody drives it, of the bot's side or none, above 0.3
// health, not yet tried, within 20 m and at most 6 m above the terrain. A scan that tests each entry keeps the
// list whole, so that its entries keep their seat lists' room.
bool usable_static(const sim::BotView& view, const bot_api::SoldierView& o, std::span<const uint64_t> tried);

// Keeps, in order, the objects that pass usable_static.
void usable_statics(const sim::BotView& view, std::vector<bot_api::SoldierView>& objects,
                    std::span<const uint64_t> tried);

// The positions of the flags the bot's side holds, in flag order, into `out`.
void own_flag_positions(const sim::BotView& view, std::span<const bot_api::FlagView> flags,
                        std::vector<sim::Vec3>& out);

// The present entries, in order, into `out`; a row slot is absent when it holds NO_ROW.
void present_points(std::span<const std::optional<body::GroundPoint>> slots, std::vector<body::GroundPoint>& out);
void present_rows(std::span<const uint64_t> slots, std::vector<uint64_t>& out);

// Each drops every input with an index of its set, keeping the rest in order.
void drop_yaw(std::vector<sim::ControlInput>& inputs);             // 0
void drop_use_and_menu(std::vector<sim::ControlInput>& inputs);    // 10 and 14 to 22
void drop_yaw_and_crouch(std::vector<sim::ControlInput>& inputs);  // 0 and 29
void drop_yaw_and_throttle(std::vector<sim::ControlInput>& inputs);  // 0 and 3

}  // namespace moves
