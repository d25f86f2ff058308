// One row of the Sim's placed-object table: an object made from a template that the simulation keeps as a simple
// thing with a place (a kit, a bundle, a simple object). Rows are appended by the object factory only and are
// never removed or reordered during a round; the round restart empties the table.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/firearms/weapon_state.h"

#include "sim/rows.h"
#include "sim/vectors.h"

namespace sim {

struct PlacedObject {
  std::optional<ObjectRow> carrier;     // the soldier carrying it; it moves with him
  std::optional<uint64_t> vanish_tick;  // tick at which it disappears (a dropped kit)
  std::string name;                     // the template name exactly as the caller passed it
  std::string kind;                     // the template's kind in ASCII lower case
  std::vector<firearms::WeaponState> weapons;  // a dropped kit's weapons with their ammunition, in kit order
  Vec3 position{};
  Mat3 rotation{};
  bool gone = false;  // disappeared; stays in the table until the round restart
};

}  // namespace sim
