// The move step's four position searches: a spot near the bot hidden from a threat, where a recent shot came from,
// the nearest enemy in sight and a place to fall back to. Each reads only the bot's view, the world views and the
// level's terrain, water and sight queries, changes nothing but the caller's working lists and does a bounded
// amount of work (ten hide candidates, four sight lines, five retreat headings).
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "bots/api/views.h"
#include "sim/bot_view.h"
#include "sim/vectors.h"

namespace moves {

using sim::Vec3;

inline constexpr float DRY_MARGIN_M = 0.3f;         // dry ground lies this far above the water level
inline constexpr float HIDE_RAISE_M = 1.0f;         // the hide spot lies this far above the terrain ...
inline constexpr float HIDE_SIGHT_RAISE_M = 1.3f;   // ... and the sight test aims this far above it
inline constexpr float THREAT_EYE_RAISE_M = 0.6f;   // the threat looks from this far above its point
inline constexpr float SHOT_NEAR_M = 3.0f;          // shots this close to the bot or a mate are not a source
inline constexpr float ENEMY_SIGHT_RAISE_M = 0.3f;  // an enemy is looked at this far above his position
inline constexpr size_t ENEMIES_LOOKED_AT = 4;      // visible_enemy tests no more sight lines than this
inline constexpr float RETREAT_FLAG_MIN_M = 15.0f;  // an own flag nearer than this is no retreat point
inline constexpr float RETREAT_FLAG_MAX_M = 400.0f;
inline constexpr float RETREAT_AWAY_M = 20.0f;      // a retreat flag lies this much farther from the threat

// An enemy near the bot (enemies_near).
struct NearEnemy {
  float distance = 0;  // horizontal, from the bot's position [m]
  Vec3 position{};     // the enemy's player view position
};

// The working lists of the searches, kept by the member so that a search each tick allocates nothing.
struct SearchLists {
  std::vector<NearEnemy> enemies;
  std::vector<bot_api::FlagView> flags;
};

// The horizontal distance of two points (x and z only).
float ground_distance(Vec3 a, Vec3 b);

// The first of ten candidates around the bot, turning from the side away from `threat` towards it, that is dry
// ground, walkable straight from the bot and hidden from the threat: its point 1 m above the terrain.
std::optional<Vec3> hide_spot(const sim::BotView& view, Vec3 threat);

// The position of the nearest shot of the last 3 s within `radius` that is more than 3 m from the bot, not next
// to a team-mate and (max_age > 0) no older than max_age; the newest of equally near ones.
std::optional<Vec3> shot_source(const sim::BotView& view, float radius, float max_age, SearchLists& lists);

// The enemies among `players` less than `radius` from the bot, in the players' order, into `out`.
void enemies_near(std::span<const sim::PlayerView> players, const sim::BotView& view, float radius,
                  std::vector<NearEnemy>& out);

// The nearest of the first four enemies within `radius` (nearest first, ties in player order) that the bot's eye
// sees 0.3 m above his position: his position.
std::optional<Vec3> visible_enemy(const sim::BotView& view, float radius, SearchLists& lists);

// The nearest own flag 15 to 400 m away (and, with a threat, more than 20 m farther from it than the bot); else,
// with a threat, the first dry point `distance` away from it at 0, +-33.75 or +-67.5 degrees off the heading
// from the threat to the bot.
std::optional<Vec3> retreat_point(const sim::BotView& view, std::optional<Vec3> threat, float distance,
                                  SearchLists& lists);

}  // namespace moves
