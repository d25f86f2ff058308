// The world view's seven answers. Every answer reads the level through the bot's view; the navigation graph and the
// route fields are the bodies' world's, built on first use.
#include "bots/team/world_view.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/list_room.h"
#include "sim/level.h"
#include "sim/segment_queries.h"
#include "sim/sim.h"
#include "world/terrain.h"

namespace team {
namespace {

std::optional<float> terrain(const sim::BotView& view, float x, float z) {
  const auto h = terrain::height_at(view.sim->level.world, x, z);
  if (!h) return std::nullopt;
  return static_cast<float>(h->height_m);
}

}  // namespace

bots::Connected MemberWorldView::nav_connected(bots::Vec3 a, bots::Vec3 b, float radius) const {
  const body::PathGraph* graph = body::nav_graph(world_, view_);
  if (graph == nullptr) return bots::Connected::CannotTell;
  const std::optional<uint32_t> start = graph->island_at(a.x, a.z);
  if (!start || *start == 0 || graph->island_size(*start) <= SMALL_ISLAND) return bots::Connected::CannotTell;
  bool any = false;
  // The list takes the room of every island at its first use: a place near more islands than any asked about
  // before (a boat by a jetty of small ones), minutes into the round, takes none.
  base::ensure_room(islands_, graph->island_count());
  graph->islands_near(b.x, b.z, radius, islands_);
  for (uint32_t island : islands_) {
    if (island == 0 || graph->island_size(island) <= SMALL_ISLAND) continue;
    if (island == *start) return bots::Connected::Yes;
    any = true;
  }
  return any ? bots::Connected::No : bots::Connected::CannotTell;
}

bool MemberWorldView::crosses_water(bots::Vec3 a, bots::Vec3 b) const {
  const float dx = b.x - a.x;
  const float dz = b.z - a.z;
  const float d = std::sqrt(dx * dx + dz * dz);
  // A distance that is not finite has no samples to take; a long one is sampled at most 4096 times.
  if (!std::isfinite(d)) return false;
  const double wanted = std::ceil(static_cast<double>(d) / WATER_SAMPLE_M);
  const uint64_t n = wanted < 1 ? 1 : (wanted > MAX_WATER_SAMPLES ? MAX_WATER_SAMPLES : static_cast<uint64_t>(wanted));
  if (n < 2) return false;
  const float deep = water_level() - 1.0f;
  for (uint64_t k = 1; k < n; ++k) {
    const float s = static_cast<float>(k) / static_cast<float>(n);
    const std::optional<float> h = terrain(view_, a.x + dx * s, a.z + dz * s);
    if (h && *h < deep) return true;
  }
  return false;
}

float MemberWorldView::ground(float x, float z) const {
  const float h = terrain(view_, x, z).value_or(std::numeric_limits<float>::lowest());
  const float water = water_level();
  if (std::isnan(water)) return h;
  return std::max(h, water);
}

float MemberWorldView::water_level() const { return static_cast<float>(view_.sim->level.world.water_level); }

bool MemberWorldView::open_above(float x, float z, float h) const {
  const std::optional<float> g = terrain(view_, x, z);
  if (!g) return false;
  return !sim::sight_blocked(view_.sim->level, sim::Vec3{x, *g + h, z}, sim::Vec3{x, *g + OPEN_FLOOR_M, z});
}

std::optional<float> MemberWorldView::route_cost(bots::Vec3 a, bots::Vec3 b, float radius) const {
  return body::route_cost(world_, view_, {a.x, a.z}, {b.x, b.z}, radius);
}

void MemberWorldView::route(bots::Vec3 a, bots::Vec3 b, float p, float q, std::vector<bots::Vec3>& way) const {
  way.clear();
  const std::optional<body::GroundPoint> point = body::route(world_, view_, {a.x, a.z}, {b.x, b.z}, p, q);
  if (point) way.push_back(bots::Vec3{(*point)[0], ground((*point)[0], (*point)[1]), (*point)[1]});
}

}  // namespace team
