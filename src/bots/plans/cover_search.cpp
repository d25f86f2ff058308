// The position search, one call at a time. Candidates are gathered in cover, graph, ring order; the sort is an
// insertion sort, stable and without a buffer, over at most 106 candidates. Rays are counted as they are spent,
// and a candidate is only started when its whole condition list fits in what its query may still use.
#include "bots/plans/cover_search.h"

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdio>
#include <numbers>

#include <fmt/format.h>

#include "bots/plans/split_keys.h"
#include "sim/env_switches.h"
#include "sim/level_slots.h"
#include "sim/sim.h"

namespace tactics {

namespace {

// The horizontal limits here are compared with ground(); the eye, seen and knee offsets are added
// to a height. Most comparisons are strict, so a claim at exactly 3 m does not hold a spot and a
// mate at exactly 25 m is not near it.
inline constexpr float CLAIM_M = 3.0f;         // a claim nearer than this holds the spot
inline constexpr float MATE_M = 25.0f;         // a mate nearer than this is near the spot
inline constexpr float NOT_TOWARDS_SHARE = 0.7f;
inline constexpr float NEAR_M = 0.1f;          // a spot nearer than this to the bot has no direction
inline constexpr float NEARNESS_M = 30.0f;
inline constexpr float PEEK_SIDE_M = 2.5f;
// Since gather puts a spot 1 m above the ground, the offsets give a crouched eye at 0.8 m, a
// standing eye at 1.6 m and the knee line at 0.5 m.
inline constexpr float CROUCH_EYE_M = -0.2f;   // below the spot, which is 1 m above the ground
inline constexpr float STAND_EYE_M = 0.6f;
inline constexpr float THREAT_EYE_M = 0.6f;
inline constexpr float THREAT_SEEN_M = 0.3f;
inline constexpr float KNEE_M = -0.5f;
inline constexpr float DRY_LAND_M = 0.3f;      // a ring point's terrain lies at least this far above the water
inline constexpr float DEG = std::numbers::pi_v<float> / 180.0f;

float ground(Vec3 a, Vec3 b) { return split::ground_distance(a, b); }

bool finite(Vec3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

bool has_tag(std::span<const MoveConditions> list, MoveConditionTag tag) {
  return std::any_of(list.begin(), list.end(), [&](const MoveConditions& c) { return c.tag == tag; });
}

// Splits the tags into those settled by arithmetic in sift and those that cast rays in
// condition_passes. A tag put in the wrong list is not tested: sift skips a ray condition among
// the filters, and condition_passes lets a filter through. A new tag needs a case here, in
// ray_cost and in both test functions.
bool is_filter(MoveConditionTag tag) {
  switch (tag) {
    case MoveConditionTag::ReachBefore:
    case MoveConditionTag::NotTowards:
    case MoveConditionTag::Unclaimed:
    case MoveConditionTag::MinDirectness:
    case MoveConditionTag::MateNear: return true;
    case MoveConditionTag::HiddenCrouch:
    case MoveConditionTag::SeesStanding:
    case MoveConditionTag::PeekNear:
    case MoveConditionTag::MateWatches:
    case MoveConditionTag::StraightWay: return false;
  }
  return false;
}

// Everything one call works from.
struct Search {
  // The three references are borrowed, so the caller's objects must outlive the Search, which
  // lasts for one cover_positions call.
  const SearchWorld& world;
  const Seeker& seeker;
  const TpsRequest& request;
  bool trace = false;
  float goal_distance = 0;  // |B - goal|
  float keep_off = 0;       // 0.7 |B - T|
  // Runs on across all queries of the call; cover_positions compares it with each query's
  // cumulative allowance.
  uint32_t rays = 0;

  Vec3 bot() const { return seeker.position; }
  Vec3 threat() const { return request.threat; }
};

// (|B - goal| - |S - goal|) / |B - S| within [-1, 1]; the caller sees to |B - S| >= 0.1.
float toward(const Search& c, Vec3 spot, float d) {
  // 1 means the whole way to the spot is gained on the goal, -1 that it is lost. With the goal 100
  // m from the bot, a spot 20 m away that lies 90 m from the goal gives (100 - 90) / 20 = 0.5.
  return std::clamp((c.goal_distance - ground(spot, c.request.goal)) / d, -1.0f, 1.0f);
}

bool filter_passes(const Search& c, const MoveConditions& f, Vec3 s) {
  const Vec3 b = c.bot(), t = c.threat();
  switch (f.tag) {
    // The bot must be strictly nearer to the spot than the threat is; equal distances fail.
    case MoveConditionTag::ReachBefore: return ground(t, s) > ground(b, s);
    // Finds the point of the straight line from bot to spot that comes nearest to the threat, and
    // refuses the spot if that point is inside keep_off. With the threat 100 m away keep_off is
    // 70: a spot 20 m straight towards it leaves 80 m and passes, one 40 m towards it leaves 60 m
    // and fails.
    case MoveConditionTag::NotTowards: {
      const float dx = s.x - b.x, dz = s.z - b.z;
      const float len2 = dx * dx + dz * dz;
      Vec3 nearest = b;
      // A spot on top of the bot has no line to project on, and dividing by len2 would be by about
      // zero; the bot's own position then stands as the nearest point.
      if (!(len2 < 1e-6f)) {
        const float u = std::clamp(((t.x - b.x) * dx + (t.z - b.z) * dz) / len2, 0.0f, 1.0f);
        nearest = Vec3{b.x + u * dx, b.y, b.z + u * dz};
      }
      return !(ground(nearest, t) < c.keep_off);
    }
    case MoveConditionTag::Unclaimed:
      return std::none_of(c.request.claims.begin(), c.request.claims.end(),
                          [&](Vec3 claim) { return ground(claim, s) < CLAIM_M; });
    case MoveConditionTag::MinDirectness: {
      // Without a goal there is no direction to measure, so the filter lets every spot through.
      if (!c.request.has_goal) return true;
      const float d = ground(b, s);
      const float directness = d < NEAR_M ? 0.0f : toward(c, s, d);
      return !(directness < f.value);
    }
    case MoveConditionTag::MateNear:
      // With no mates this fails, whereas Unclaimed passes when there are no claims.
      return std::any_of(c.request.mates.begin(), c.request.mates.end(),
                         [&](Vec3 mate) { return ground(mate, s) < MATE_M; });
    case MoveConditionTag::HiddenCrouch:
    case MoveConditionTag::SeesStanding:
    case MoveConditionTag::PeekNear:
    case MoveConditionTag::MateWatches:
    case MoveConditionTag::StraightWay: return true;
  }
  return true;
}

// The score is the weighted mean of the query's terms. For a spot 12 m away nearness is 1 - 12/30
// = 0.6; if toward gives 0.5, the goal term is 0.75, and weights of 1 and 3 make (0.6 + 2.25) / 4
// = 0.7125.
float score_of(const Search& c, const TpsQuery& q, const TpsCandidate& candidate) {
  const float d = ground(c.bot(), candidate.spot);
  const float nearness = 1.0f - std::min(d, NEARNESS_M) / NEARNESS_M;
  float sum = 0, weights = 0;
  for (const ScoreTerm& term : q.terms) {
    float value = nearness;
    // Maps toward from [-1, 1] to [0, 1]. Without a goal, or on a spot too near to have a
    // direction, the term takes the neutral 0.5.
    if (term.toward_goal) value = c.request.has_goal && d >= NEAR_M ? (toward(c, candidate.spot, d) + 1) / 2 : 0.5f;
    sum += value * term.weight;
    weights += term.weight;
  }
  const float score = q.terms.empty() ? 0.0f : sum / std::max(weights, 1e-6f);
  // Term values lie between 0 and 1, so with weights that are not negative the extra 1 keeps a
  // cover point from ranking below a mesh or ring spot.
  return candidate.source == Source::Cover ? score + 1.0f : score;
}

// Score descending, then x, then z ascending, each in the total order of floats.
bool ranks_before(const TpsCandidate& a, const TpsCandidate& b) {
  // The arguments are swapped to put the higher score first. The total order also places NaN, so
  // the sort has a consistent order whatever the floats hold.
  if (const auto o = std::strong_order(b.score, a.score); o != 0) return o < 0;
  if (const auto o = std::strong_order(a.spot.x, b.spot.x); o != 0) return o < 0;
  return std::strong_order(a.spot.z, b.spot.z) < 0;
}

void sort_candidates(std::vector<TpsCandidate>& list) {
  for (size_t i = 1; i < list.size(); ++i) {
    TpsCandidate moved = std::move(list[i]);
    size_t j = i;
    // Only a strictly better candidate moves forward, so full ties stay in gathering order.
    for (; j > 0 && ranks_before(moved, list[j - 1]); --j) list[j] = std::move(list[j - 1]);
    list[j] = std::move(moved);
  }
}

// One condition on a sorted candidate; counts the rays it spends.
bool condition_passes(Search& c, const MoveConditions& cond, Vec3 s) {
  const Vec3 t = c.threat(), b = c.bot();
  const Vec3 seen{t.x, t.y + THREAT_SEEN_M, t.z};
  switch (cond.tag) {
    case MoveConditionTag::HiddenCrouch:
      // The ray runs from the threat's eye to the bot's crouched eye at the spot, and here a
      // blocked ray is the success.
      ++c.rays;
      return c.world.sight_blocked({t.x, t.y + THREAT_EYE_M, t.z}, {s.x, s.y + CROUCH_EYE_M, s.z});
    case MoveConditionTag::SeesStanding:
      ++c.rays;
      return !c.world.sight_blocked({s.x, s.y + STAND_EYE_M, s.z}, seen);
    // Asks whether a sidestep of 2.5 m from the spot, square to the line to the threat, opens the
    // view. With the threat 10 m along +x the offsets are (0, 2.5) and then (0, -2.5) in x and z.
    // The second ray is cast only if the first is blocked.
    case MoveConditionTag::PeekNear: {
      const float dx = t.x - s.x, dz = t.z - s.z;
      // The lower bound keeps the division finite when spot and threat share the same x and z.
      const float len = std::max(std::hypot(dx, dz), NEAR_M);
      const float ox = PEEK_SIDE_M * (-dz / len), oz = PEEK_SIDE_M * (dx / len);
      ++c.rays;
      if (!c.world.sight_blocked({s.x + ox, s.y + STAND_EYE_M, s.z + oz}, seen)) return true;
      ++c.rays;
      return !c.world.sight_blocked({s.x - ox, s.y + STAND_EYE_M, s.z - oz}, seen);
    }
    case MoveConditionTag::MateWatches: {
      // Picks the nearest mate strictly within 25 m, the earlier one on a tie. With none the
      // condition fails before a ray is spent. The mate need not see the spot itself, only the
      // point halfway between spot and threat.
      const Vec3* watcher = nullptr;
      float best = MATE_M;
      for (const Vec3& mate : c.request.mates) {
        const float d = ground(mate, s);
        if (d < best) best = d, watcher = &mate;
      }
      if (watcher == nullptr) return false;
      ++c.rays;
      const Vec3 middle{(s.x + t.x) / 2, (s.y + t.y) / 2, (s.z + t.z) / 2};
      return !c.world.sight_blocked({watcher->x, watcher->y + STAND_EYE_M, watcher->z}, middle);
    }
    case MoveConditionTag::StraightWay:
      // This asks segment_blocked, not sight_blocked, along a line at knee height from the bot to
      // the spot.
      ++c.rays;
      return !c.world.segment_blocked({b.x, b.y + KNEE_M, b.z}, {s.x, s.y + KNEE_M, s.z});
    case MoveConditionTag::ReachBefore:
    case MoveConditionTag::NotTowards:
    case MoveConditionTag::Unclaimed:
    case MoveConditionTag::MinDirectness:
    case MoveConditionTag::MateNear: return true;
  }
  return true;
}

// The sector of the threat seen from the spot, 0 to 7; none when the angle is not a number.
std::optional<uint32_t> threat_sector(Vec3 spot, Vec3 threat) {
  const float angle = std::atan2(threat.z - spot.z, threat.x - spot.x);
  // Converting NaN to an integer is undefined, so it has to leave before the cast.
  if (std::isnan(angle)) return std::nullopt;
  const auto k = static_cast<int32_t>(std::round(angle / (45.0f * DEG)));  // -4 to 4
  // Brings negative steps into 0 to 7 and makes -4 and 4 the same sector. An angle of -100 degrees
  // rounds to -2 and becomes 6.
  return static_cast<uint32_t>(((k % 8) + 8) % 8);
}

void gather(const Search& c, const body::PathGraph* graph, const cover::CoverPoints* points, const TpsQuery& q,
            SearchScratch& scratch) {
  std::vector<TpsCandidate>& list = scratch.candidates;
  // The scratch lists are reused by each query, so the previous query's candidates must go first.
  list.clear();
  const Vec3 b = c.bot();
  // The bot's position is taken as 1 m above the ground, while the graph is asked at ground level;
  // the same metre is added back to each point it returns.
  const body::WorldPoint around{b.x, b.y - 1.0f, b.z};
  if (graph != nullptr && points != nullptr) {
    graph->cover_near(*points, around, q.radius, SOURCE_MOST, scratch.cover);
    for (const cover::CoverPoint& p : scratch.cover)
      list.push_back({.cover = p, .spot = {p.pos[0], p.pos[1] + 1.0f, p.pos[2]}, .source = Source::Cover});
  }
  if (graph != nullptr) {
    graph->nearby_on_island(around, q.radius, SOURCE_MOST, scratch.mesh);
    for (const body::WorldPoint& p : scratch.mesh)
      list.push_back({.spot = {p[0], p[1] + 1.0f, p[2]}, .source = Source::Mesh});
  }
  const Vec3 t = c.threat();
  // The direction from the threat to the bot, so the ring's first point lies straight away from
  // the threat.
  const float base = std::atan2(b.z - t.z, b.x - t.x);
  const float water = c.world.water_level();
  for (size_t k = 0; k < RING_POINTS; ++k) {
    // Fans out to alternating sides: 0, +36, -36, +72, -72 degrees and so on. The radius cycles
    // through 6, 10 and 14 m, each cut to the query's radius.
    const float step = static_cast<float>((k / 2) + (k % 2)) * 36.0f * DEG;
    const float angle = base + (k % 2 == 0 ? -step : step);
    const float r = std::min(k % 3 == 0 ? 6.0f : k % 3 == 1 ? 10.0f : 14.0f, q.radius);
    const float x = b.x + r * std::cos(angle), z = b.z + r * std::sin(angle);
    const std::optional<float> h = c.world.terrain_height(x, z);
    // The negated comparison also drops a height that is NaN. The walk test comes last, so it runs
    // only for points on dry land.
    if (!h || !(*h >= water + DRY_LAND_M) || !c.world.ground_walk(b, x, z)) continue;
    list.push_back({.spot = {x, *h + 1.0f, z}, .source = Source::Ring});
  }
}

void trace_spot(const Search& c, const TpsQuery& q, Vec3 s, std::string_view tail) {
  fmt::print(stderr, "tps p={} t={:.1f} {} ({:.1f},{:.1f},{:.1f}) {}\n", c.seeker.player, c.seeker.time, q.label,
             s.x, s.y, s.z, tail);
}

// The candidates of one query that survive the sector test and the filters, scored, in place.
void sift(const Search& c, const TpsQuery& q, std::vector<TpsCandidate>& list) {
  // A query that must see the threat while standing has no use for cover whose high bit is set in
  // the threat's sector; dropping it here saves the rays that would otherwise test it.
  const bool wall_matters = has_tag(q.conditions, MoveConditionTag::SeesStanding);
  size_t kept = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    TpsCandidate& candidate = list[i];
    // Only cover points carry sector masks; mesh and ring spots go straight to the filters. Sector
    // 6, for example, tests bit 64 of the mask.
    if (candidate.cover) {
      const std::optional<uint32_t> sector = threat_sector(candidate.spot, c.threat());
      const char* reason = nullptr;
      if (!sector || (candidate.cover->low & (1u << *sector)) == 0) {
        reason = "Sector";
      } else if (wall_matters && (candidate.cover->high & (1u << *sector)) != 0) {
        reason = "Wall";
      }
      if (reason != nullptr) {
        if (c.trace) trace_spot(c, q, candidate.spot, fmt::format("cover out by {}", reason));
        continue;
      }
    }
    const MoveConditions* failed = nullptr;
    for (const MoveConditions& f : q.filters) {
      if (is_filter(f.tag) && !filter_passes(c, f, candidate.spot)) {
        failed = &f;
        break;
      }
    }
    if (failed != nullptr) {
      if (c.trace) trace_spot(c, q, candidate.spot, fmt::format("out by {}", text(*failed)));
      continue;
    }
    candidate.score = score_of(c, q, candidate);
    // Survivors are packed towards the front. kept never passes i, so no unread candidate is
    // overwritten, and the check avoids moving an element onto itself.
    if (kept != i) list[kept] = std::move(candidate);
    ++kept;
  }
  list.resize(kept);
}

// The trace is on for every bot ("all") or for the one bot named.
bool traced(uint64_t player) {
  const std::optional<uint64_t>& on = sim::env_switches().tps_trace;
  return on && (*on == sim::TRACE_ALL_BOTS || *on == player);
}

// The most rays the list can cost one candidate, so PeekNear counts 2 even when its first ray
// settles it.
uint32_t list_cost(std::span<const MoveConditions> list) {
  uint32_t cost = 0;
  for (const MoveConditions& cond : list)
    if (!is_filter(cond.tag)) cost += ray_cost(cond.tag);
  return cost;
}

}  // namespace

std::string_view name(Source source) {
  switch (source) {
    case Source::Cover: return "cover";
    case Source::Mesh: return "mesh";
    case Source::Ring: return "ring";
  }
  return "?";
}

// Must not be lower than what condition_passes can spend on the tag: cover_positions relies on it
// to keep within the allowance before it starts a candidate.
uint32_t ray_cost(MoveConditionTag tag) {
  switch (tag) {
    case MoveConditionTag::HiddenCrouch:
    case MoveConditionTag::SeesStanding:
    case MoveConditionTag::MateWatches:
    case MoveConditionTag::StraightWay: return 1;
    case MoveConditionTag::PeekNear: return 2;
    case MoveConditionTag::ReachBefore:
    case MoveConditionTag::NotTowards:
    case MoveConditionTag::Unclaimed:
    case MoveConditionTag::MinDirectness:
    case MoveConditionTag::MateNear: return 0;
  }
  return 0;
}

// Tries the queries in order and returns the first candidate, best score first, that passes all
// its conditions. A later query is gathered only when the earlier ones gave nothing, so the order
// of the queries outranks any score.
std::optional<TpsChoice> cover_positions(const SearchWorld& world, const Seeker& seeker, const body::PathGraph* graph,
                                         const cover::CoverPoints* cover_points, std::span<const TpsQuery> queries,
                                         const TpsRequest& request, SearchScratch& scratch) {
  Search c{.world = world, .seeker = seeker, .request = request, .trace = traced(seeker.player)};
  const auto none = [&]() -> std::optional<TpsChoice> {
    if (c.trace) fmt::print(stderr, "tps p={} t={:.1f} end none rays {}\n", seeker.player, seeker.time, c.rays);
    return std::nullopt;
  };
  // A position that is not a number gives no ring, no distances and no rays that could be cast.
  if (!finite(seeker.position) || !finite(request.threat)) return none();
  const Vec3 b = seeker.position;
  // Computed even when the request has no goal; the code that uses it checks has_goal first.
  c.goal_distance = ground(b, request.goal);
  c.keep_off = NOT_TOWARDS_SHARE * ground(b, request.threat);
  const cover::CoverPoints* points = request.use_cover ? cover_points : nullptr;

  // The straight way comes first when asked; the query's own conditions follow.
  const std::array<MoveConditions, 1> straight{STRAIGHT_WAY};
  const uint64_t n = queries.size();
  for (uint64_t i = 0; i < n; ++i) {
    const TpsQuery& q = queries[i];
    gather(c, graph, points, q, scratch);
    sift(c, q, scratch.candidates);
    sort_candidates(scratch.candidates);
    // The allowance is cumulative, so rays one query leaves unspent pass to the next. If the
    // budget were 30, three queries could go up to 10, 20 and 30 in total.
    const uint32_t allowed = static_cast<uint32_t>((i + 1) * RAY_BUDGET / n);
    const uint32_t cost = (request.straight_way ? 1u : 0u) + list_cost(q.conditions);
    for (const TpsCandidate& candidate : scratch.candidates) {
      if (c.rays + cost > allowed) {
        if (c.trace) fmt::print(stderr, "tps p={} {} out of rays\n", seeker.player, q.label);
        // Stopping is enough, as the cost is the same for each candidate of this query and the
        // count never falls. The next query still gets its larger allowance.
        break;
      }
      const MoveConditions* failed = nullptr;
      const auto test = [&](std::span<const MoveConditions> list) {
        for (const MoveConditions& cond : list) {
          if (!condition_passes(c, cond, candidate.spot)) {
            // Set whenever a test fails, which is what lets the trace below read it for a
            // candidate that did not pass.
            failed = &cond;
            return false;
          }
        }
        return true;
      };
      const bool passed = (!request.straight_way || test(straight)) && test(q.conditions);
      if (c.trace) {
        const Vec3 s = candidate.spot;
        fmt::print(stderr, "tps p={} t={:.1f} {} ({:.1f},{:.1f},{:.1f}) {} score {:.2f} {}\n", seeker.player,
                   seeker.time, q.label, s.x, s.y, s.z, name(candidate.source), candidate.score,
                   passed ? std::string("chosen") : fmt::format("out by {}", text(*failed)));
      }
      if (!passed) continue;
      if (c.trace) {
        fmt::print(stderr, "tps p={} t={:.1f} end {} rays {}\n", seeker.player, seeker.time, name(candidate.source),
                   c.rays);
      }
      // The index tells the caller which query was met, and the ray count includes those spent on
      // failed candidates and earlier queries.
      return TpsChoice{.source = candidate.source, .query = i, .spot = candidate.spot, .rays = c.rays,
                       .cover = candidate.cover};
    }
  }
  return none();
}

std::optional<TpsChoice> cover_positions(const sim::BotView& view, const body::PathGraph* graph,
                                         std::span<const TpsQuery> queries, const TpsRequest& request,
                                         SearchScratch& scratch) {
  const Seeker seeker{.player = view.player.value, .time = view.time, .position = view.position};
  // Without a simulation or a soldier there is nothing to search from; the trace still gets its
  // closing line, with no rays spent.
  if (view.sim == nullptr || !view.soldier) {
    if (traced(seeker.player)) fmt::print(stderr, "tps p={} t={:.1f} end none rays 0\n", seeker.player, seeker.time);
    return std::nullopt;
  }
  const sim::Level& level = view.sim->level;
  const LevelSearch world(level);
  // The shared points are held only while this call gathers from them.
  std::shared_ptr<const cover::CoverPoints> points;
  // gather uses cover points only together with a graph, so they are not fetched without one; the
  // search then receives a null pointer and skips that source.
  if (request.use_cover && graph != nullptr) points = cover::world_cover(level);
  return cover_positions(world, seeker, graph, points.get(), queries, request, scratch);
}

}  // namespace tactics
