// The think input. A riding team-mate's vehicle is the first object record at his position within 0.01 m on every
// axis (NO_VEHICLE without one); the member itself knows its vehicle from its seat. A radius from a mod's scripts
// may be huge or not a number: the sampling is capped at 64 steps each way, which leaves every radius up to 192 m
// as it is.
#include "bots/team/think_input.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "bots/plans/team_lists.h"
#include "bots/plans/view_lists.h"
#include "sim/level.h"
#include "sim/sim.h"
#include "world/terrain.h"

namespace team {
namespace {

int32_t saturate_steps(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

}  // namespace

ReachGrid reach_grid(float radius) {
  const float step = std::clamp(radius / 8.0f, 1.0f, 3.0f);
  const float steps = std::ceil(radius / step);
  return ReachGrid{.step_m = std::isnan(step) ? 1.0f : step,
                   .n = std::min(saturate_steps(steps), MAX_REACH_STEPS)};
}

bool flag_reachable(const world::World& world, bots::Vec3 flag, float radius) {
  const ReachGrid grid = reach_grid(radius);
  const float r = std::max(radius - 0.5f, 0.0f);
  const float water = world.water_level_m();
  for (int32_t i = -grid.n; i <= grid.n; ++i) {
    const float dx = static_cast<float>(i) * grid.step_m;
    for (int32_t j = -grid.n; j <= grid.n; ++j) {
      const float dz = static_cast<float>(j) * grid.step_m;
      const auto h = terrain::height_at(world, flag.x + dx, flag.z + dz);
      if (!h) continue;
      const float g = std::max(static_cast<float>(h->height_m), water);
      const float dy = g + 1.0f - flag.y;
      if (r * r >= dy * dy + dz * dz + dx * dx) return true;
    }
  }
  return false;
}

void think_input(const sim::BotView& view, bots::ThinkInput& out, std::vector<bot_api::SoldierView>& objects,
                 std::vector<bot_api::FlagView>& flags) {
  const sim::Sim& sim = *view.sim;
  bot_api::soldier_views(view, 0, sim.control_objects.size(), objects);
  bots::collect_views(view, objects, out.vehicles);

  out.mates.clear();
  out.mates.push_back(bots::Mate{.in_vehicle = view.seat ? 1u : 0u,
                                 .vehicle = view.seat ? view.seat->vehicle.value : bots::NO_VEHICLE,
                                 .player = view.player.value,
                                 .position = view.position});
  for (const sim::PlayerView& v : bot_api::player_views(view)) {
    if (!v.friendly) continue;
    out.mates.push_back(bots::Mate{.in_vehicle = v.in_vehicle ? 1u : 0u,
                                   .vehicle = v.in_vehicle ? bots::vehicle_at(out.vehicles, v.position)
                                                           : bots::NO_VEHICLE,
                                   .player = v.player.value,
                                   .position = v.position});
  }
  // A stable insertion sort: the side is small, and the library's stable sort takes a buffer every call.
  for (size_t i = 1; i < out.mates.size(); ++i) {
    for (size_t k = i; k > 0 && out.mates[k].player < out.mates[k - 1].player; --k) {
      std::swap(out.mates[k], out.mates[k - 1]);
    }
  }

  bot_api::flag_views(view, flags);
  out.flags.clear();
  for (const bot_api::FlagView& f : flags) {
    out.flags.push_back(bots::FlagInfo{.position = f.position,
                                       .owner = static_cast<int32_t>(f.owner),
                                       .radius = f.radius,
                                       .in_play = f.can_change ? uint8_t{1} : uint8_t{0},
                                       .reachable = flag_reachable(sim.level.world, f.position, f.radius)
                                                        ? uint8_t{1}
                                                        : uint8_t{0}});
  }
  out.team = static_cast<int32_t>(view.team);
}

}  // namespace team
