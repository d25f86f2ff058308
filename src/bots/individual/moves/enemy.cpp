// The member's memory of the enemy: when it was last seen or the bot last hurt, where it was, and the threat point
// the bot faces and dodges for a moment after an unseen hit or a heard shot; and the cover and retreat targets
// chosen against that memory. A cover point lives until the kind changes or is replaced; a retreat point until the
// kind changes or the enemy moves 20 m from where it was chosen against.
#include "bots/individual/moves/moves_internal.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include "bots/api/probes.h"
#include "bots/api/views.h"
#include "bots/body/world.h"
#include "bots/plans/cover_search.h"
#include "sim/segment_queries.h"
#include "sim/level.h"
#include "sim/sim.h"

namespace moves {
namespace {

constexpr float HEAR_HURT_M = 150.0f;
constexpr float HEAR_IDLE_M = 60.0f;
constexpr double THREAT_HURT_S = 1.8;
constexpr double THREAT_HEARD_S = 1.2;
constexpr double HEAR_PERIOD_S = 0.25;
constexpr float COVER_RADIUS_M = 1.5f;
constexpr float COVER_ARRIVED_M = 2.5f;
constexpr float SEEN_M = 80.0f;
constexpr float RETREAT_KEPT_M = 20.0f;
constexpr float RETREAT_RADIUS_M = 6.0f;
constexpr float SQUAD_MATES_M = 50.0f;

// The first side a threat sends the bot to: -1 or +1, alternating with the half-second and the player's parity.
float first_side(double now, uint64_t player) {
  const double halves = std::floor(now * 2.0);
  // Casting a negative, NaN or too large double to an unsigned integer is undefined, so such times
  // count as 0.
  const uint64_t whole = halves >= 0 && halves < 1.8e19 ? static_cast<uint64_t>(halves) : 0;
  static constexpr std::array<float, 2> SIDES{-1.0f, 1.0f};
  // At 10.3 s there are 20 halves; for player 3 the index is (20 ^ 1 ^ 1) & 1 = 0, which gives -1.
  // From 10.5 s on it is +1.
  return SIDES[(whole ^ (player & 1) ^ 1) & 1];
}

// The scratch is made at the first search and then belongs to the life, so later searches reuse
// it.
tactics::SearchScratch& scratch_of(life::Life& life) {
  if (!life.lists.search) life.lists.search = std::make_unique<tactics::SearchScratch>();
  return *life.lists.search;
}

}  // namespace

// True for a bot falling at 0.5 m/s or faster, at least 3 m above ground or water, with nothing
// just below it.
bool airborne(const sim::BotView& view) {
  if (!(view.velocity.y <= -0.5f) || !view.sim) return false;
  const sim::Vec3 p = view.position;
  const std::optional<float> h = bot_api::ground_height(view, p.x, p.z);
  // With no ground known the lowest float stands in, so the water level decides the height.
  float ground = h ? *h : std::numeric_limits<float>::lowest();
  const float water = static_cast<float>(view.sim->level.world.water_level);
  if (water > ground) ground = water;
  if (!(p.y - ground >= 3.0f)) return false;
  // The height above ground says nothing of a bridge or roof; the line from 0.5 m above to 3 m
  // below the position finds such a floor.
  return !sim::sight_blocked(view.sim->level, {p.x, p.y + 0.5f, p.z}, {p.x, p.y - 3.0f, p.z});
}

// The time is checked as well, because the state stays set until after_life clears it.
bool threat_held(const MoveState& state, double now) {
  return state.enemy.threat.state != ThreatState::None && now < state.enemy.threat.until;
}

void enemy_memory(Member& m, const sim::BotView& view, const MoveOrders& orders) {
  EnemyMemory& e = m.step_state.enemy;
  StepMarks& marks = m.step_marks;
  const life::FireState& c = m.life.combat;
  const double now = view.time;
  const float health = view.health;
  // Compares with the health of the last call, so it must be read before `last_health` is
  // overwritten further down.
  const bool hurt = health < marks.last_health - HURT_DROP;
  if (c.has_target) {
    marks.enemy_seen_at = now;
    e.last_enemy = c.target_point;
  } else if (hurt) {
    marks.enemy_seen_at = now;
    Threat& t = e.threat;
    // Further hits during a running hit threat do not restart it, which keeps its side and point
    // steady for 1.8 s. A threat that was merely heard gives way at once.
    if (t.state == ThreatState::None || now >= t.until || t.source == SpotCause::Heard) {
      // An enemy in view is preferred; the source of a shot is looked for only if there is none.
      std::optional<Vec3> found = visible_enemy(view, HEAR_HURT_M, m.step_state.search);
      SpotCause source = SpotCause::Hit;
      if (!found && m.switches.hear_shots) {
        found = shot_source(view, HEAR_HURT_M, 0.0f, m.step_state.search);
        if (found) source = SpotCause::ShotHeard;
      }
      if (found) e.last_enemy = found;
      // With no source the threat is still set, as Unknown, and `last_enemy` keeps its older
      // value. after_life then dodges without turning.
      t.state = found ? ThreatState::Found : ThreatState::Unknown;
      if (found) t.point = *found;
      t.until = now + THREAT_HURT_S;
      t.side = first_side(now, view.player.value);
      t.source = source;
    }
  }
  // A hit after arrival shows that the cover does not hide the bot, so it is given up. A hit on
  // the way there leaves the point in place.
  if (hurt && e.cover_arrival) {
    e.cover.reset();
    e.cover_arrival.reset();
  }
  marks.last_health = health;
  const Threat& t = e.threat;
  // Listening needs a cleared threat or one that ran out at least 4 s ago, and no urgent order.
  const bool listen = (t.state == ThreatState::None && !orders.urgent) || (now >= t.until + 4.0 && !orders.urgent);
  if (!c.has_target && m.switches.hear_shots && listen && now >= e.next_hear_at) {
    // Set before the query, so a search that hears nothing also waits out the quarter second.
    e.next_hear_at = now + HEAR_PERIOD_S;
    if (const std::optional<Vec3> shot = shot_source(view, HEAR_IDLE_M, 0.5f, m.step_state.search)) {
      // A heard shot sets the threat but touches neither `last_enemy` nor the time the enemy was
      // last seen, so it gives cover and retreat nothing to act on.
      e.threat = Threat{.state = ThreatState::Found,
                        .point = *shot,
                        .until = now + THREAT_HEARD_S,
                        .side = 1.0f,
                        .source = SpotCause::Heard};
    }
  }
}

std::optional<Vec3> cover_mate(Member& m, const sim::BotView& view, Vec3 threat) {
  life::Life& life = m.life;
  if (life.squad_cover) {
    // The request below refers to this shared list, so it must not be refilled until
    // cover_positions has returned.
    std::vector<Vec3>& mates = m.step_state.lists.points;
    mates.clear();
    for (const sim::PlayerView& p : bot_api::player_views(view)) {
      if (p.team == view.team && !p.in_vehicle && ground_distance(p.position, view.position) <= SQUAD_MATES_M) {
        mates.push_back(p.position);
      }
    }
    if (!mates.empty()) {
      static constexpr std::array<tactics::TpsQuery, 1> QUERIES{tactics::COVER_MATE};
      const tactics::TpsRequest request{.mates = mates, .threat = threat, .use_cover = life.use_cover};
      const body::PathGraph* graph = life.world ? body::nav_graph(*life.world, view) : nullptr;
      if (const std::optional<tactics::TpsChoice> choice =
              tactics::cover_positions(view, graph, QUERIES, request, scratch_of(life))) {
        return choice->spot;
      }
    }
  }
  // Reached without squad cover, with no mates in range, or when the search among them finds no
  // spot.
  return hide_spot(view, threat);
}

std::optional<MoveTarget> cover_follow(Member& m, const sim::BotView& view) {
  EnemyMemory& e = m.step_state.enemy;
  if (!e.cover) return std::nullopt;
  life::Life& life = m.life;
  // after_life ends a running threat on this flag, so facing and dodging do not disturb the walk
  // to cover.
  life.break_contact = true;
  const double now = view.time;
  if (ground_distance(view.position, *e.cover) <= COVER_ARRIVED_M) {
    if (!e.cover_arrival) e.cover_arrival = now;
    const double stay = now - *e.cover_arrival;
    // A target still in sight more than 1 s after arrival means the spot fails. A new one is
    // sought against that target and must lie more than 3 m from the old, or the bot would settle
    // in the same place.
    if (life.combat.has_target && stay > 1.0) {
      const Vec3 old = *e.cover;
      e.cover.reset();
      e.cover_arrival.reset();
      // Keeps take_cover_target from searching again within the next second.
      e.next_cover_search_at = now + 1.0;
      const std::optional<Vec3> again = cover_mate(m, view, life.combat.target_point);
      if (again && ground_distance(*again, old) > 3.0f) {
        e.cover = again;
        return MoveTarget{.point = *again, .radius = COVER_RADIUS_M};
      }
      e.cover_retry_at = now + 5.0;
      return std::nullopt;
    }
    // After the skill's waiting time the retry mark is pushed 5 s ahead on each tick, while the
    // point itself is still returned.
    if (stay > skill_row(m.skill).cover_wait_s) e.cover_retry_at = now + 5.0;
  }
  return MoveTarget{.point = *e.cover, .radius = COVER_RADIUS_M};
}

std::optional<MoveTarget> take_cover_target(Member& m, const sim::BotView& view) {
  EnemyMemory& e = m.step_state.enemy;
  const double now = view.time;
  // Without a remembered enemy there is nothing to hide from and no search is made; a failed
  // search is repeated after 1 s at the earliest.
  if (!e.cover && now >= e.next_cover_search_at && e.last_enemy) {
    e.next_cover_search_at = now + 1.0;
    e.cover = cover_mate(m, view, *e.last_enemy);
    if (!e.cover) e.cover_retry_at = now + 5.0;
  }
  return cover_follow(m, view);
}

std::optional<MoveTarget> retreat_target(Member& m, const sim::BotView& view) {
  EnemyMemory& e = m.step_state.enemy;
  // This rests on memory and not on sight: the last known enemy position lies within 80 m of the
  // bot.
  const bool seen = e.last_enemy && ground_distance(*e.last_enemy, view.position) <= SEEN_M;
  if (e.cover) return cover_follow(m, view);
  // Cover is tried before a retreat point is chosen; while one exists, this search is not
  // repeated.
  if (!e.retreat && seen) {
    e.cover = cover_mate(m, view, *e.last_enemy);
    if (e.cover) return cover_follow(m, view);
  }
  // With no enemy remembered nearby, the point is kept as it is. Otherwise it holds until the
  // remembered enemy is more than 20 m from `retreat_from`.
  const bool kept =
      e.retreat && (!seen || (e.last_enemy && ground_distance(e.retreat_from, *e.last_enemy) <= RETREAT_KEPT_M));
  if (!kept) {
    const std::optional<Vec3> threat = seen ? e.last_enemy : std::nullopt;
    e.retreat = retreat_point(view, threat, m.params.retreat_m, m.step_state.search);
    if (!e.retreat) return std::nullopt;
    // Without a threat the bot's own position is stored, so an enemy remembered later more than 20
    // m from there brings a new choice.
    e.retreat_from = seen ? *e.last_enemy : view.position;
  }
  m.life.break_contact = true;
  return MoveTarget{.point = *e.retreat, .radius = RETREAT_RADIUS_M};
}

}  // namespace moves
