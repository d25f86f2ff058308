// The seats of a vehicle as read from its PlayerControlObject template. Positions and frames are in the
// vehicle's own frame; seat 0 is the driver's. A seat is referred to by (vehicle row, seat number).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/rows.h"
#include "sim/vectors.h"

namespace sim {

// A point from which a soldier may enter the seat, with its own entry radius ("setEntryRadius").
struct EntryPoint {
  Vec3 position{};
  float radius = 0;  // metres
};

// The soldier's animation states while seated.
struct SeatAnimation {
  std::string lower_body;  // lower-body state name
  std::string upper_body;  // upper-body state name
  bool flag = false;
};

// Present when "hasRestrictedExit" is set: the frame in which the exit probe is tested.
struct RestrictedExit {
  Vec3 origin{};
  Mat3 axes{};
  Vec3 probe{};  // (a, b, c) in the frame above
};

struct SeatDef {
  std::string name;  // the seat's PlayerControlObject template
  std::vector<EntryPoint> entry_points;
  std::optional<SeatAnimation> animation;
  std::optional<RestrictedExit> restricted_exit;
  std::optional<Vec3> submerged_point;  // "subPos": the seat cannot be left while this point is under water
  Vec3 exit_location{};                 // "setSoldierExitLocation", in the seat's own frame
  Vec3 exit_point{};                    // the exit location in the vehicle's frame
  float exit_speed_mod = 1.0f;          // "exitSpeedMod": share of the vehicle's velocity the soldier keeps
  Vec3 seat_position{};                 // where the seated soldier is placed
  bool art_position = false;            // "artPos"
  bool sonar_position = false;          // "sonarPos"
};

// A seat of a vehicle: the vehicle's control-object row and the seat number in it.
struct SeatRef {
  ObjectRow vehicle;
  uint64_t seat = 0;
};

}  // namespace sim
