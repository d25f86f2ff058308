// The seat records of a vehicle: clearing a seat lets go of its rider's hold on the vehicle (its side, the
// driver's engines and inputs, the gunners' group inputs).
#include "sim/seat_records.h"

namespace entry {

void clear_seat(base::Table<sim::ControlObject, sim::ControlObjectTag>& objects, sim::ObjectRow vehicle, uint64_t seat) {
  sim::ControlObject& v = objects[vehicle];
  base::row(v.occupants, seat, "occupants").reset();
  if (!v.dont_clear_team_on_exit) {
    bool all_free = true;
    for (const auto& o : v.occupants) all_free = all_free && !o;
    if (all_free) v.team = sim::Side::None;
  }
  if (seat == 0) {
    v.driver.reset();
    for (sim::CraftPart& p : v.mover.craft.parts) {
      if (sim::EnginePart* e = sim::engine_of(p)) {
        e->state.running = false;
        e->state.reversing = false;
        e->state.overheated = false;
      }
    }
    for (float& value : v.mover.craft.inputs) value = 0;
    // An empty vehicle grips in every direction again, so it does not roll away.
    for (sim::MoverPart& p : v.mover.parts) {
      if (p.contact_flag & sim::GRIP_ROLL_WHEN_OCCUPIED) p.contact_flag = sim::GRIP_ROLL_WHEN_OCCUPIED;
    }
  } else if (seat - 1 < v.mover.craft.group_inputs.size()) {
    for (float& value : v.mover.craft.group_inputs[static_cast<size_t>(seat - 1)]) value = 0;
  }
}

}  // namespace entry
