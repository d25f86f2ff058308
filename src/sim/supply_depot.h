// A supply depot: a place that heals soldiers and re-arms and repairs what stands near it. A depot is fixed, or
// carried by a control object or a projectile and then follows its carrier at an offset. Depots are appended to
// the Sim's list; a depot of a row that is taken over by a new object is removed, and so are the depots of placed
// objects when the round restarts.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "sim/rows.h"
#include "sim/vectors.h"

namespace sim {

// The depot's settings from its template, shared by every depot of that template.
struct DepotSettings {
  float radius = 0;         // metres
  float heal_strength = 0;  // hit points a second given to each soldier in reach; healing is on when above 0
  float heal_regen = 0;     // hit points a second the heal pool regains
  float heal_cap = 0;       // most hit points the heal pool holds
  bool works_on_soldiers = false;
  bool works_on_vehicles = false;
};

struct SupplyDepot {
  std::optional<Carrier> carrier;  // none: a fixed depot
  Vec3 offset{};          // from the carrier, in the carrier's frame
  Vec3 world_position{};
  Side team = Side::None;  // None serves everybody
  float last_pulse = 0;   // seconds; starts at the depot's phase
  bool rearms = false;
  bool refilled = false;  // the pools were refilled this pulse
  int32_t heal_pool = 0;  // -1: unlimited
  float heal_amount = 0;  // per soldier in this pulse; set by the depot's own step
  std::shared_ptr<const DepotSettings> settings;
  bool gone = false;
  // The placed object whose template tree holds the depot: the round restart empties the placed objects and
  // their depots with them, so that the next round's objects do not stack new depots on the old ones.
  std::optional<PlacedRow> placed_by;
};

}  // namespace sim
