// The intercept solution, in 32-bit floats as the aim points it feeds. The quadratic |w|² − s², 2 d·w, |d|²
// turns linear when the projectile is as fast as the closing target.
#include "bots/individual/pilot/intercept.h"

#include <cmath>

namespace pilot {

InterceptSolution intercept(sim::Vec3 shooter, sim::Vec3 shooter_velocity, sim::Vec3 target,
                            sim::Vec3 target_velocity, float speed, float drop) {
  const sim::Vec3 d = target - shooter;
  const sim::Vec3 w = target_velocity - shooter_velocity;
  const float a = base::dot(w, w) - speed * speed;
  const float b = 2.0f * base::dot(d, w);
  const float c = base::dot(d, d);
  float t = 0;
  if (std::fabs(a) < INTERCEPT_EQUAL_SPEED) {
    if (!(b < 0)) return {};
    t = -c / b;
  } else {
    const float disc = b * b - 4.0f * a * c;
    if (!(disc >= 0)) return {};
    const float root = std::sqrt(disc);
    const float t1 = (-b - root) / (2.0f * a);
    const float t2 = (root - b) / (2.0f * a);
    if (t1 > 0) {
      t = (t2 > 0 && t2 < t1) ? t2 : t1;
    } else if (t2 > 0) {
      t = t2;
    } else {
      return {};
    }
  }
  sim::Vec3 aim = target + w * t;
  aim.y += 0.5f * drop * t * t;
  return InterceptSolution{.found = 1, .aim = aim, .t = t};
}

}  // namespace pilot
