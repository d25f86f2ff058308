// The position search: where a bot in a fight should stand. Candidates come from the level's cover points, the
// path graph's nodes and a ring round the bot; cheap filters drop some, the rest are scored and sorted, and the best
// are tested with sight rays within one budget of 24 rays a call. The search keeps nothing between calls; its
// lists live in a scratch the caller keeps, so a warm search allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "bots/body/path_graph.h"
#include "bots/plans/move_conditions.h"
#include "bots/plans/search_world.h"
#include "nav/cover/cover.h"
#include "sim/bot_view.h"

namespace tactics {

inline constexpr uint32_t RAY_BUDGET = 24;     // sight and segment tests of one call, over all its queries
inline constexpr uint64_t SOURCE_MOST = 48;    // cover points, and graph points, gathered per query
inline constexpr size_t RING_POINTS = 10;
inline constexpr size_t CANDIDATE_ROOM = 2 * SOURCE_MOST + RING_POINTS;  // 106

// One weighted term of a query's score: progress toward the request's goal, or nearness to the bot.
struct ScoreTerm {
  bool toward_goal = false;
  float weight = 0;
};

// One named query; the callers use the constant ones below.
struct TpsQuery {
  std::string_view label;
  std::span<const MoveConditions> filters;     // tested on every candidate without rays
  std::span<const ScoreTerm> terms;
  std::span<const MoveConditions> conditions;  // tested with rays on the sorted candidates, in order
  float radius = 0;                            // how far from the bot candidates are gathered [m]
};

// What the caller knows, for one call.
struct TpsRequest {
  std::span<const Vec3> claims;  // points other soldiers hold
  std::span<const Vec3> mates;   // the bot's mates, as their player views give them
  bool has_goal = false;
  Vec3 goal{};                   // where the bot is heading
  Vec3 threat{};                 // the enemy the spot is chosen against
  bool use_cover = false;        // the level's cover points are candidates (with a graph)
  bool straight_way = false;     // a straight way from the bot is tested first on every candidate
};

enum class Source : uint8_t { Cover, Mesh, Ring };
// "cover", "mesh", "ring".
std::string_view name(Source source);

struct TpsCandidate {
  std::optional<cover::CoverPoint> cover;
  Vec3 spot{};  // 1 m above the ground point it came from
  Source source = Source::Ring;
  float score = 0;
};

struct TpsChoice {
  Source source = Source::Ring;
  uint64_t query = 0;  // index in the caller's list
  Vec3 spot{};
  uint32_t rays = 0;   // sight and segment tests of the whole call
  std::optional<cover::CoverPoint> cover;

  bool operator==(const TpsChoice&) const = default;
};

// The lists one search works in, kept by the caller (a bot's life) and reused by every call.
struct SearchScratch {
  SearchScratch() {
    candidates.reserve(CANDIDATE_ROOM);
    cover.reserve(SOURCE_MOST);
    mesh.reserve(SOURCE_MOST);
  }
  std::vector<TpsCandidate> candidates;
  std::vector<cover::CoverPoint> cover;
  std::vector<body::WorldPoint> mesh;
};

// The bot the search runs for.
struct Seeker {
  uint64_t player = 0;  // the bot's player index, for the trace
  double time = 0;      // [s], for the trace
  Vec3 position{};      // about 1 m above its feet
};

// The rays a condition costs in the budget.
uint32_t ray_cost(MoveConditionTag tag);

// The search over a world's answers: the graph (none: ring points only) and the cover points (none: not used)
// are borrowed for the call. None when no candidate passes, when no query is given, or when the bot's or the
// threat's position is not a number.
std::optional<TpsChoice> cover_positions(const SearchWorld& world, const Seeker& seeker, const body::PathGraph* graph,
                                         const cover::CoverPoints* cover_points, std::span<const TpsQuery> queries,
                                         const TpsRequest& request, SearchScratch& scratch);
// The search for a bot of the game: its level's answers and, when the request asks for cover and a graph is given,
// the level's cover points (built on first use). None for a view without a soldier.
std::optional<TpsChoice> cover_positions(const sim::BotView& view, const body::PathGraph* graph,
                                         std::span<const TpsQuery> queries, const TpsRequest& request,
                                         SearchScratch& scratch);

// The callers' queries. The combat spot takes the first three with radius 16 or 4 (`with_radius`).
inline constexpr MoveConditions REACH_BEFORE{.tag = MoveConditionTag::ReachBefore};
inline constexpr MoveConditions NOT_TOWARDS{.tag = MoveConditionTag::NotTowards};
inline constexpr MoveConditions UNCLAIMED{.tag = MoveConditionTag::Unclaimed};
inline constexpr MoveConditions MATE_NEAR{.tag = MoveConditionTag::MateNear};
inline constexpr MoveConditions HIDDEN_CROUCH{.tag = MoveConditionTag::HiddenCrouch};
inline constexpr MoveConditions SEES_STANDING{.tag = MoveConditionTag::SeesStanding};
inline constexpr MoveConditions PEEK_NEAR{.tag = MoveConditionTag::PeekNear};
inline constexpr MoveConditions MATE_WATCHES{.tag = MoveConditionTag::MateWatches};
inline constexpr MoveConditions STRAIGHT_WAY{.tag = MoveConditionTag::StraightWay};

inline constexpr std::array<MoveConditions, 3> SPOT_FILTERS{REACH_BEFORE, NOT_TOWARDS, UNCLAIMED};
inline constexpr std::array<MoveConditions, 4> ADVANCE_FILTERS{
    REACH_BEFORE, NOT_TOWARDS, UNCLAIMED, MoveConditions{.tag = MoveConditionTag::MinDirectness, .value = 0.3f}};
inline constexpr std::array<MoveConditions, 3> MATE_FILTERS{REACH_BEFORE, NOT_TOWARDS, MATE_NEAR};
inline constexpr std::array<ScoreTerm, 1> NEARNESS{ScoreTerm{.toward_goal = false, .weight = 1.0f}};
inline constexpr std::array<ScoreTerm, 2> NEARNESS_AND_GOAL{ScoreTerm{.toward_goal = false, .weight = 1.0f},
                                                           ScoreTerm{.toward_goal = true, .weight = 0.5f}};
inline constexpr std::array<MoveConditions, 2> FIRING_CONDITIONS{HIDDEN_CROUCH, SEES_STANDING};
inline constexpr std::array<MoveConditions, 2> CORNER_CONDITIONS{HIDDEN_CROUCH, PEEK_NEAR};
inline constexpr std::array<MoveConditions, 2> MATE_CONDITIONS{HIDDEN_CROUCH, MATE_WATCHES};

inline constexpr TpsQuery FIRING{
    .label = "firing", .filters = SPOT_FILTERS, .terms = NEARNESS, .conditions = FIRING_CONDITIONS, .radius = 16};
inline constexpr TpsQuery FIRING_ADVANCE{.label = "firing-advance", .filters = ADVANCE_FILTERS,
                                         .terms = NEARNESS_AND_GOAL, .conditions = FIRING_CONDITIONS, .radius = 16};
inline constexpr TpsQuery CORNER{
    .label = "corner", .filters = SPOT_FILTERS, .terms = NEARNESS, .conditions = CORNER_CONDITIONS, .radius = 16};
inline constexpr TpsQuery COVER_MATE{
    .label = "cover-mate", .filters = MATE_FILTERS, .terms = NEARNESS, .conditions = MATE_CONDITIONS, .radius = 15};

constexpr TpsQuery with_radius(TpsQuery query, float radius) {
  query.radius = radius;
  return query;
}

}  // namespace tactics
