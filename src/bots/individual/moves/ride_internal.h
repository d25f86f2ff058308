// Helpers shared by the vehicle rules of the move step: the kinds that drive on the ground or fly, the side test of
// a vehicle and a look-up of one object view into a kept slot.
#pragma once

#include "bots/api/views.h"
#include "sim/bot_view.h"
#include "sim/craft.h"

namespace moves {

inline bool ground_kind(craft::VehicleKind kind) {
  return kind == craft::VehicleKind::Tank || kind == craft::VehicleKind::Car || kind == craft::VehicleKind::Walker;
}

// Of the bot's side or of none.
inline bool side_ok(const sim::BotView& view, const bot_api::SoldierView& o) {
  return o.team == view.team || o.team == sim::Side::None;
}

// True when nobody but the driver sits in the vehicle: fewer than seat count - 1 seats taken.
inline bool no_riders(const bot_api::SoldierView& vehicle) {
  return vehicle.seat_count == 0 || !(vehicle.free_seats.size() + 1 < vehicle.seat_count);
}

}  // namespace moves
