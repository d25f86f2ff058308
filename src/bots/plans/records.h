// The records the side's planning reads: the side's players (`Mate`), its flags (`FlagInfo`), the vehicles it may
// use, the enemies it knows of (`Contact`) and the crew calls members answer (`Call`), with the `WorldView` that
// team think asks the level through. Plain values, built afresh for every think by the member tick and kept in
// the side's `Team`; positions are metres, y up, and distances between them are horizontal (x and z).
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "bots/api/seat_list.h"
#include "physics/craft_drive.h"
#include "sim/vectors.h"

namespace bots {

using craft::VehicleKind;
using sim::Vec3;

inline constexpr uint64_t NO_VEHICLE = UINT64_MAX;  // a riding player whose vehicle matched no record
inline constexpr float MAX_FLOAT = 3.4028235e38f;   // the largest finite 32-bit float: "no distance", "no ground"

// One player of the side in a tick.
struct Mate {
  uint64_t in_vehicle = 0;       // 1 when the player sits in a vehicle
  uint64_t vehicle = NO_VEHICLE; // the object row of that vehicle; meaningful only while in_vehicle is 1
  uint64_t player = 0;           // player index
  Vec3 position{};               // the vehicle's while riding
};

// One flag of the round, in the simulation's flag order.
struct FlagInfo {
  Vec3 position{};
  int32_t owner = 0;       // owning side, 0 for none
  float radius = 0;        // capture radius [m]
  uint8_t in_play = 0;     // 1 when the flag can change hands in this round
  uint8_t reachable = 0;   // 1 when its capture zone reaches ground a soldier can stand on
};

// A vehicle the side may use (its own or nobody's), as the member tick sees it.
struct VehicleRecord {
  bot_api::SeatList open_seats;      // indices of the seats that hold nobody; seat 0 is the driver's or pilot's
  uint64_t row = 0;                  // object row, the vehicle's id in trips and rides
  uint64_t seats = 0;                // entries of open_seats when the record was made
  uint64_t seat_count = 0;           // all the vehicle's seats, taken or not
  Vec3 position{};
  int32_t owner = 0;        // 0 for a vehicle nobody holds
  float health = 0;         // 0 to 1
  float size = 0;           // the vehicle's extent [m], as its record gives it
  uint8_t view_byte = 0;    // set when the vehicle's weapons are restricted; the bots only test it for zero
  uint8_t on_water = 0;     // 1 outside the terrain or where the water lies above it
  uint8_t thrust = 0;       // a Plane whose controls report a non-zero first value
  VehicleKind kind = VehicleKind::Other;
};

// Whether some seat of the vehicle holds nobody.
inline bool has_open_seat(const VehicleRecord& v) { return !v.open_seats.empty(); }
inline bool driver_seat_open(const VehicleRecord& v) {
  for (uint64_t seat : v.open_seats)
    if (seat == 0) return true;
  return false;
}

// An enemy the side knows of.
struct Contact {
  double time = 0;      // when it was last seen or reported [s]
  uint64_t id = 0;      // the enemy's player index; 0x100000 + the reporter's index for a reported vehicle
  Vec3 position{};
  uint8_t in_vehicle = 0;
};

// A crew call of a human team-mate's vehicle that members answer.
struct Call {
  std::vector<std::pair<uint64_t, uint64_t>> responders;  // (player, seat): who is sent to which seat
  std::vector<uint64_t> aboard;                           // responders seen riding the vehicle
  uint64_t vehicle = 0;                                   // object row of the calling vehicle
  double until = 0;                                       // [s]
};

// How two places lie on the level's walkable regions.
enum class Connected : uint8_t { Yes = 0, No = 1, CannotTell = 2 };

// The level as team think may ask it, for one member tick. Points are (x, y, z), ground positions (x, z).
class WorldView {
 public:
  virtual ~WorldView() = default;
  virtual Connected nav_connected(Vec3 a, Vec3 b, float radius) const = 0;
  // Whether the straight line from a to b passes over water deeper than a metre.
  virtual bool crosses_water(Vec3 a, Vec3 b) const = 0;
  // The higher of the terrain height and the water level; MAX_FLOAT below zero (-3.4028235e38) without terrain.
  virtual float ground(float x, float z) const = 0;
  virtual float water_level() const = 0;
  // Nothing overhead between the terrain + h and the terrain + 0.4 m; false without terrain.
  virtual bool open_above(float x, float z, float h) const = 0;
  // The way cost from a toward b [m of way]; none without a graph or a route field.
  virtual std::optional<float> route_cost(Vec3 a, Vec3 b, float radius) const = 0;
  // The way points from a toward b, filled into the caller's list; empty without a graph or a route field.
  virtual void route(Vec3 a, Vec3 b, float p, float q, std::vector<Vec3>& way) const = 0;
};

}  // namespace bots
