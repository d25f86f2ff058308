// Ambushes, flank waits and habits. A habit is a small SplitMix64 stream that remembers its last twelve coins and
// picks and redraws or flips a result that would repeat them; an ambush takes a streetwise member to a hidden spot
// near the habit point its orders name; a flank wait holds a Follow member still for up to 6 s before it walks to
// a spot hidden from the flag's watch point, or 45 m to the side of the flag. Candidate lists are fixed arrays.
#include "bots/individual/moves/moves_internal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>

#include <fmt/format.h>

#include "bots/api/probes.h"
#include "bots/api/probes.h"
#include "bots/api/views.h"
#include "bots/body/world.h"
#include "bots/individual/random.h"
#include "bots/plans/cover_search.h"
#include "sim/env_switches.h"
#include "sim/segment_queries.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace moves {
namespace {

// Degrees to radians when multiplied, radians to degrees when divided; hidden_wait_spot uses it
// both ways.
constexpr float DEG = std::numbers::pi_v<float> / 180.0f;
// Mixed by XOR with the player number, so each player's spare habit starts from its own state, and
// the same one on a rerun.
constexpr uint64_t SPARE_HABIT_SEED = 0x5348;
constexpr float FLANK_M = 45.0f;
// Caps the sight tests in hidden_wait_spot: of up to 48 candidates only the 12 with the lowest
// scores are tested.
constexpr size_t HIDDEN_TESTED = 12;

// Keeps the newest value at ring[count - 1], full or not. A full ring is shifted one place left,
// dropping the oldest, so count stops at the ring's size.
template <class Ring, class Value>
void remember(Ring& ring, uint8_t& count, Value value) {
  if (count == ring.size()) {
    std::rotate(ring.begin(), ring.begin() + 1, ring.end());
    ring[count - 1] = value;
  } else {
    ring[count++] = value;
  }
}

// Maps a draw to 0..n-1: f = 0.5 with n = 7 gives floor(3.5) = 3. The final modulo turns a result
// equal to n into 0. n must not be 0; habit_pick returns before calling this when n is below 2.
uint32_t pick_of(float f, uint32_t n) {
  const double v = std::floor(static_cast<double>(f) * n);
  const uint32_t r = v >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(v);
  return r % n;
}

// Refuses the newest pick, with n above 2 also the one before it, and with n of 4 or more any
// value found twice among the last ten. After 3, 5, 1, 3, 5, 1 with n = 7, a 3 passes the first
// two tests but is refused by the third.
bool pick_accepted(const Habit& h, uint32_t r, uint32_t n) {
  if (h.pick_count >= 1 && r == h.picks[h.pick_count - 1]) return false;
  if (h.pick_count >= 2 && n > 2 && r == h.picks[h.pick_count - 2]) return false;
  // Start of the ten-pick window: with twelve picks stored, counting begins at index 2.
  const uint8_t from = h.pick_count > 10 ? h.pick_count - 10 : 0;
  const auto seen = std::count(h.picks.begin() + from, h.picks.begin() + h.pick_count, r);
  return seen < 2 || n < 4;
}

// Without a sim the water level counts as 0, so callers can still compare heights.
float water_of(const sim::BotView& view) {
  return view.sim ? static_cast<float>(view.sim->level.world.water_level) : 0.0f;
}

// Sets height only on success. A point with no known ground counts as not dry, and the negated
// comparison also turns away a NaN height.
bool dry(const sim::BotView& view, float x, float z, float& height) {
  const std::optional<float> h = bot_api::ground_height(view, x, z);
  if (!h || !(*h > water_of(view) + DRY_MARGIN_M)) return false;
  height = *h;
  return true;
}

// Takes angles from different ranges, as a ray's 345 and an atan2 result of -170: 515 wraps to
// 155. For 350 and 10 the raw 340 becomes 20.
float angle_gap_deg(float a, float b) {
  float d = std::fmod(std::abs(a - b), 360.0f);
  return d > 180.0f ? 360.0f - d : d;
}

// May be null; hidden_wait_spot then leaves out its island test.
const body::PathGraph* graph_of(const life::Life& life, const sim::BotView& view) {
  return life.world ? body::nav_graph(*life.world, view) : nullptr;
}

// Allocated at the first search and kept in the life, so later searches reuse it.
tactics::SearchScratch& scratch_of(life::Life& life) {
  if (!life.lists.search) life.lists.search = std::make_unique<tactics::SearchScratch>();
  return *life.lists.search;
}

// Every way out of a running ambush comes through here, so each one is followed by 180 s in which
// ambush_step starts no other.
void end_ambush(Ambush& a, double now) {
  a.phase = AmbushPhase::Idle;
  a.next_at = now + 180.0;
}

// Null when the player is not in the view or is on another team; flank_wait then starts nothing.
const sim::PlayerView* follow_mate(const sim::BotView& view, uint64_t player) {
  for (const sim::PlayerView& p : bot_api::player_views(view)) {
    if (p.player.value == player && p.team == view.team) return &p;
  }
  return nullptr;
}

// Step 2 of the flank wait: hold still for up to 6 s, then go to the flank point.
std::optional<MoveTarget> flank_go(Member& m, const sim::BotView& view, const MoveOrders& orders) {
  Flank& f = m.step_state.flank;
  // Done gives no target either, which keeps a finished flank from starting over for the same
  // flag.
  if (f.phase != FlankPhase::Waiting) return std::nullopt;
  const double now = view.time;
  const bool traced = sim::env_switches().cover_trace && every_second(now);
  // The wait ends at 6 s or as soon as the orders say covered: begun at t=100 it holds at 105.9
  // and walks from 106. The phase stays Waiting during the walk as well.
  if (m.switches.flank_wait && !orders.covered && now - f.since < 6.0) {
    m.slot_state.slot = POSTURE_FLANK;
    if (traced) {
      std::fputs(fmt::format("cover: t={:.0f} player {} waits to flank flag {} ({:.0f} s)\n", now,
                             view.player.value, f.flag, now - f.since)
                     .c_str(),
                 stderr);
    }
    // The bot's own position as target keeps it where it is, while still claiming the move for
    // this tick.
    return MoveTarget{.point = view.position, .radius = 8.0f};
  }
  if (traced) {
    std::fputs(fmt::format("cover: t={:.0f} player {} flanks flag {}, covered {}\n", now, view.player.value, f.flag,
                           orders.covered)
                   .c_str(),
               stderr);
  }
  const life::FireState& c = m.life.combat;
  // Ends on arrival within 10 m, or when a target closer than 25 m makes the walk pointless to
  // continue.
  if (ground_distance(view.position, f.point) <= 10.0f || (c.has_target && c.target_distance < 25.0f)) {
    f.phase = FlankPhase::Done;
    return std::nullopt;
  }
  return MoveTarget{.point = f.point, .radius = 8.0f};
}

}  // namespace

// The advanced state must be written back, or every draw would give the same number.
float habit_draw(Habit& habit) {
  life::RandomStream stream{habit.state};
  const float f = stream.uniform();
  habit.state = stream.state;
  return f;
}

// With fewer than two choices it returns 0 and neither draws nor records. After eight redraws the
// last value stands even if refused: with n = 4, ten picks spread 3, 3, 2, 2 leave no value that
// passes, so an open loop would not end.
uint32_t habit_pick(Habit& habit, uint32_t n) {
  if (n < 2) return 0;
  uint32_t r = pick_of(habit_draw(habit), n);
  for (int redraw = 0; redraw < 8 && !pick_accepted(habit, r, n); ++redraw) r = pick_of(habit_draw(habit), n);
  remember(habit.picks, habit.pick_count, r);
  return r;
}

bool habit_coin(Habit& habit) {
  uint8_t c = habit_draw(habit) < 0.5f ? 1 : 0;
  const uint8_t n = habit.coin_count;
  // Indexes back from the count, so each use must first check that n is at least the largest step
  // back.
  auto k = [&](int back) { return habit.coins[n - back]; };  // k(1) the newest
  // After four equal coins a fifth equal one survives only if a second draw reaches 0.75, about
  // one time in four. That draw is taken only here, so the number of draws per coin varies.
  if (n >= 4 && k(1) == c && k(2) == c && k(3) == c && k(4) == c) {
    if (!(habit_draw(habit) >= 0.75f)) c = c ? 0 : 1;
  }
  bool matched = false;
  // Oldest first, 1100110 would go on with 0 in a pairs rhythm, so the coin is forced to 1; the
  // mirrored pattern forces 0.
  if (n >= 7) {
    const std::array<uint8_t, 7> last{k(7), k(6), k(5), k(4), k(3), k(2), k(1)};
    if (last == std::array<uint8_t, 7>{1, 1, 0, 0, 1, 1, 0}) {
      matched = true;
      if (c == 0) c = 1;
    } else if (last == std::array<uint8_t, 7>{0, 0, 1, 1, 0, 0, 1}) {
      matched = true;
      c = 0;
    }
  }
  // Breaks up triples likewise: 11100 followed by 0 would complete 111000, so the coin becomes 1,
  // and the mirror gives 0.
  if (!matched && n >= 5) {
    const std::array<uint8_t, 5> last{k(5), k(4), k(3), k(2), k(1)};
    if (last == std::array<uint8_t, 5>{1, 1, 1, 0, 0} && c == 0) {
      c = 1;
    } else if (last == std::array<uint8_t, 5>{0, 0, 0, 1, 1}) {
      c = 0;
    }
  }
  // Stores the coin after all flips, so the pattern tests see what callers really got.
  remember(habit.coins, habit.coin_count, c);
  return c != 0;
}

std::optional<Vec3> flank_point(std::span<const float> steps, float sign, float base_angle, Vec3 flag,
                                float water_level, const sim::BotView& view) {
  for (const float s : steps) {
    const float angle = base_angle + s * sign * 75.0f * DEG;
    const float x = flag.x + FLANK_M * std::cos(angle), z = flag.z + FLANK_M * std::sin(angle);
    const std::optional<float> h = bot_api::ground_height(view, x, z);
    if (h && *h > water_level + DRY_MARGIN_M) return Vec3{x, *h, z};
  }
  return std::nullopt;
}

// Collects dry points on two rings around the flag, ranks them by walking distance as the crow
// flies, and returns the first whose line from the watch point is blocked. Empty when none of
// those tested is hidden or there is no sim.
std::optional<Vec3> hidden_wait_spot(const sim::BotView& view, const body::PathGraph* graph, Vec3 flag, Vec3 mate,
                                     const WatchRecord& watch) {
  struct Spot {
    float score = 0;
    Vec3 point{};
  };
  std::array<Spot, 48> spots{};
  size_t count = 0;
  const float a0 = std::atan2(mate.z - watch.point.z, mate.x - watch.point.x) / DEG;
  // The bot's island; 0 (none found) turns the island test off.
  uint32_t own_island = 0;
  if (graph) {
    own_island = graph->island_at_point({view.position.x, view.position.y - 1.0f, view.position.z}).value_or(0);
  }
  for (uint32_t j = 0; j < 24; ++j) {
    const float angle = static_cast<float>(j) * 15.0f;
    // Leaves out directions within 60 degrees of the line from the watch point to the mate, so the
    // bot does not wait on the mate's side.
    if (angle_gap_deg(angle, a0) <= 60.0f) continue;
    // Three 15 degree rays share a 45 degree sector: j = 7, at 105 degrees, falls in sector 2.
    const uint32_t sector = j / 3;  // floor(8 × j × 15° / 360°)
    for (const float radius : {40.0f, 55.0f}) {
      const float x = flag.x + radius * std::cos(angle * DEG), z = flag.z + radius * std::sin(angle * DEG);
      float h = 0;
      if (!dry(view, x, z, h)) continue;
      if (own_island != 0) {
        const uint32_t island = graph->island_at(x, z).value_or(0);
        // Only a known, different island rules a point out; one with no island found stays in.
        if (island != 0 && island != own_island) continue;
      }
      float score = ground_distance(view.position, Vec3{x, h, z});
      // A zero sector is worth 40 m of extra distance: a spot there 70 m away scores 30 and beats
      // one 35 m away elsewhere.
      if (watch.sectors[sector] == 0) score -= 40.0f;
      // 24 rays times two radii is exactly the array's 48 places, so more rays or radii need a
      // larger array.
      spots[count++] = Spot{.score = score, .point = {x, h + 1.0f, z}};
    }
  }
  // Stable, so equal scores keep the order of angle and radius and the result is repeatable.
  std::stable_sort(spots.begin(), spots.begin() + count,
                   [](const Spot& a, const Spot& b) { return a.score < b.score; });
  const Vec3 eye{watch.point.x, watch.point.y + 0.6f, watch.point.z};
  for (size_t i = 0; i < count && i < HIDDEN_TESTED; ++i) {
    if (view.sim && sim::sight_blocked(view.sim->level, eye, spots[i].point)) return spots[i].point;
  }
  return std::nullopt;
}

// Runs Idle, Going, AtSpot and back to Idle. Going has 90 s to arrive, AtSpot lasts the drawn
// wait, and urgent orders, a seat or health of 0.6 or less end either early.
std::optional<MoveTarget> ambush_step(Member& m, const sim::BotView& view, const MoveOrders& orders) {
  Ambush& a = m.step_state.ambush;
  const double now = view.time;
  if (orders.urgent || view.seat) {
    if (a.phase != AmbushPhase::Idle) end_ambush(a, now);
    return std::nullopt;
  }
  const bool healthy = view.health > 0.6f;
  if (a.phase == AmbushPhase::Idle) {
    if (!healthy || now < a.next_at || m.life.combat.has_target || !orders.habit_point || !m.step_state.habit) {
      return std::nullopt;
    }
    const Vec3 hp = *orders.habit_point;
    const float d = ground_distance(view.position, hp);
    // The lower bound keeps the division by d below well away from zero; the negated form also
    // refuses NaN.
    if (!(d >= 1.0f && d <= 250.0f)) return std::nullopt;
    Vec3 spot = view.position;
    if (d > 25.0f) {
      // Moves the goal to 25 m from the habit point on the bot's side: habit at x = 100 and bot at
      // x = 200 give x = 125. A bot already that near starts from where it stands.
      spot.x = hp.x + (view.position.x - hp.x) / d * 25.0f;
      spot.z = hp.z + (view.position.z - hp.z) / d * 25.0f;
    }
    spot.y = bot_api::ground_height(view, spot.x, spot.z).value_or(view.position.y);
    a.spot = spot;
    a.habit_point = {hp.x, bot_api::ground_height(view, hp.x, hp.z).value_or(view.position.y), hp.z};
    // Picks 0 to 6, thus a wait of 30 to 90 s; habit_pick keeps the lengths from repeating.
    a.wait_s = 30.0 + 10.0 * habit_pick(*m.step_state.habit, 7);
    a.phase = AmbushPhase::Going;
    a.until = now + 90.0;
    if (sim::env_switches().ambush_trace) {
      std::fputs(fmt::format("ambush: t={:.0f} player {} for the habit at {:.0f} {:.0f}, {:.0f} m away, waits {:.0f} s\n",
                             now, view.player.value, a.habit_point.x, a.habit_point.z, d, a.wait_s)
                     .c_str(),
                 stderr);
    }
    return MoveTarget{.point = a.spot, .radius = 4.0f};
  }
  if (!healthy || now > a.until) {
    end_ambush(a, now);
    return std::nullopt;
  }
  if (a.phase == AmbushPhase::Going) {
    // The cover search waits until the bot is within 8 m and, as the phase then changes, runs once
    // per ambush. Without a result the first spot is kept.
    if (ground_distance(view.position, a.spot) >= 8.0f) return MoveTarget{.point = a.spot, .radius = 4.0f};
    static constexpr std::array<tactics::TpsQuery, 2> QUERIES{tactics::FIRING, tactics::CORNER};
    const tactics::TpsRequest request{.threat = {a.habit_point.x, a.habit_point.y + 1.0f, a.habit_point.z}};
    const std::optional<tactics::TpsChoice> choice =
        tactics::cover_positions(view, graph_of(m.life, view), QUERIES, request, scratch_of(m.life));
    if (choice) a.spot = choice->spot;
    a.phase = AmbushPhase::AtSpot;
    a.until = now + a.wait_s;
  }
  // The posture is claimed only within 4 m, since the search may have put the spot some way off.
  if (ground_distance(view.position, a.spot) <= 4.0f) m.slot_state.slot = POSTURE_AMBUSH;
  return MoveTarget{.point = a.spot, .radius = 1.0f};
}

// Starts at most once per flag and hands every later tick to flank_go. A flank begins within 150 m
// of the goal but goes on out to 210 m, so small moves across the limit don't interrupt it.
std::optional<MoveTarget> flank_wait(Member& m, const sim::BotView& view, const MoveOrders& orders,
                                     const GoalPoint& goal) {
  if (!goal.flag || goal.flag_owner == view.team || view.seat || !m.switches.flanking || orders.urgent) {
    return std::nullopt;
  }
  const float d = ground_distance(view.position, goal.point);
  if (!(d <= 210.0f)) return std::nullopt;
  Flank& f = m.step_state.flank;
  const uint64_t flag = *goal.flag;
  const bool watch_mode = m.switches.flank_watch && orders.watch && orders.watch->flag == flag;
  // Without a watch record for this flag only odd player numbers flank; even ones drop any flank
  // they had.
  if (!watch_mode && view.player.value % 2 == 0) {
    f.phase = FlankPhase::None;
    return std::nullopt;
  }
  if (f.phase != FlankPhase::None && f.flag == flag) return flank_go(m, view, orders);
  const sim::PlayerView* mate = follow_mate(view, orders.role.id);
  if (!(d <= 150.0f) || !mate) return std::nullopt;
  const double now = view.time;
  f.flag = flag;
  f.since = now;
  if (watch_mode) {
    const std::optional<Vec3> spot = hidden_wait_spot(view, graph_of(m.life, view), goal.point, mate->position,
                                                      *orders.watch);
    f.point = spot.value_or(goal.point);
    // No hidden spot means Done at once, so the search is not repeated each tick for this flag.
    f.phase = spot ? FlankPhase::Waiting : FlankPhase::Done;
    return flank_go(m, view, orders);
  }
  const float base = std::atan2(mate->position.z - goal.point.z, mate->position.x - goal.point.x);
  float sign = 1.0f;
  if (m.step_state.habit) {
    sign = habit_coin(*m.step_state.habit) ? 1.0f : -1.0f;
  } else if (m.switches.spare_habit) {
    // Made once and kept in the flank state, so its memory of coins carries over to later flags.
    if (!f.spare_habit) f.spare_habit = Habit{.state = view.player.value ^ SPARE_HABIT_SEED};
    sign = habit_coin(*f.spare_habit) ? 1.0f : -1.0f;
  } else {
    // Only odd numbers get this far, so the second bit splits them: 1 and 5 take one side, 3 and 7
    // the other.
    sign = (view.player.value & 2) != 0 ? -1.0f : 1.0f;
  }
  static constexpr std::array<float, 2> STEPS{1.0f, 0.7f};
  const std::optional<Vec3> point = flank_point(STEPS, sign, base, goal.point, water_of(view), view);
  f.point = point.value_or(goal.point);
  f.phase = point ? FlankPhase::Waiting : FlankPhase::Done;
  return flank_go(m, view, orders);
}

}  // namespace moves
