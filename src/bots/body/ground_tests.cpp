// The ground and passage tests in 32-bit floats, as the bots keep their geometry. Terrain heights come in 64 bits
// and are narrowed where they are compared; samples off the terrain are skipped by every test.
#include "bots/body/ground_tests.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/rows.h"
#include "sim/level.h"
#include "sim/segment_queries.h"
#include "sim/sim.h"
#include "world/terrain.h"

namespace body {
namespace {

// Stands in for the ground where there is no terrain, so that any water level above it wins in
// ground_of.
constexpr float LOWEST = std::numeric_limits<float>::lowest();

const sim::Level& level_of(const sim::BotView& view) {
  if (view.sim == nullptr) base::fail("bots/body: a ground test on a view without its game");
  return view.sim->level;
}

float flat_distance(float ax, float az, float bx, float bz) {
  const float dx = bx - ax, dz = bz - az;
  return std::sqrt(dx * dx + dz * dz);
}

// ceil(0.5 d), at least 1, as an unsigned count; a NaN length counts one step.
uint64_t drop_steps(float d) {
  // About one step per 2 m: 7 m gives 4 steps of 1.75 m. The negated test sends NaN to one step,
  // and lengths from 2^64 up are capped before the cast, which would be undefined for them.
  const float n = std::ceil(0.5f * d);
  if (!(n >= 1.0f)) return 1;
  if (!(n < 18446744073709551616.0f)) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(n);
}

}  // namespace

// Compares the terrain at neighbouring samples and refuses the stretch at the first fall of
// DROP_REFUSED_M or more between two of them. Climbs are not judged.
bool drop_free(const sim::Level& level, GroundPoint from, GroundPoint to, bool into_water) {
  const float d = flat_distance(from[0], from[1], to[0], to[1]);
  // A stretch to or from a point that is not a number has no length to walk: refused like an endless one.
  if (!(d <= static_cast<float>(LONGEST_STRETCH_WORLDS * level.world.world_size))) return false;
  const uint64_t n = drop_steps(d);
  const float nf = static_cast<float>(n);
  const float dx = to[0] - from[0], dz = to[1] - from[1];
  const float water = static_cast<float>(level.world.water_level);
  std::optional<float> previous = terrain_height(level, from[0], from[1]);
  for (uint64_t i = 0; i < n; ++i) {
    // Sampling at (i + 1) / n puts the last sample on the end point; the start was read before the
    // loop.
    const float f = static_cast<float>(i + 1) / nf;
    const std::optional<float> next = terrain_height(level, from[0] + dx * f, from[1] + dz * f);
    if (previous && next && *previous - *next >= DROP_REFUSED_M) {
      // A drop into water is no fall: the lower sample lies below the water surface.
      if (!into_water || !(*next < water)) return false;
    }
    // Also stored when there is no height, so terrain on the two sides of a gap is never compared
    // across it.
    previous = next;
  }
  return true;
}

std::optional<float> terrain_height(const sim::Level& level, float x, float z) {
  const auto h = terrain::height_at(level.world, static_cast<double>(x), static_cast<double>(z));
  if (!h) return std::nullopt;
  return static_cast<float>(h->height_m);
}

// The surface at a point, the higher of terrain and water. Off the terrain it is the water level,
// or LOWEST if that is NaN, so callers who need real ground ask terrain_height first.
float ground_of(const sim::Level& level, float x, float z) {
  const std::optional<float> h = terrain_height(level, x, z);
  const float terrain = h ? *h : LOWEST;
  const float water = static_cast<float>(level.world.water_level);
  return std::isnan(water) ? terrain : std::max(terrain, water);
}

// Falls are refused even into water here, unlike in can_cross; then the floor ahead is tested for
// a walker standing above the terrain.
bool ground_walk(const sim::BotView& view, sim::Vec3 from, GroundPoint to) {
  if (!drop_free(level_of(view), {from.x, from.z}, to, false)) return false;
  return elevated_walk(view, from, to);
}

// Looks for a floor under the way ahead when the walker stands well above the terrain, as on a
// bridge. Near the ground, over water or off the terrain there is nothing to test and the answer
// is true.
bool elevated_walk(const sim::BotView& view, sim::Vec3 from, GroundPoint to) {
  const sim::Level& level = level_of(view);
  const std::optional<float> h = terrain_height(level, from.x, from.z);
  if (!h) return true;
  const float feet = from.y - 1.0f;
  if (feet - *h < FLOOR_TESTED_M) return true;
  if (*h < static_cast<float>(level.world.water_level)) return true;
  const float d = flat_distance(from.x, from.z, to[0], to[1]);
  const float l = std::min(d, FLOOR_AHEAD_M);
  // Written as a negation so that a NaN length, like one too short to probe, is accepted here
  // before the direction is computed from d.
  if (!(l >= FLOOR_UNPROBED_M)) return true;
  const auto m = static_cast<uint32_t>(std::ceil(0.5f * l));  // 1 to 6
  const float ux = (to[0] - from.x) / d, uz = (to[1] - from.z) / d;
  for (uint32_t k = 1; k <= m; ++k) {
    // Probes stand every 2 m, the last drawn in to the end of the tested length: for l = 5 there
    // are three, at 2, 4 and 5 m.
    const float s = std::min(l, 2.0f * static_cast<float>(k));
    const sim::Vec3 top{from.x + s * ux, from.y, from.z + s * uz};
    // The floor may lie deeper the further ahead it is, 3.2 m at the first probe, 4.8 m at the
    // second, 6.4 m at the third, so a descending ramp still counts. The depth is never less than
    // FLOOR_TESTED_M.
    const float depth = std::max(1.6f * static_cast<float>(k + 1), FLOOR_TESTED_M);
    const sim::Vec3 bottom{top.x, feet - depth, top.z};
    // A sight line that meets something on its way down has found a floor.
    if (!sim::sight_blocked(level, top, bottom)) return false;
  }
  return true;
}

}  // namespace body

namespace walker {

namespace {

const sim::Level& level_of(const sim::BotView& view) {
  if (view.sim == nullptr) base::fail("bots/body: a passage test on a view without its game");
  return view.sim->level;
}

// The line runs level at the height of the eye, so ground rising above that height on the way to p
// blocks it.
bool eye_line(const ProbeContext& probe, GroundPoint p) {
  return !sim::sight_blocked(level_of(probe.view), probe.eye, sim::Vec3{p[0], probe.eye.y, p[1]});
}

// Level at knee height at both ends and a test of sight; knee_line instead tests with
// segment_blocked and lifts its far end with the ground.
bool knee_sight_line(const ProbeContext& probe, GroundPoint p) {
  return !sim::sight_blocked(level_of(probe.view), sim::Vec3{probe.own.x, probe.knee_y, probe.own.z},
                             sim::Vec3{p[0], probe.knee_y, p[1]});
}

// The probe family's common tests toward P: eye line, knee sight line, ground walk, knee line.
bool probe_point(const ProbeContext& probe, GroundPoint p) {
  return eye_line(probe, p) && knee_sight_line(probe, p) && body::ground_walk(probe.view, probe.own, p) &&
         knee_line(probe.view, probe.own, p);
}

// The length is in metres only if heading is a unit vector; nothing here normalises it.
GroundPoint ahead(sim::Vec3 from, GroundPoint heading, float length) {
  return {from.x + length * heading[0], from.z + length * heading[1]};
}

// The context is cast back without a check, so this test may only be paired with a SpotContext, as
// spot_filter does.
bool spot_test(const body::AreaFilter& filter, GroundPoint p) {
  if (filter.context == nullptr) base::fail("bots/body: a destination filter without its walker");
  return usable_spot(*static_cast<const SpotContext*>(filter.context), p);
}

}  // namespace

bool can_cross(const sim::BotView& view, GroundPoint from, GroundPoint to) {
  return body::drop_free(level_of(view), from, to, true);
}

// The far end stays level with the start, 0.3 m below from.y, unless 0.7 m above the ground or
// water there is higher. With from.y at 10, ground at 12 gives 12.7, while ground at 8 leaves 9.7.
// Off the terrain it stays level.
sim::Vec3 knee_end(const sim::Level& level, sim::Vec3 from, GroundPoint to) {
  float h = from.y - 0.3f;
  if (body::terrain_height(level, to[0], to[1])) {
    const float raised = body::ground_of(level, to[0], to[1]) + 0.7f;
    if (raised > h) h = raised;
  }
  return sim::Vec3{to[0], h, to[1]};
}

bool knee_line(const sim::BotView& view, sim::Vec3 from, GroundPoint to) {
  const sim::Level& level = level_of(view);
  return !sim::segment_blocked(level, sim::Vec3{from.x, from.y - 0.3f, from.z}, knee_end(level, from, to));
}

// The knee lies the same 0.3 m below the position as in knee_line, so both knee tests start at one
// height.
ProbeContext probe_context(const sim::BotView& view) {
  return ProbeContext{.view = view, .own = view.position, .eye = view.eye, .knee_y = view.position.y - 0.3f};
}

bool probe_heading(const ProbeContext& probe, GroundPoint heading, float length) {
  return probe_point(probe, ahead(probe.own, heading, length));
}

// Looks 8 m ahead at eye height but checks the ground for 16 m, so a heading that soon meets a
// drop is refused. The knee line, also 8 m, counts only in a team walk.
bool unstick_probe(const ProbeContext& probe, GroundPoint heading, bool team_walk) {
  if (!eye_line(probe, ahead(probe.eye, heading, 8.0f))) return false;
  if (!body::ground_walk(probe.view, probe.own, ahead(probe.own, heading, 16.0f))) return false;
  return !team_walk || knee_line(probe.view, probe.own, ahead(probe.own, heading, 8.0f));
}

// Tells whether a destination can be used: far enough from known dead ends, in sight, walkable in
// a straight line and, when team_walk is 1, clear at knee height. The plain distance check comes
// first, ahead of the line tests.
bool usable_spot(const SpotContext& spot, GroundPoint p) {
  for (const GroundPoint& d : spot.dead_ends) {
    if (std::hypot(p[0] - d[0], p[1] - d[1]) < DEAD_END_KEEP_OFF_M) return false;
  }
  const ProbeContext& probe = spot.probe;
  // A blocked level line may only mean that the ground rises, so a second one is tried to a point
  // EYE_FALLBACK_M above the surface at p. Without terrain there is no such height and the spot is
  // refused.
  if (!eye_line(probe, p)) {
    const sim::Level& level = level_of(probe.view);
    if (!body::terrain_height(level, p[0], p[1])) return false;
    const sim::Vec3 raised{p[0], body::ground_of(level, p[0], p[1]) + EYE_FALLBACK_M, p[1]};
    if (sim::sight_blocked(level, probe.eye, raised)) return false;
  }
  if (!body::ground_walk(probe.view, probe.own, p)) return false;
  return spot.team_walk != 1 || knee_line(probe.view, probe.own, p);
}

// The filter keeps only a pointer to spot, so spot must outlive each use of the filter.
body::AreaFilter spot_filter(const SpotContext& spot) {
  return body::AreaFilter{.test = spot_test, .context = &spot};
}

// Tries the 48 cells of a 7 × 7 square around the walker, up to 6 m away on each axis, and is
// satisfied by the first one that passes the probe.
bool open_cell_near(const ProbeContext& probe, const body::PathGraph& graph) {
  for (int j = -3; j <= 3; ++j) {
    for (int i = -3; i <= 3; ++i) {
      if (i == 0 && j == 0) continue;  // every other offset is at least 2 m long
      const GroundPoint p{probe.own.x + 2.0f * static_cast<float>(i), probe.own.z + 2.0f * static_cast<float>(j)};
      const std::optional<uint32_t> island = graph.island_at(p[0], p[1]);
      // The island lookup comes before the probe, so lines are cast only toward points on an
      // island larger than OPEN_ISLAND_CELLS; no island and island 0 are both skipped.
      if (!island || *island == 0 || graph.island_size(*island) <= OPEN_ISLAND_CELLS) continue;
      if (probe_point(probe, p)) return true;
    }
  }
  return false;
}

}  // namespace walker
