// The walking body's questions to the terrain and the level's obstacles before it commits to a straight stretch:
// whether the ground drops off a ledge, whether a bot high on a roof or bridge keeps floor under its feet, whether
// its eyes and knees see the target, and the heading and point probes made of these. They only read the Level
// (through the view), allocate nothing and run on the simulation thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "bots/body/path_graph.h"
#include "sim/bot_view.h"
#include "sim/vectors.h"

namespace sim {
struct Level;
}

namespace body {

inline constexpr float DROP_REFUSED_M = 1.6f;      // a drop of this much within one 2 m sample step is a ledge
inline constexpr float FLOOR_TESTED_M = 10.0f;     // feet at least this far above the terrain get the floor test
inline constexpr float FLOOR_AHEAD_M = 12.0f;      // how far ahead the floor test looks
inline constexpr float FLOOR_UNPROBED_M = 0.5f;    // targets nearer than this are not floor-tested
// A stretch longer than this many world sizes is refused: no level holds one, and its sample count would be
// unbounded for a broken point.
inline constexpr double LONGEST_STRETCH_WORLDS = 2.0;

// The terrain height at (x, z) as the bots compare it; none off the terrain.
std::optional<float> terrain_height(const sim::Level& level, float x, float z);
// The larger of the terrain height and the water level (a NaN water level ignored); the lowest finite float off
// the terrain.
float ground_of(const sim::Level& level, float x, float z);

// The drop test of a straight stretch: false at the first pair of terrain samples (ceil(d / 2) steps) whose first
// lies 1.6 m or more above the second, unless `into_water` and the second lies below the water level. A stretch
// longer than twice the world's size, or of no length at all (a point that is not a number), is refused before any
// sample.
bool drop_free(const sim::Level& level, GroundPoint from, GroundPoint to, bool into_water);
// Whether the straight walk from `from` (feet 1 m below it) to `to` neither drops 1.6 m or more between two samples
// 2 m apart (samples off the terrain skipped; climbs not limited) nor loses its floor (elevated_walk).
bool ground_walk(const sim::BotView& view, sim::Vec3 from, GroundPoint to);
// Whether a bot whose feet stand 10 m or more above dry terrain finds a floor every 2 m along the first 12 m
// toward `to`, each within max(10, 1.6 (k + 1)) m below its feet. Lower bots, bots off the terrain and targets
// nearer than 0.5 m pass untested.
bool elevated_walk(const sim::BotView& view, sim::Vec3 from, GroundPoint to);

}  // namespace body

namespace walker {

using body::GroundPoint;

// ground_walk's drop test alone, with a drop onto ground below the water level allowed; no floor test.
bool can_cross(const sim::BotView& view, GroundPoint from, GroundPoint to);
// Where the knee line from `from` toward `to` ends: at knee height (0.7 m below `from`), raised to 0.7 m above the
// ground at `to` when `to` is on the terrain and that is higher.
sim::Vec3 knee_end(const sim::Level& level, sim::Vec3 from, GroundPoint to);
// Whether the knee line from `from` to `to` passes (the level's passage test).
bool knee_line(const sim::BotView& view, sim::Vec3 from, GroundPoint to);

// What the probes read of a bot: its view, its position, its eye and its knee height (position y - 0.3).
struct ProbeContext {
  const sim::BotView& view;
  sim::Vec3 own{};
  sim::Vec3 eye{};
  float knee_y = 0;
};
ProbeContext probe_context(const sim::BotView& view);

// The eye line, the knee sight line, the ground walk from the bot and the knee line toward own + length × heading.
bool probe_heading(const ProbeContext& probe, GroundPoint heading, float length);
// The escape search's probe of a bot stuck in place: the eye line 8 m ahead, the ground walk over 16 m and, in
// team walk, the knee line over 8 m.
bool unstick_probe(const ProbeContext& probe, GroundPoint heading, bool team_walk);

// What the walker's destination filter reads besides the probe context: its dead ends (read in place, never
// copied) and its team walk byte.
struct SpotContext {
  ProbeContext probe;
  std::span<const GroundPoint> dead_ends;
  uint8_t team_walk = 0;
};
inline constexpr float DEAD_END_KEEP_OFF_M = 6.0f;  // a destination nearer than this to a dead end is refused
inline constexpr float EYE_FALLBACK_M = 1.4f;       // the second eye line aims this far above the ground

// Whether P serves as a destination: no dead end within 6 m, seen by the eye (or at 1.4 m above its ground), a
// ground walk from the bot and, in team walk, the knee line.
bool usable_spot(const SpotContext& spot, GroundPoint p);
// The way search's filter over `spot`, which must outlive every search call it is handed to.
body::AreaFilter spot_filter(const SpotContext& spot);

inline constexpr uint32_t OPEN_ISLAND_CELLS = 900;  // an island larger than this counts as open ground
// Whether one of the cells 2 m apart round the bot (up to 6 m on each axis, never its own) lies on a large island
// and passes the eye line, the knee sight line, the ground walk and the knee line.
bool open_cell_near(const ProbeContext& probe, const body::PathGraph& graph);

}  // namespace walker
