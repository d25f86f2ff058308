// What the projectile hit tests share: the sphere test that rejects an obstacle or object cheaply, and the rule
// that keeps the best hit of a segment (the one farthest from its end, the earlier one on a tie).
#pragma once

#include <algorithm>
#include <optional>
#include <utility>

#include "sim/projectile.h"
#include "sim/segment_queries.h"

namespace projectile::internal {

// The cheap sphere test before an obstacle's mesh or an object's parts, as the level's segment questions have it.
using sim::sphere_reaches;

// The best hit so far of a step: a candidate replaces it only when it lies strictly farther from the segment's
// end, that is nearer to where the projectile came from.
struct Best {
  sim::Vec3 end;
  std::optional<sim::ProjectileHit> hit;
  float d2 = 0;

  bool wins(sim::Vec3 point) const {
    const sim::Vec3 off = point - end;
    return !hit || dot(off, off) > d2;
  }
  bool offer(sim::ProjectileHit h) {
    if (!wins(h.point)) return false;
    const sim::Vec3 off = h.point - end;
    d2 = dot(off, off);
    hit = std::move(h);
    return true;
  }
};

}  // namespace projectile::internal
