// The picture's flags and ageing. Times that are not finite age nothing and drop no stamp: a NaN difference
// compares false everywhere, and the whole second is only taken of a finite time in range.
#include "bots/team/picture_flags.h"

#include <cmath>
#include <cstdint>
#include <iterator>

#include "bots/plans/split_keys.h"

namespace picture {

void set_flags(bots::Picture& picture, std::span<const bots::Vec3> points) {
  bool replace = picture.flags.size() != points.size();
  for (size_t i = 0; !replace && i < points.size(); ++i)
    replace = split::ground_distance(points[i], picture.flags[i]) > FLAG_MOVED_M;
  if (!replace) return;
  picture.flags.assign(points.begin(), points.end());
  picture.presence.assign(points.size(), 0.0f);
}

void decay(bots::Picture& picture, double now) {
  double dt = 0;
  if (picture.updated) dt = std::max(now - *picture.updated, 0.0);
  picture.updated = now;
  if (dt > 0) {
    const float factor = static_cast<float>(std::exp2(-dt / PRESENCE_HALF_S));
    for (float& p : picture.presence) p *= factor;
  }
  // Seconds beyond ±2^62 are out of any game's reach; such a time drops nothing.
  constexpr double LIMIT = 4.611686018427388e18;
  const double floored = std::floor(now);
  if (!(floored > -LIMIT && floored < LIMIT)) return;
  const int64_t s = static_cast<int64_t>(floored);
  for (auto it = picture.stamps.begin(); it != picture.stamps.end();) {
    const int64_t t = it->second;
    // s - t > 1 without overflow: t < s - 1.
    if (t < s - 1) {
      it = picture.stamps.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace picture
