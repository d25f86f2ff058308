// The side's picture of the map as team think keeps it at every think: the flag positions replaced (and the
// presence reset) when a flag appears, goes or moves more than a metre, the presence halved every 20 s, and the
// second stamps older than a second dropped.
#pragma once

#include <span>

#include "bots/team/think_records.h"

namespace picture {

inline constexpr float FLAG_MOVED_M = 1.0f;     // a flag moved farther than this resets the presence
inline constexpr double PRESENCE_HALF_S = 20.0; // the presence halves in this time

// Replaces the flag positions, with one presence 0.0 per flag, when their number differs or a point moved more
// than 1 m horizontally; otherwise changes nothing.
void set_flags(bots::Picture& picture, std::span<const bots::Vec3> points);

// Ages the picture to `now`.
void decay(bots::Picture& picture, double now);

}  // namespace picture
