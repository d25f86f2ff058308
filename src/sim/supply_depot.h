// A supply depot: a place that heals soldiers and re-arms and repairs what stands near it. A depot is fixed, or
// carried by a control object or a projectile and then follows its carrier at an offset. Depots are appended to
// the Sim's list; a depot of a row that is taken over by a new object is removed, and so are the depots of placed
// objects when the round restarts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/rows.h"
#include "sim/vectors.h"

namespace sim {

// One "addammotype" setting: rounds of one ammunition type the depot hands out.
struct AmmoSupply {
  int32_t ammo_type = 0;  // matched against a weapon's ammunition type
  float pool_cap = 0;     // rounds held at most, and at the start; -1 unlimited
  float rate = 0;         // rounds a second handed to each weapon
  float regen = 0;        // rounds a second the pool regains
};

// One "addvehicletype" setting: a vehicle the depot repairs.
struct VehicleSupply {
  std::string vehicle_name;  // compared with a vehicle's template name, ASCII case ignored
  float pool_cap = 0;        // repair points held at most, and at the start; -1 unlimited
  float repair = 0;          // hit points given per depot period
  float regen = 0;           // repair points a second the pool regains
};

// The depot's settings from its template, shared by every depot of that template.
struct DepotSettings {
  float radius = 0;         // metres
  float heal_strength = 0;  // hit points a second given to each soldier in reach; healing is on when above 0
  float heal_regen = 0;     // hit points a second the heal pool regains
  float heal_cap = 0;       // most hit points the heal pool holds
  bool works_on_soldiers = false;
  bool works_on_vehicles = false;
  std::string name;                          // the template's own name
  std::vector<AmmoSupply> ammo_types;        // in script order
  std::vector<VehicleSupply> vehicle_types;  // in script order
};

struct SupplyDepot {
  std::optional<Carrier> carrier;  // none: a fixed depot
  Vec3 offset{};          // from the carrier, in the carrier's frame
  Vec3 world_position{};
  Side team = Side::None;  // None serves everybody
  float last_pulse = 0;   // seconds; starts at the depot's phase
  bool rearms = false;    // the template hands out rounds
  bool refilled = false;  // some ammunition allowance was granted in this pulse
  int32_t heal_pool = 0;  // -1: unlimited
  float heal_amount = 0;  // per soldier in this pulse; set by the depot's own step
  std::shared_ptr<const DepotSettings> settings;
  bool gone = false;
  // The placed object whose template tree holds the depot: the round restart empties the placed objects and
  // their depots with them, so that the next round's objects do not stack new depots on the old ones.
  std::optional<PlacedRow> placed_by;
  // Per entry of the template's ammunition types: rounds left (-1 unlimited), seconds owed to the hand-out rate,
  // and the rounds each weapon may take in this pulse. The allowance is not reduced by what a weapon takes.
  std::vector<float> ammo_pools;
  std::vector<float> ammo_timers;
  std::vector<int32_t> ammo_allowance;
  std::vector<float> vehicle_pools;  // per vehicle type: repair points left; -1 unlimited
};

}  // namespace sim
