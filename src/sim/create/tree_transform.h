// Frames of the nodes of an object template tree: a child placed by its offset and (yaw, pitch, roll) under its
// parent's frame, in 32-bit floats. The seat, sonar and radius readers walk trees with it; their frames are the
// vehicle's own, the walk starting at the origin with the identity rotation.
#pragma once

#include "base/vec3.h"
#include "sim/vectors.h"

namespace create {

// A position and a rotation stored as three columns (the images of the local x, y and z axes): a local point
// (x, y, z) lies at position + x·column 0 + y·column 1 + z·column 2.
struct Transform {
  sim::Vec3 position{};
  sim::Mat3 rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};

  friend bool operator==(const Transform&, const Transform&) = default;
};

// The frame of a child at `offset` [m] turned by `rotation_deg` (yaw about y, then pitch about x, then roll about
// z) under `parent`.
Transform child_transform(const Transform& parent, const base::Vec3d& offset, const base::Vec3d& rotation_deg);

// Where the local point `local` of the frame lies: its position + rotation · local.
sim::Vec3 point_in(const Transform& frame, sim::Vec3 local);

}  // namespace create
