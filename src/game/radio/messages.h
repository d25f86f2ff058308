// The fixed catalogue of radio messages and the menu table that turns a client's (menu, item) choice into a team
// message, a local message or an order about a control point. A message is known by its name, number and scope
// together.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "sim/radio.h"

namespace radio {

using sim::RadioMessage;
using sim::RadioScope;

// What the speaker sits in, as the menu table distinguishes it.
enum class VehicleClass : uint8_t { OnFoot = 0, Vehicle = 1, Winged = 2, Floating = 3 };

// An order to attack or defend a control point: its index, or none for the one nearest to the speaker.
struct Order {
  std::optional<uint64_t> point;
};

// None when the pair names nothing.
std::optional<std::variant<RadioMessage, Order>> message_name(uint32_t menu, uint32_t item, VehicleClass vehicle);

// The catalogue's message of that scope and number; none when the catalogue has no such entry.
std::optional<RadioMessage> catalogue(RadioScope scope, uint64_t number);
// The name of that catalogue entry; empty when the catalogue has no such entry. Makes nothing.
std::string_view catalogue_name(RadioScope scope, uint64_t number);

inline constexpr uint64_t ATTACK = 21;  // team scope
inline constexpr uint64_t DEFEND = 22;  // team scope

}  // namespace radio
