// The bots' four geometric questions to the level: how far a straight line runs free, where the surface under a
// point lies when looking down from a height, the terrain height at a ground position, and which point near a
// target a line from an eye reaches. They read only the Level (terrain, water level, static obstacles), never
// soldiers or vehicles, change nothing and may run on any thread once the Level exists.
#pragma once

#include <cstdint>
#include <optional>

#include "sim/bot_view.h"
#include "sim/vectors.h"

namespace sim {
struct Level;
struct Sim;
}  // namespace sim

namespace bot_api {

inline constexpr float FREE_SAMPLE_STEP_M = 2.0f;   // the free line samples the terrain about every 2 m
inline constexpr float FLOOR_CLEARANCE_M = 0.3f;    // the floor probe's column stops this far above the ground
inline constexpr float FLOOR_TOLERANCE_M = 0.1f;    // the floor probe bisects to within this
inline constexpr float PASSAGE_LOW_M = 0.3f;        // the passage probe's first point above the target
inline constexpr float PASSAGE_HIGH_M = 0.7f;       // its second
inline constexpr float PASSAGE_SIDE_HEIGHT_M = 0.45f;  // the height of its two side points
inline constexpr float PASSAGE_SIDE_M = 0.22f;      // how far to either side of the line the side points lie

// How far the straight line from a towards b runs before the terrain or a static obstacle's mesh (either face,
// no material passed over): 0 to |b - a| metres. The start itself is never sampled.
float free_distance(const sim::Level& level, sim::Vec3 a, sim::Vec3 b);
float free_distance(const sim::Sim& sim, sim::Vec3 a, sim::Vec3 b);

// The height of the highest surface under `top` at (x, z), to within 0.1 m: the terrain or the water surface,
// whichever is higher, or the top of the highest thing standing on it below `top` that blocks sight. None where
// the terrain has no height.
std::optional<float> floor_height(const sim::Level& level, float x, float z, float top);
std::optional<float> floor_height(const sim::BotView& view, float x, float z, float top);

// The terrain's height at (x, z), narrowed to 32 bits; none outside the heightmap.
std::optional<float> ground_height(const sim::Level& level, float x, float z);
std::optional<float> ground_height(const sim::BotView& view, float x, float z);

// The first of four points at a target standing at `to` that the sight line from `from` reaches: 0.3 m above
// it, 0.7 m above it, then 0.22 m to the left and to the right of the line at 0.45 m; none when all are hidden.
std::optional<sim::Vec3> probe_passage(const sim::Level& level, sim::Vec3 from, sim::Vec3 to);
std::optional<sim::Vec3> probe_passage(const sim::BotView& view, sim::Vec3 from, sim::Vec3 to);

}  // namespace bot_api
