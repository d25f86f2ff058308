// The moving body of a soldier, a vehicle or a projectile: one rigid body, the parts that touch the ground, the
// water and each other, and the vehicle physics that pushes it. Every body field lives here once; the control
// object and the projectile hold a Mover, never copies of its fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/body.h"
#include "sim/craft.h"
#include "sim/shared_name.h"


namespace sim {

struct Mover {
  SharedName name;     // the template name, shared by the contacts that name the body
  Craft craft;         // its parts list is the vehicle physics' moving parts
  BodyState body;
  std::vector<MoverPart> parts;
  uint64_t id = 0;     // identity written into contact logs
  float radius = 0;    // bounding radius, metres
  // The tick settles the body only when both are clear: `fixed` marks objects without mobile physics (they never
  // move and take no share of an impulse), `inert` bodies the contact pass leaves out.
  bool fixed = false;
  bool inert = false;
};

// True when one of the parts is a soldier's body: such a body never turns by itself.
inline bool has_soldier_body(const Mover& mover) {
  for (const MoverPart& p : mover.parts) {
    if (p.soldier_body) return true;
  }
  return false;
}

}  // namespace sim
