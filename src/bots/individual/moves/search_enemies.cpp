// The two searches for an enemy: where a recent shot came from and the nearest enemy in sight. A shot next to a
// team-mate is taken for the mate's own fire; only the four nearest enemies are looked at, so a far one in sight
// behind four hidden ones is never answered.
#include "bots/individual/moves/searches.h"

#include <algorithm>
#include <cmath>

#include "base/thread_scratch.h"
#include "sim/segment_queries.h"
#include "bots/api/views.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace moves {

std::optional<Vec3> shot_source(const sim::BotView& view, float radius, float max_age, SearchLists&) {
  if (view.sim == nullptr) return std::nullopt;
  // The shots are the thread's scratch, not the member's: the window of recent shots is as long as the fire around
  // the bot makes it, and a member that first hears a busy fight minutes into the round finds the room the
  // thread's other members made.
  struct ShotsTag {};
  std::vector<bot_api::ShotView>& shots = base::thread_scratch<std::vector<bot_api::ShotView>, ShotsTag>();
  bot_api::events_near(view, radius, shots);
  if (shots.empty()) return std::nullopt;
  const std::vector<sim::PlayerView>& players = bot_api::player_views(view);
  std::optional<Vec3> best;
  float best_m = 0;
  for (const bot_api::ShotView& shot : shots) {
    if (max_age > 0 && !(shot.age <= max_age)) continue;
    const float d = ground_distance(view.position, shot.position);
    if (!(d > SHOT_NEAR_M)) continue;
    const bool by_mate = std::any_of(players.begin(), players.end(), [&](const sim::PlayerView& p) {
      if (p.team != view.team) return false;
      const float dx = p.position.x - shot.position.x, dy = p.position.y - shot.position.y,
                  dz = p.position.z - shot.position.z;
      return dx * dx + dy * dy + dz * dz < SHOT_NEAR_M * SHOT_NEAR_M;
    });
    if (by_mate) continue;
    if (!best || d < best_m) {
      best = shot.position;
      best_m = d;
    }
  }
  return best;
}

void enemies_near(std::span<const sim::PlayerView> players, const sim::BotView& view, float radius,
                  std::vector<NearEnemy>& out) {
  out.clear();
  for (const sim::PlayerView& p : players) {
    if (p.team == view.team) continue;
    const float d = ground_distance(view.position, p.position);
    if (d < radius) out.push_back(NearEnemy{.distance = d, .position = p.position});
  }
}

std::optional<Vec3> visible_enemy(const sim::BotView& view, float radius, SearchLists& lists) {
  if (view.sim == nullptr) return std::nullopt;
  enemies_near(bot_api::player_views(view), view, radius, lists.enemies);
  // A stable insertion sort: the list is short, and std::stable_sort would take a buffer each tick.
  std::vector<NearEnemy>& list = lists.enemies;
  for (size_t i = 1; i < list.size(); ++i) {
    const NearEnemy e = list[i];
    size_t j = i;
    for (; j > 0 && std::strong_order(e.distance, list[j - 1].distance) < 0; --j) list[j] = list[j - 1];
    list[j] = e;
  }
  const size_t n = std::min(lists.enemies.size(), ENEMIES_LOOKED_AT);
  for (size_t i = 0; i < n; ++i) {
    const Vec3 p = lists.enemies[i].position;
    if (!sim::sight_blocked(view.sim->level, view.eye, Vec3{p.x, p.y + ENEMY_SIGHT_RAISE_M, p.z})) return p;
  }
  return std::nullopt;
}

}  // namespace moves
