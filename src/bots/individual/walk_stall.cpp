// The stall stages of walking and the two free-heading searches. The side-step considers only the first soldier
// found in the way; the headings are tried in a fixed order from one draw (or from the spot's direction), so a
// seeded bot chooses the same in every run.
#include "bots/individual/walk_stall.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "bots/body/ground_tests.h"
#include "sim/sim.h"

namespace life {
namespace {

constexpr float TWO_PI = 2.0f * std::numbers::pi_v<float>;
constexpr float SIDE_STEP_M = 4.0f;
constexpr float BLOCKER_RADIUS_CAP_M = 6.0f;
constexpr float BLOCKER_REACH_M = 1.5f;

float dot(GroundPoint a, GroundPoint b) { return a[0] * b[0] + a[1] * b[1]; }

GroundPoint own(const sim::BotView& view) { return {view.position.x, view.position.z}; }

// The spot and the way go together, so no way is left leading to a spot that was given up.
void drop_destination(WalkerState& walker) {
  walker.spot.reset();
  walker.way.clear();
}

// The side-step past the first soldier standing between the bot and its point: the side nearer the point first,
// then the other, then back. True when a side was taken.
bool side_step(WalkerState& walker, const sim::BotView& view, GroundPoint point,
               std::vector<bot_api::SoldierView>& soldiers) {
  bot_api::soldier_views(view, 0, view.sim->control_objects.size(), soldiers);
  const GroundPoint o = own(view);
  GroundPoint l{point[0] - o[0], point[1] - o[1]};
  // The floor avoids a division by zero when the bot stands on its point; the direction is then
  // zero and no soldier passes the dot test below.
  const float ll = std::max(std::hypot(l[0], l[1]), 0.001f);
  l = {l[0] / ll, l[1] / ll};
  const bot_api::SoldierView* blocker = nullptr;
  GroundPoint t{};
  float u = 0;
  for (const bot_api::SoldierView& v : soldiers) {
    t = {v.position.x - o[0], v.position.z - o[1]};
    u = std::hypot(t[0], t[1]);
    const float radius = std::min(v.size, BLOCKER_RADIUS_CAP_M);
    // A blocker is more than 0.1 m away, which also keeps the division sound, within its capped
    // size plus 1.5 m, and in the half plane toward the point. A size of 2 gives a reach of 3.5 m,
    // and no size gives more than 7.5 m.
    if (!(u > 0.1f) || !(u < radius + BLOCKER_REACH_M) || !(dot(t, l) / u > 0.0f)) continue;
    // A soldier whose radius covers the point itself is passed over, since stepping round him
    // would not open the way to it.
    if (!(std::hypot(v.position.x - point[0], v.position.z - point[1]) > radius)) continue;
    blocker = &v;
    // Stopping here matters beyond speed: t and u still describe the blocker and are used after
    // the loop.
    break;
  }
  if (blocker == nullptr) return false;
  const GroundPoint towards{t[0] / u, t[1] / u};
  const GroundPoint s1{-towards[1], towards[0]}, s2{towards[1], -towards[0]};
  // For a blocker along (1, 0) and a point along (0.8, 0.6), s1 is (0, 1) and scores 0.6 against
  // -0.6, so it is tried first. A tie also goes to s1.
  const bool first_one = dot(s1, l) >= dot(s2, l);
  const GroundPoint sides[3] = {first_one ? s1 : s2, first_one ? s2 : s1, {-towards[0], -towards[1]}};
  for (const GroundPoint& side : sides) {
    const GroundPoint s{o[0] + SIDE_STEP_M * side[0], o[1] + SIDE_STEP_M * side[1]};
    if (!walker::knee_line(view, view.position, s) || !body::ground_walk(view, view.position, s)) continue;
    const bool crowded = std::any_of(soldiers.begin(), soldiers.end(), [&](const bot_api::SoldierView& w) {
      return w.row != blocker->row &&
             std::hypot(w.position.x - s[0], w.position.z - s[1]) < std::min(w.size, BLOCKER_RADIUS_CAP_M);
    });
    if (crowded) continue;
    walker.heading = side;
    walker.hold_until = view.time + SIDE_STEP_HOLD_S;
    // Restarting the clock gives the step time to work. The hold itself shows from the next tick,
    // because heading_inputs has already run in this one.
    walker.progress_at = view.time;
    return true;
  }
  return false;
}

// Whether (floor(now / 3) + player) is even: the wiggle's side, which flips every 3 s and differs between bots of
// opposite parity.
bool wiggle_right(double now, uint64_t player) {
  const double period = std::floor(now / 3.0);
  // At 7 s the period is 2, so even players get true and odd ones false; at 9 s the period is 3
  // and they swap.
  return std::fmod(std::fabs(period), 2.0) == static_cast<double>(player % 2);
}

}  // namespace

bool walk_fight_step(WalkerState& walker, const sim::BotView& view, uint64_t& rng, uint64_t player,
                     std::optional<GroundPoint> point, bool may_walk, bool no_target,
                     std::vector<sim::ControlInput>& list, std::vector<sim::ControlInput>& out,
                     std::vector<bot_api::SoldierView>& soldiers) {
  // Without leave to walk there is no target, so the stall reads 0 and no later stage is reached.
  const std::optional<GroundPoint> target = may_walk ? point : std::nullopt;
  const double stall = progress_watch(walker, view, target);
  if (heading_inputs(walker, view, rng, may_walk, out)) return true;
  if (!(stall > JUMP_AFTER_S)) return false;
  // A side-step taken ends the tick without the jump; if no side is free, the jump and the later
  // stages follow.
  if (point && walker.team_walk != 0 && side_step(walker, view, *point, soldiers)) return false;
  list.push_back({INPUT_ACTION, 1.0f});
  if (no_target) {
    list.push_back({INPUT_YAW, wiggle_right(view.time, player) ? 1.0f : -1.0f});
    if (!(stall > GIVE_UP_AFTER_S)) return false;
    // With the straight line to the point blocked at knee height, a free heading is tried first.
    // When one is found, the point is not recorded as a dead end.
    if (point && walker.team_walk != 0 && !walker::knee_line(view, view.position, *point) &&
        choose_walk_direction(walker, view, rng)) {
      return false;
    }
  } else if (!(stall > GIVE_UP_AFTER_S)) {
    return false;
  }
  if (point) {
    // The note needs the first way point, so it is taken before drop_destination clears the way.
    if (!walker.way.empty()) walker.pending_note = {{walker::foot_point(view), walker.way.front()}};
    walker::add_dead_end(walker, *point);
  }
  drop_destination(walker);
  walker.progress_at = view.time;
  return false;
}

bool choose_walk_direction(WalkerState& walker, const sim::BotView& view, uint64_t& rng) {
  const double now = view.time;
  // A running hold is left alone, including one the anchor watch set earlier in the same tick.
  if (walker.hold_until > now) return false;
  // The angle is measured from x toward z, matching the (cos, sin) pairs below. A number is drawn
  // only when there is no spot.
  const float base = walker.spot ? std::atan2((*walker.spot)[1] - view.position.z, (*walker.spot)[0] - view.position.x)
                                 : TWO_PI * walker::draw(rng);
  const walker::ProbeContext probe = walker::probe_context(view);
  std::optional<GroundPoint> best;
  float best_length = 0;
  for (int i = 0; i < 32 && best_length < 14.0f; ++i) {
    // The headings fan out from the base by turns on both sides: 0, -1, +1, -2, +2 steps of 11.25
    // degrees, ending at -16, straight behind.
    const int k = (i + 1) / 2;
    const float angle = base + static_cast<float>(i % 2 == 1 ? -k : k) * TWO_PI / 32.0f;
    const GroundPoint u{std::cos(angle), std::sin(angle)};
    if (walker::recent(walker, u)) continue;
    // Only a strictly longer candidate replaces the first; after one of 14 m nothing can.
    if (walker::probe_heading(probe, u, 14.0f)) {
      best = u;
      best_length = 14.0f;
    } else if (!best && walker::probe_heading(probe, u, 10.0f)) {
      best = u;
      best_length = 10.0f;
    }
  }
  if (!best) return unstick(walker, view, rng, FREE_HEADING_HOLD_S);
  walker::remember_heading(walker, *best);
  walker.stuck_point = own(view);
  walker.heading = *best;
  walker.hold_until = now + FREE_HEADING_HOLD_S;
  // The anchor clock restarts so that the 6 s hold ends before the 10 s anchor watch can fire.
  walker.anchor_at = now;
  drop_destination(walker);
  return true;
}

bool unstick(WalkerState& walker, const sim::BotView& view, uint64_t& rng, double hold_s) {
  const float base = TWO_PI * walker::draw(rng);
  const walker::ProbeContext probe = walker::probe_context(view);
  // These resets come before the probes, so they hold even when no heading passes.
  walker.anchor_at = view.time;
  drop_destination(walker);
  for (int k = 0; k < 8; ++k) {
    const float angle = base + static_cast<float>(k) * TWO_PI / 8.0f;
    const GroundPoint u{std::cos(angle), std::sin(angle)};
    if (!walker::unstick_probe(probe, u, walker.team_walk != 0)) continue;
    walker.heading = u;
    walker.hold_until = view.time + hold_s;
    return true;
  }
  // With no heading clear, the old heading and hold time stay as they were.
  return false;
}

}  // namespace life
