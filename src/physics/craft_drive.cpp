// Drive of contact parts and the vehicles' contact step. A demand that names no engine goes to the vehicle's
// first engine; a part whose walk up the parent links meets no engine uses the body's default drive.
#include "physics/craft_drive.h"

#include "physics/craft_step.h"

namespace craft {
namespace {

// Maps engine state to the drive of contact parts, and grip demands back to engine load. For each
// object, contact_tick first has part_contact set the drives, then the part pass works with them
// and gets the demand list, and deliver_wheel_demands hands the demands to engine_load. A drive
// names its engine by position in the parts list, so that list must keep its order between these
// steps.
sim::DriveInfo drive_of(const sim::EnginePart& e, uint64_t index) {
  return {.drive_ratio = ratio(e.differential * 3.5f, gear_ratio(e)),
          .output = e.state.output,
          .rpm_share = e.state.rpm_share,
          .gear_timer = e.state.gear_timer,
          .reversing = e.state.reversing,
          .kind = (e.engine_type & sim::ENGINE_TRACKS) ? sim::DriveKind::Tracked : sim::DriveKind::Wheeled,
          .engine = index};
}

}  // namespace

sim::DriveInfo default_drive(const sim::Craft& craft) {
  for (uint64_t i = 0; i < craft.parts.size(); ++i) {
    if (const sim::EnginePart* e = sim::engine_of(craft.parts[i])) return drive_of(*e, i);
  }
  return {};
}

// With fewer than two engines the parts' own drives are left untouched and only the returned
// default counts.
sim::DriveInfo part_contact(sim::Mover& mover) {
  const std::vector<sim::CraftPart>& parts = mover.craft.parts;
  size_t engines = 0;
  for (const sim::CraftPart& p : parts) engines += sim::engine_of(p) ? 1 : 0;
  if (engines >= 2) {
    for (sim::MoverPart& part : mover.parts) {
      // Cleared before the walk, so a part that reaches no engine does not keep the drive of an
      // earlier tick.
      part.drive = {};
      if (!part.moving_part) continue;
      std::optional<uint64_t> at = part.moving_part->index;
      // A walk never takes more steps than there are parts, so a bad parent link cannot loop.
      for (size_t steps = 0; at && *at < parts.size() && steps <= parts.size(); ++steps) {
        if (const sim::EnginePart* e = sim::engine_of(parts[*at])) {
          part.drive = drive_of(*e, *at);
          break;
        }
        at = parts[*at].parent;
      }
    }
  }
  return default_drive(mover.craft);
}

void deliver_wheel_demands(std::vector<sim::CraftPart>& parts, const std::vector<contact::WheelDemand>& demands) {
  for (const contact::WheelDemand& d : demands) {
    sim::EnginePart* engine = nullptr;
    if (d.engine) {
      // An index past the list leaves the pointer null and the demand is dropped; it does not fall
      // back to the first engine.
      if (*d.engine < parts.size()) engine = sim::engine_of(parts[*d.engine]);
    } else {
      for (sim::CraftPart& p : parts) {
        if ((engine = sim::engine_of(p))) break;
      }
    }
    if (engine) engine_load(*engine, d.demand, d.axis);
  }
}

void contact_tick(base::Table<sim::ControlObject, sim::ControlObjectTag>& objects, float dt) {
  std::vector<contact::WheelDemand> demands;
  contact_tick(objects, dt, demands);
}

void contact_tick(base::Table<sim::ControlObject, sim::ControlObjectTag>& objects, float dt,
                  std::vector<contact::WheelDemand>& demands) {
  for (uint64_t r = 0; r < objects.size(); ++r) {
    sim::ControlObject& o = objects[sim::ObjectRow(r)];
    if (o.removed || o.in_vehicle || o.mover.inert) continue;
    // Reads and clears the mark in one step, so it exempts the body for one tick. Objects skipped
    // above keep theirs.
    const bool done = std::exchange(o.contacts_done, false);
    if (!done) {
      const sim::DriveInfo drive = part_contact(o.mover);
      const std::optional<sim::DriveInfo> handed =
          drive.kind == sim::DriveKind::None ? std::nullopt : std::optional(drive);
      contact::part_pass(o.mover, contact::GRAVITY, dt, handed, demands);
      // Delivered before the next object is visited, because the engine indices refer to this
      // mover's parts.
      deliver_wheel_demands(o.mover.craft.parts, demands);
    } else if (o.mover.body.rest_counter > 0) {
      for (sim::MoverPart& part : o.mover.parts) contact::attachment_spring(part, o.mover.body, contact::GRAVITY, dt);
    }
  }
}

}  // namespace craft
