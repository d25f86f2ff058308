// The combat spot of a life and the spot trace's observation. A search costs sight rays, so it runs at most once
// a second per bot, on the tick of the second its player index names; a kept spot is checked once a second with
// one ray. Spots are compared by their exact point.
#include "bots/individual/combat_spot.h"

#include <array>
#include <cmath>

#include "bots/body/world.h"
#include "bots/plans/cover_search.h"
#include "bots/plans/flags.h"
#include "sim/segment_queries.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace life {
namespace {

float horizontal(sim::Vec3 a, sim::Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Clears only the spot. The search clock and the arrival stay, so a dropped spot does not bring
// the next search forward.
void drop(Life& life, std::string_view reason) {
  if (life.spot_recorder) life.spot_recorder->pending_reason = reason;
  life.spot.reset();
}

// Without a simulation nothing counts as blocked.
bool blocked(const sim::BotView& view, sim::Vec3 a, sim::Vec3 b) {
  return view.sim != nullptr && sim::sight_blocked(view.sim->level, a, b);
}

void search(Life& life, const sim::BotView& view, sim::Vec3 target, std::span<const sim::PlayerView> players) {
  const double t = view.time;
  const sim::Vec3 b = view.position;
  // Both clocks are set before the outcome is known, so a failed search also waits its second and
  // a new spot gets its first check a second later.
  life.spot_chosen_at = t;
  life.spot_checked_at = t;
  float radius = 16.0f;
  if (life.try_here) {
    radius = 4.0f;
    // The present place serves when a low point on the bot is hidden from the target while a
    // raised one sees it. With the body at height 10, the ray to 9.8 must be blocked and the ray
    // from 10.6 open.
    if (blocked(view, {target.x, target.y + 0.6f, target.z}, {b.x, b.y - 0.2f, b.z}) &&
        !blocked(view, {b.x, b.y + 0.6f, b.z}, {target.x, target.y + 0.3f, target.z})) {
      life.spot = CombatSpot{.label = "here", .choice = tactics::TpsChoice{.query = 0, .spot = b, .rays = 2}};
    }
  }
  if (!life.spot) {
    std::vector<sim::Vec3>& claims = life.lists.points;
    claims.clear();
    for (const sim::PlayerView& p : players) {
      // The bot leaves itself out, or it would claim its own surroundings against itself.
      if (p.team == view.team && p.player != view.player && horizontal(p.position, b) <= 20.0f) {
        claims.push_back(p.position);
      }
    }
    // The goal below is filled in either way, and this flag tells whether it counts. The goal
    // point has only two ground coordinates, so the bot's own height completes it.
    const bool advancing = life.goal_kind == GoalKind::Other && life.goal_point_set != 0;
    const tactics::TpsRequest request{
        .claims = claims, .mates = {}, .has_goal = advancing,
        .goal = {life.goal_point[0], b.y, life.goal_point[1]}, .threat = target, .use_cover = life.use_cover,
        .straight_way = life.straight_way};
    const std::array<tactics::TpsQuery, 2> queries{
        tactics::with_radius(advancing ? tactics::FIRING_ADVANCE : tactics::FIRING, radius),
        tactics::with_radius(tactics::CORNER, radius)};
    // Created at the first search and kept in the life for later ones.
    if (!life.lists.search) life.lists.search = std::make_unique<tactics::SearchScratch>();
    const body::PathGraph* graph = life.world ? body::nav_graph(*life.world, view) : nullptr;
    const std::optional<tactics::TpsChoice> found =
        tactics::cover_positions(view, graph, queries, request, *life.lists.search);
    if (found) life.spot = CombatSpot{.label = queries[found->query].label, .choice = *found};
  }
  if (life.spot_recorder) {
    spot_trace::SpotRecorder& r = *life.spot_recorder;
    ++r.asked;
    if (life.spot) {
      ++r.found;
      // A spot from the second query is recorded as "corner" whatever label that query carries;
      // the others keep their own label.
      const std::string_view chosen = life.spot->label == "here" ? std::string_view("here")
                                      : life.spot->choice.query != 0 ? std::string_view("corner")
                                                                     : life.spot->label;
      r.pending_query = std::string(chosen);
    } else {
      r.pending_query.reset();
    }
  }
}

}  // namespace

// Spreads the searches over 30 slots a second. At t = 2.0333 the rounded tick is 61, slot 1, which
// admits players 1, 31 and 61.
bool search_phase(double t, uint64_t player) {
  const double r = std::round(30.0 * t);
  int64_t k = 0;
  // Casting a NaN or an out-of-range value to an integer is undefined, so those cases are settled
  // first.
  if (std::isnan(r)) k = 0;
  else if (r >= 9.2e18) k = INT64_MAX;
  else if (r <= -9.2e18) k = INT64_MIN;
  else k = static_cast<int64_t>(r);
  int64_t m = k % 30;
  // The remainder takes the sign of the tick: -1 gives -1, which becomes slot 29.
  if (m < 0) m += 30;
  return static_cast<uint64_t>(m) == player % 30;
}

// Returns the ground offset still to walk, or nothing when the bot has no spot or stands at it;
// life.spot tells the two apart. Expiry and the check come before the search, so a spot lost on
// this tick can be replaced on the same tick.
std::optional<body::GroundPoint> combat_step(Life& life, const sim::BotView& view, sim::Vec3 target,
                                             std::span<const sim::PlayerView> players) {
  const double t = view.time;
  const sim::Vec3 b = view.position;
  // The hold time runs only from an arrival at this exact point. A spot not yet reached is held
  // without a time limit here.
  const bool holding = life.spot_mode && life.spot &&
                       !(life.spot_arrival && life.spot_arrival->point == life.spot->choice.spot &&
                         t - life.spot_arrival->time >= SPOT_HOLD_S);
  if (!holding && !life.marks.stand_fight) {
    drop(life, "combat");
    return std::nullopt;
  }
  if (life.spot && t - life.spot_checked_at >= 1.0) {
    life.spot_checked_at = t;
    const sim::Vec3 s = life.spot->choice.spot;
    // The spot stays only while the bot is strictly nearer to it than the target is, and while its
    // low point is still hidden from the target.
    if (horizontal(target, s) > horizontal(b, s)) {
      if (!blocked(view, {target.x, target.y + 0.6f, target.z}, {s.x, s.y - 0.2f, s.z})) drop(life, "hidden");
    } else {
      drop(life, "reach");
    }
  }
  if (!life.spot) {
    // The margin below one second absorbs rounding. The bot's slot opens on one tick in 30, so a
    // difference of 0.9999999 s judged too short would cost another whole second.
    if (!life.marks.stand_fight || t - life.spot_chosen_at < 0.999999 || !search_phase(t, life.player)) {
      return std::nullopt;
    }
    search(life, view, target, players);
    if (!life.spot) return std::nullopt;
  }
  const sim::Vec3 s = life.spot->choice.spot;
  const float d = horizontal(b, s);
  // Stamped once per point, so staying there, or stepping off and returning, does not restart the
  // hold time.
  if (d <= SPOT_ARRIVED_M && !(life.spot_arrival && life.spot_arrival->point == s)) {
    life.spot_arrival = SpotArrival{.point = s, .time = t};
  }
  if (d > SPOT_ARRIVED_M) return body::GroundPoint{s.x - b.x, s.z - b.z};
  return std::nullopt;
}

// Keeps the spot for a while after the last sighting, then drops it. The first return gives false
// without dropping, so a bot in a seat retains its spot.
bool keep_spot(Life& life, const sim::BotView& view) {
  if (!life.combat_spots || !life.spot_mode || !life.spot || view.seat) return false;
  if (life.last_seen && view.time - life.last_seen->time < SPOT_HOLD_S) return true;
  drop(life, "no_target");
  return false;
}

// Both distances ignore height: the suppress point must lie within the goal radius, and the bot
// must stand at its spot.
bool suppress_ready(const Life& life, const sim::BotView& view) {
  if (view.seat || !life.suppress_point || !life.spot) return false;
  if (!(horizontal(*life.suppress_point, view.position) <= life.tuning.goal_radius_m)) return false;
  return horizontal(life.spot->choice.spot, view.position) <= AT_SPOT_M;
}

// Only feeds the spot trace; neither the spot nor the inputs change here.
void engage(Life& life, const sim::BotView& view, const std::vector<sim::ControlInput>& out) {
  if (!life.spot_recorder) return;
  std::optional<spot_trace::SpotChoice> choice;
  if (life.spot) {
    choice = spot_trace::SpotChoice{.from = life.spot->label, .point = life.spot->choice.spot,
                                    .rays = life.spot->choice.rays};
  }
  std::optional<sim::Vec3> target;
  if (life.combat.has_target) target = life.combat.target_point;
  spot_trace::observe(*life.spot_recorder, view, life.combat_spots, choice, target,
                      life.goal_kind == GoalKind::Other, out);
}

}  // namespace life
