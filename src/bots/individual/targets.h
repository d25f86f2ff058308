// Target choice and tracking of one bot: the armour filter that leaves out enemies in vehicles none of its items
// can hurt, the field-of-view filter, the full choice every 0.2 s with its passes (close range, score, lane,
// team-safe, default) and the tracking between choices, the lost-target memory, and the team-mate collectors.
// Lists are filled into lists the caller keeps; a full choice makes at most eight sight or passage tests.
#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "bots/individual/fire_state.h"
#include "bots/individual/random.h"
#include "sim/bot_view.h"

namespace life {

inline constexpr double SCAN_PERIOD_S = 0.2;         // full choices at most this often
inline constexpr double FRESH_AFTER_S = 3.0;         // a commit after this long without one is a new acquisition
inline constexpr float CANDIDATE_RAISE_M = 0.3f;     // an enemy's point above his position
inline constexpr float LOST_MEMORY_M = 40.0f;        // targets lost nearer than this are remembered
inline constexpr double LOST_MEMORY_S = 3.0;
inline constexpr double RECALL_LEAD_MAX_S = 0.8;     // the remembered point is moved by at most this much time
inline constexpr double SEEN_MEMORY_S = 3.0;         // how long a rider seen in a vehicle is remembered
inline constexpr float ARMOUR_THREAT_M = 30.0f;      // unhurtable vehicles within this are threats
inline constexpr float ARMOUR_SIGHT_RAISE_M = 1.5f;
inline constexpr float KEEP_CLOSE_M = 30.0f;         // an alert bot keeps a current target nearer than this
inline constexpr float FOV_CLOSE_M = 2.5f;           // always seen nearer than this

// The armour filter: the tick's views without the enemies in vehicles none of the bot's items can hurt, into
// `out`; rebuilds `grenade_only_rows` and `armour_threat`.
void enemy_candidates(FireState& state, const sim::BotView& view, sim::Vec3 eye,
                      std::span<const sim::PlayerView> views, std::vector<sim::PlayerView>& out);
// The field-of-view filter, in place: keeps team-mates, the current target, the very near and those inside the
// cone of 55 degrees that narrows to 40 from 15 m to 60 m.
void filter_candidates(std::vector<sim::PlayerView>& views, const sim::BotView& view,
                       std::optional<sim::PlayerRow> current, sim::Vec3 eye);
// The target choice: tracks the held target between full choices, chooses afresh every 0.2 s.
void choose_target(FireState& state, const sim::BotView& view, RandomStream& random, sim::Vec3 eye, float range,
                   std::span<const sim::PlayerView> views);
// Where a target lost less than 3 s ago is now, when it is still among the views; clears the memory otherwise.
std::optional<sim::Vec3> recall_point(FireState& state, const sim::BotView& view,
                                      std::span<const sim::PlayerView> views);

// Enemies whose raised point lies nearer than `range` to the eye, in view order.
void enemies_in_range(std::span<const sim::PlayerView> views, const sim::BotView& view, sim::Vec3 eye, float range,
                      std::vector<Candidate>& out);
// Sorts candidates by distance, ties by the lower row.
void sort_candidates(std::vector<Candidate>& candidates);
// Of the first `n` candidates, those the eye sees and the gun reaches past the vehicles' hulls (or, in passage
// mode, that the passage probe reaches, taking its free point), in order. `hull_hits` is the hull test's kept list.
void target_candidates(std::span<const Candidate> candidates, size_t n, bool passage, const sim::BotView& view,
                       sim::Vec3 eye, std::vector<sim::HitRecord>& hull_hits, std::vector<Candidate>& out);

struct ScoreContext {
  const FireState& state;
  const sim::BotView& view;
  std::span<const sim::PlayerView> views;
  sim::Vec3 eye{};
};
// distance × (1 − 0.8 × priority_weight × k): k = 1 for a priority row, a crew that left its vehicle, or (with
// `prefer_unaware`) an enemy looking away. Lower is better.
float candidate_score(const Candidate& candidate, const ScoreContext& context);
// The ground-plane distance from p to the segment a → b.
float segment_distance(sim::Vec3 a, sim::Vec3 b, sim::Vec3 p);

// The team-mates' positions: all, those on foot within 50 m of the bot, those other than the bot within 20 m.
void friend_points(std::span<const sim::PlayerView> views, const sim::BotView& view, std::vector<sim::Vec3>& out);
// The team-mates' positions a seated gun must not hit: all but the crew of the bot's own vehicle. A rider's
// position is his vehicle's, a point within a few metres of the gun itself, so counting the own crew would hold
// fire toward half of the world whenever the vehicle carries anyone else.
void friend_points_off_board(std::span<const sim::PlayerView> views, const sim::BotView& view,
                             std::vector<sim::Vec3>& out);
void team_points_on_foot_near(std::span<const sim::PlayerView> views, const sim::BotView& view,
                              std::vector<sim::Vec3>& out);
void team_points_near(std::span<const sim::PlayerView> views, const sim::BotView& view, std::vector<sim::Vec3>& out);

// The names of the kit entries with rounds whose slot passes `keep` (grenades: slot 4; guns: any other).
enum class ItemKind : uint8_t { Guns, Grenades };
void filter_items(const sim::BotView& view, ItemKind kind, std::vector<std::string_view>& out);

}  // namespace life
