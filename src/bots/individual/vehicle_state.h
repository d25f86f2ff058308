// The records a bot's life keeps for its vehicles, its supply packs and its walk beside the walker's way list: the
// boarding's choice and clocks, the driver's stall and shore state and switches, the rows the bot leaves alone,
// the heal and repair task, and the walk record's validity, goal, stall mark and clocks. Created clear with the
// life; their lists keep their room from tick to tick.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "bots/api/views.h"
#include "bots/body/path_graph.h"
#include "sim/vectors.h"

namespace life {

using body::GroundPoint;
using body::WorldPoint;

// The three values of the level's tuning that the vehicle activities read; the level "berlin" clears both switches
// and gives the settle time 280 s.
struct VehicleTuning {
  bool keep_vehicles = true;  // the first switch: bots keep and prefer vehicles
  bool lay_mines = true;      // the sapper switch
  float settle_time = 0;      // [s]; the driver shortens its arrival at a flag only while it is 0 or less
};
VehicleTuning vehicle_tuning(std::string_view level_name);

// A shore point that a queued way search was asked for, and the objective it serves.
struct ShoreDetour {
  GroundPoint goal{};
  GroundPoint point{};
};

struct VehicleState {
  // Boarding.
  bool retry_set = false;
  double retry_at = 0;             // earliest next choice [s]
  bool chosen = false;
  uint64_t chosen_row = 0;         // the vehicle approached
  uint64_t life_flags = 0;         // the life's own word; boarding and driver leave it
  std::optional<double> stuck_since;   // driver: no way and no water crossing since [s]
  std::optional<double> blocked_since; // driver: next way point unreachable since [s]
  std::vector<uint64_t> leave_alone;   // object rows not taken or targeted again in this life, each once
  std::vector<uint64_t> reserved;      // rows vehicle_usable refuses (the move step's, at most 8)
  std::optional<std::vector<uint64_t>> allowed;  // side-0 rows capture mode may take
  double wait_until = 0;           // the capture search's clock [s]
  double chosen_at = 0;            // [s]
  double moved_at = 0;             // the bot last moved 1 m (ground) [s] ...
  sim::Vec3 moved_from{};          // ... from here
  double last_call = 0;            // the previous approach tick [s]
  uint64_t mines_seen = 0;         // driver: side mines the last way search knew of
  std::optional<ShoreDetour> shore;
  uint8_t capture = 0, capture_any = 0, capture_chosen = 0;
  uint8_t aircraft_ok = 0;
  uint8_t aircraft_only = 0;
  uint8_t bold = 0, detour = 0, swims = 0, reach_checks = 0;
  uint8_t straight = 0, to_shore = 0, no_shore_way = 0;
  // Working lists of the boarding, the driver and the sapper, refilled by each use.
  std::vector<GroundPoint> mines;          // the copy of the side's mines
  std::vector<GroundPoint> ground_way;     // a ground way as a search answers it
  std::vector<sim::Vec3> mate_points;
  std::vector<sim::Vec3> enemy_points;
  std::vector<sim::Vec3> enemy_flag_points;
  std::vector<bot_api::SoldierView> objects;   // the object views of all rows
  std::vector<bot_api::FlagView> flags;
  std::vector<size_t> candidates;              // indices into `objects`, in row order
};

// The walk record's fields besides the walker's way list (WalkerState::way), shared by the walker, the driver and
// the sapper's walk.
struct WalkRecord {
  bool valid = false;
  GroundPoint goal{};          // where the kept way leads
  uint8_t strict = 0;          // the sapper gives up where the way fails
  GroundPoint mark{};          // the stall mark ...
  double mark_at = 0;          // ... and its time [s]
  double hold_until = 0;       // the driver pauses until [s]
  double replan_at = 0;        // no new search before, while there is no way point [s]
};

enum class SupplyTask : int64_t { None = -1, HealMate = 0, HealSelf = 1, Repair = 2 };

struct SupplyState {
  uint64_t heal_order = 0;     // 1: heal player heal_player (the move step's)
  uint64_t heal_player = 0;
  uint64_t repair_order = 0;   // 1: repair object repair_object
  uint64_t repair_object = 0;
  SupplyTask task = SupplyTask::None;
  uint64_t target = 0;         // player row (HealMate) or object row (Repair)
  double started = 0;          // [s]
  double next_check = 0;       // [s]
  std::vector<bot_api::SoldierView> objects;  // the search's object views, refilled
  bot_api::SoldierView object;                // the chosen vehicle's view, refilled
};

inline bool contains_row(const std::vector<uint64_t>& rows, uint64_t row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}
// Adds the row unless the list holds it already.
inline void add_row(std::vector<uint64_t>& rows, uint64_t row) {
  if (!contains_row(rows, row)) rows.push_back(row);
}

}  // namespace life
