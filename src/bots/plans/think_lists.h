// Team think's small lists: the weighted hunting points drawn from the side's fading presence cells, the
// positions of recent enemy reports, forgetting a flag a squad gave up on, copying the vehicle records, the legs of
// a failed trip as the trace lists them, and the whole metres the traces print. Each fills a caller-kept list
// (cleared first) in the order of its input, or edits the one list it is given.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "bots/plans/leg_kind.h"
#include "bots/plans/records.h"
#include "bots/plans/squad_plans.h"
#include "bots/plans/timed_maps.h"
#include "bots/plans/trip.h"

namespace think {

using bots::Vec3;

inline constexpr float CELL_M = 32.0f;         // side of a presence cell
inline constexpr float HEAT_WEIGHT = 0.05f;    // a cell whose weights sum to more than this is hunted
inline constexpr float HEAT_RANGE_M = 1000.0f; // ... when its centre is nearer the side's centre than this
inline constexpr float HEAT_CROWD_M = 150.0f;  // units nearer than this to a cell make it count more

struct HeatPoint {
  float weight = 0;
  Vec3 point{};  // the cell's centre on the ground

  bool operator==(const HeatPoint&) const = default;
};

// The centre of a presence cell, y 0.
Vec3 cell_centre(Cell cell);
// For each cell in key order whose weights sum to more than 0.05 and whose centre lies nearer than 1000 m to the
// centre: weight (min(n / 4, 1) + 0.2) (w1 + w2), n the mates nearer than 150 m to the cell's centre, at the
// centre with the world's ground as y.
void heat_points(const Cells& cells, Vec3 centre, std::span<const bots::Mate> mates, const bots::WorldView& world,
                 std::vector<HeatPoint>& out);

// The positions of the reports less than `report_s` old.
void recent_report_points(std::span<const bots::Contact> reports, double now, double report_s,
                          std::vector<Vec3>& out);

// In place, keeping the order of the rest: drops the squad's avoid entries for the flag.
void forget_given_up(std::vector<squad::Avoid>& avoid, uint64_t flag);

// A copy of the vehicle records, each with its own seat list; the kept list's storage is reused.
void copy_vehicles(std::span<const bots::VehicleRecord> vehicles, std::vector<bots::VehicleRecord>& out);

// (travel, vehicle) of each leg of the trip, in order.
void leg_heads(const trip::Trip& trip, std::vector<trip::LegKind>& out);

// Metres cut toward zero to a whole number, saturating at the 32-bit signed limits; NaN gives 0.
int32_t whole_metres(float metres);

}  // namespace think
