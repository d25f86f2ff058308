// The seat records of a vehicle, kept by the seat rules and by the destruction of a vehicle with riders.
#pragma once

#include <cstdint>

#include "base/rows.h"
#include "sim/control_object.h"

namespace entry {

// Empties the seat: the vehicle's side is cleared once every seat is free (unless it keeps it), a driver's seat
// stops the engines and drops the drive inputs, a gunner's seat drops its group's inputs.
void clear_seat(base::Table<sim::ControlObject, sim::ControlObjectTag>& objects, sim::ObjectRow vehicle, uint64_t seat);

}  // namespace entry
