// The seats of a vehicle as read from its PlayerControlObject template tree: one SeatTemplate per
// PlayerControlObject node, seat 0 the driver's (the root). Positions and frames are in the vehicle's own frame
// unless a field says otherwise. A seat is referred to by (vehicle row, seat number).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/create/tree_transform.h"
#include "sim/rows.h"
#include "sim/vectors.h"

namespace sim {

// A point from which a soldier may enter the seat, with its own entry radius ("setEntryRadius").
struct SeatEntryPoint {
  Vec3 position{};
  float radius = 3.0f;  // metres

  friend bool operator==(const SeatEntryPoint&, const SeatEntryPoint&) = default;
};

// The soldier's animation states while seated.
struct SeatAnimation {
  std::string lower_body;  // lower-body state name
  std::string upper_body;  // upper-body state name
  bool half_body = false;

  friend bool operator==(const SeatAnimation&, const SeatAnimation&) = default;
};

struct SeatTemplate {
  std::vector<SeatEntryPoint> entry_points;  // the EntryPoint nodes under the seat's node, depth first
  std::string name;                          // the seat node's template name
  std::optional<SeatAnimation> animation;    // none: the seat shows no soldier
  // "hasRestrictedExit": the seat node's own frame, in which `exit_location` is the exit probe; a blocked exit
  // is tried mirrored at (-x, y + 0.5, z) of that frame.
  std::optional<create::Transform> restricted_exit;
  Vec3 exit_location{};              // "setSoldierExitLocation", in the seat node's own frame
  std::optional<Vec3> sub_position;  // "subPos": the exit location raised by 0.5 m; no exit while it is under water
  Vec3 exit_point{};                 // the exit location: where a leaving soldier is put
  float exit_speed_mod = 1.0f;       // "exitSpeedMod": share of the vehicle's velocity the soldier keeps
  Vec3 seat_position{};              // where the seated soldier is placed
  bool art_position = false;         // "artPos"
  bool sonar_position = false;       // "sonarPos"

  friend bool operator==(const SeatTemplate&, const SeatTemplate&) = default;
};

// A seat of a vehicle: the vehicle's control-object row and the seat number in it.
struct SeatRef {
  ObjectRow vehicle;
  uint64_t seat = 0;
};

}  // namespace sim
