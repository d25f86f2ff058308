// The ground-vehicle driver: steers a tank, car, boat or amphibious vehicle from seat 0 toward the life's
// objective along a way over the bodies' graphs that keeps off the side's mines, crosses water where the vehicle
// swims, holds while a team-mate stands in front, backs out of a stall and pauses now and then in a fight. It
// appends yaw and throttle to the tick's inputs, or nothing.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "bots/body/world.h"
#include "bots/individual/random.h"
#include "bots/individual/vehicle_state.h"
#include "sim/bot_controller.h"
#include "sim/bot_view.h"

namespace driver {

using body::GroundPoint;

inline constexpr float ARRIVE_M = 25.0f;
inline constexpr float FLAG_ARRIVE_SHARE = 0.6f;
inline constexpr uint8_t OBJECTIVE_FLAG = 1;          // the objective kind of a flag to take
inline constexpr double REPLAN_S = 10.0;
inline constexpr double BLOCKED_S = 3.0;
inline constexpr float PRUNE_M = 12.0f;
inline constexpr float LAST_POINT_M = 8.0f;
inline constexpr float SHORE_MIN_M = 12.0f;
inline constexpr float SHORE_SAMPLE_M = 10.0f;
inline constexpr uint64_t MAX_SHORE_SAMPLES = 4096;
inline constexpr float MATE_AHEAD_COS = 0.7f;
inline constexpr float MATE_AHEAD_M = 12.0f;
inline constexpr float BOLD_LANE_M = 2.5f;
inline constexpr double BACK_OUT_S = 5.0;
inline constexpr double BACK_OUT_END_S = 7.0;
inline constexpr float STALL_M = 3.0f;
inline constexpr float FAST_SQ = 169.0f;               // (13 m/s)²
inline constexpr float MINE_DISC_M = 10.0f;            // the way searches keep this far from a side mine
inline constexpr float MINE_CLEAR_M = 13.0f;           // a goal stepped out of a mine's disc ends this far from it

// The objective the life chose: its kind, point and radius.
struct Objective {
  uint8_t kind = 0;
  GroundPoint point{};
  float radius = 0;
};

// What a drive reads and writes of the life besides the vehicle record.
struct DriveParts {
  life::RandomStream& random;
  const life::VehicleTuning& tuning;
  body::BodyWorld& world;
  std::vector<body::WorldPoint>& way;  // the walk record's way points (y NaN where only the ground is known)
  life::WalkRecord& walk;
};

// One tick of driving for the bot in seat 0 of `seat`; inputs are appended to `out`. Draws: with `engaged` one,
// and a second when the first starts a pause.
void drive(life::VehicleState& state, const sim::BotView& view, const sim::SeatView& seat,
           std::vector<sim::ControlInput>& out, const DriveParts& parts, bool engaged, const Objective& objective);

// The goal a way search is asked for. A goal inside a side mine's disc would make the search give up keeping off
// the mines, so it steps back along the straight line toward the driver until it lies MINE_CLEAR_M from each mine
// whose disc held it, and no further than the driver. Any other goal, or a driver on the goal, keeps it.
GroundPoint mine_clear_goal(GroundPoint driver, GroundPoint goal, std::span<const GroundPoint> mines);

// The water way's cell test: the terrain has a height at the point and the water level + 2 lies above it. Its
// context is the Level.
bool water_ok(const body::AreaFilter& filter, GroundPoint p);
body::AreaFilter water_filter(const sim::Level& level);

// The last land sample before water on the straight line from `from` to `to`, sampled every 10 m (none for a
// non-finite length, at most 4096 samples): `water` says whether any sample lay more than 1.5 m under the water.
struct ShoreSample {
  bool water = false;
  GroundPoint shore{};
};
ShoreSample shore_sample(const sim::Level& level, GroundPoint from, GroundPoint to);

}  // namespace driver
