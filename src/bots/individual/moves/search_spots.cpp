// The two searches for a place: a hidden spot near the bot and a place to fall back to. Candidates are tried in a
// fixed order and the first that passes wins, so the answer depends only on the view and the level.
#include "bots/individual/moves/searches.h"

#include <cmath>
#include <numbers>

#include "bots/body/ground_tests.h"
#include "sim/segment_queries.h"
#include "bots/api/views.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace moves {

namespace {

constexpr std::array<float, 3> HIDE_DISTANCES_M = {10.0f, 17.0f, 25.0f};
constexpr size_t HIDE_CANDIDATES = 10;
// Radians either side of straight away from the threat, about 34 and 67.5 degrees, so no fallback
// heading turns back toward it.
constexpr std::array<float, 5> RETREAT_OFFSETS = {0.0f, 0.5890486f, -0.5890486f, 1.1780972f, -1.1780972f};

float water_of(const sim::Level& level) { return static_cast<float>(level.world.water_level); }

}  // namespace

// Height is ignored: two points one above the other are 0 m apart.
float ground_distance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

std::optional<Vec3> hide_spot(const sim::BotView& view, Vec3 threat) {
  if (view.sim == nullptr) return std::nullopt;
  const sim::Level& level = view.sim->level;
  const float water = water_of(level);
  const Vec3 at = view.position;
  // Heading from the threat through the bot, so the first candidate lies directly away from the
  // threat.
  const float a = std::atan2(at.z - threat.z, at.x - threat.x);
  // The 10 here has to match HIDE_CANDIDATES for the headings to go once round the circle.
  const float step = 2.0f * std::numbers::pi_v<float> / 10.0f;
  for (size_t i = 0; i < HIDE_CANDIDATES; ++i) {
    const float d = HIDE_DISTANCES_M[i % 3];
    // k runs 0, 1, 1, 2, 2 up to 5 and the sign alternates, so headings fan out from straight
    // away: 0 degrees at 10 m, +36 at 17 m, -36 at 25 m, +72 at 10 m, and last 180, toward the
    // threat.
    const float k = static_cast<float>(i / 2 + i % 2);
    const float s = i % 2 == 1 ? 1.0f : -1.0f;
    const float heading = a + s * (k * step);
    const float cx = at.x + d * std::cos(heading);
    const float cz = at.z + d * std::sin(heading);
    const std::optional<float> h = body::terrain_height(level, cx, cz);
    if (!h || *h < water + DRY_MARGIN_M) continue;
    if (!body::ground_walk(view, at, {cx, cz})) continue;
    const Vec3 eye{threat.x, threat.y + THREAT_EYE_RAISE_M, threat.z};
    // Sight is tested at one height above the ground and the spot is returned at another, each
    // with its own constant.
    if (sim::sight_blocked(level, eye, Vec3{cx, *h + HIDE_SIGHT_RAISE_M, cz})) return Vec3{cx, *h + HIDE_RAISE_M, cz};
  }
  return std::nullopt;
}

std::optional<Vec3> retreat_point(const sim::BotView& view, std::optional<Vec3> threat, float distance,
                                  SearchLists& lists) {
  if (view.sim == nullptr) return std::nullopt;
  const Vec3 at = view.position;
  const float b = threat ? ground_distance(at, *threat) : 0.0f;
  bot_api::flag_views(view, lists.flags);
  std::optional<Vec3> best;
  float best_m = 0;
  for (const bot_api::FlagView& flag : lists.flags) {
    if (flag.owner != view.team) continue;
    const float d = ground_distance(at, flag.position);
    // Negated so that a NaN distance is rejected too; both limits are exclusive.
    if (!(d > RETREAT_FLAG_MIN_M && d < RETREAT_FLAG_MAX_M)) continue;
    // The flag must be farther from the threat than the bot already is, by more than the margin.
    if (threat && !(ground_distance(flag.position, *threat) > b + RETREAT_AWAY_M)) continue;
    if (!best || d < best_m) {
      best = flag.position;
      best_m = d;
    }
  }
  // Without a threat there is no direction to flee in, so only a flag can be the answer.
  if (best || !threat) return best;
  const sim::Level& level = view.sim->level;
  const float water = water_of(level);
  const float a = std::atan2(at.z - threat->z, at.x - threat->x);
  for (const float offset : RETREAT_OFFSETS) {
    const float cx = at.x + distance * std::cos(a + offset);
    const float cz = at.z + distance * std::sin(a + offset);
    const std::optional<float> h = body::terrain_height(level, cx, cz);
    // Only dry terrain is checked here, unlike hide_spot, which also requires ground_walk and
    // blocked sight.
    if (h && *h > water + DRY_MARGIN_M) return Vec3{cx, *h, cz};
  }
  return std::nullopt;
}

}  // namespace moves
