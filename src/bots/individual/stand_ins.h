// Stand-ins for the sapper body until it lands: its record with the one clock the life reads, its view of the
// life, and the three calls answering nothing (no setup, no tick of its own, no stop of a vehicle). The names and
// signatures are those the sapper body will have, so the life needs no change when it replaces this file.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "bots/body/world.h"
#include "bots/individual/fire_state.h"
#include "bots/individual/random.h"
#include "bots/individual/vehicle_state.h"
#include "sim/bot_controller.h"
#include "sim/bot_view.h"

namespace sapper {

using body::GroundPoint;
using body::WorldPoint;

struct SapperState {
  double board_after = 0;  // no vehicle search before this time [s]
};

// The life's objective as the sapper reads and writes it.
struct Objective {
  std::optional<uint64_t> flag;
  bool enemy_holds = false;
  sim::Side owner = sim::Side::None;
  std::optional<GroundPoint> point;
};

// What the sapper reads and writes of its life besides its own record.
struct LifeParts {
  const life::VehicleTuning& tuning;
  body::BodyWorld& world;
  life::FireState& fire;
  std::vector<WorldPoint>& way;
  life::WalkRecord& walk;
  life::VehicleState& vehicle;
  Objective& objective;
  uint8_t& board_toggle;
  bool no_boarding = false;
};

// Declines every tick.
bool step(SapperState& state, const sim::BotView& view, const LifeParts& parts, bool engaged,
          std::vector<sim::ControlInput>& out);
// Plans nothing.
void init(SapperState& state, const sim::BotView& view, life::RandomStream& random, const life::VehicleTuning& tuning);
// Never stops a vehicle.
bool leave_check(SapperState& state, const sim::BotView& view, const sim::SeatView& seat);

}  // namespace sapper
