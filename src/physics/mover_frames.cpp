// Part frames of a Mover: each part that lies inside a moving craft part follows that part's pose of the moment;
// a part whose pose equals its rest rotation exactly keeps its rest frame, so a still turret leaves no drift.
#include "physics/mover_frames.h"

#include "physics/craft_step.h"
#include "sim/frames.h"

namespace mover {

void update_frames(sim::Mover& mover) {
  std::vector<craft::PartPose> poses;
  update_frames(mover, poses);
}

void update_frames(sim::Mover& mover, std::vector<craft::PartPose>& poses) {
  bool any = false;
  for (const sim::MoverPart& p : mover.parts) any = any || p.moving_part.has_value();
  if (!any) return;
  craft::part_poses(mover.craft.parts, sim::IDENTITY3, sim::Vec3{}, false, true, poses);
  for (sim::MoverPart& p : mover.parts) {
    if (!p.moving_part || p.moving_part->index >= poses.size()) continue;
    const craft::PartPose& f = poses[p.moving_part->index];
    const sim::Mat3 r = sim::multiply(f.child_frame, p.moving_part->frame.rotation);
    if (r == p.placement.rotation) {
      p.frame = p.placement;
    } else {
      p.frame = {.rotation = r, .position = f.child_position + sim::multiply(f.child_frame, p.moving_part->frame.position)};
    }
  }
}

}  // namespace mover
