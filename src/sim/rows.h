// The row types of the Sim's tables and the sums of them that records hold. A row is 64 bits wide and its type
// names its table, so a player row handed where a control-object row is wanted does not compile.
#pragma once

#include <string_view>
#include <variant>

#include "base/rows.h"
#include "base/side.h"

namespace sim {

using base::Side;

struct ControlObjectTag {
  static constexpr std::string_view table = "control_objects";
};
struct PlayerTag {
  static constexpr std::string_view table = "players";
};
struct ProjectileTag {
  static constexpr std::string_view table = "projectiles";
};
struct PlacedObjectTag {
  static constexpr std::string_view table = "placed_objects";
};

using ObjectRow = base::Row<ControlObjectTag>;      // a soldier, vehicle or other control object
using PlayerRow = base::Row<PlayerTag>;             // a human client or a bot
using ProjectileRow = base::Row<ProjectileTag>;     // a projectile, live or ended
using PlacedRow = base::Row<PlacedObjectTag>;       // a kit, bundle or simple object placed by the factory

// A projectile named by a record that lives across ticks: its row and the row's generation at the time. A row is
// handed to a later projectile some seconds after a flight ends, and its generation then counts up, so the
// reference never reaches the later projectile.
struct ProjectileRef {
  ProjectileRow row;
  uint32_t generation = 0;
  friend constexpr bool operator==(ProjectileRef, ProjectileRef) = default;
};

// What carries a supply depot: a control object or a projectile.
using Carrier = std::variant<ObjectRow, ProjectileRow>;

// Where the object factory put an object: a control-object row or a placed-object row (in this order, so the
// variant's index is the object's kind).
using ObjectRef = std::variant<ObjectRow, PlacedRow>;

}  // namespace sim
