// Target choice and tracking. Candidates are sorted by distance with ties to the lower row (lengths that are not
// numbers fail the range test and never enter); every pass walks them in that order, so the choice is the same
// on every run.
#include "bots/individual/targets.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/list_room.h"
#include "bots/api/probes.h"
#include "bots/individual/aim.h"
#include "bots/individual/fire.h"
#include "physics/soldier/view.h"
#include "sim/damage_estimate.h"
#include "sim/segment_queries.h"
#include "sim/sim.h"

namespace life {
namespace {

using sim::PlayerRow;
using sim::PlayerView;
using sim::Vec3;

inline constexpr float HURT_MIN = 0.01f;  // an estimate below this cannot hurt

float length(Vec3 v) { return std::sqrt(base::dot(v, v)); }
float ground_length(float x, float z) { return std::sqrt(x * x + z * z); }

// Linear search of the tick's views. Null means the player is not among them this tick, for
// instance because an earlier filter dropped him, so callers must test the result before using it.
const PlayerView* find_view(std::span<const PlayerView> views, PlayerRow row) {
  for (const PlayerView& v : views) {
    if (v.player == row) return &v;
  }
  return nullptr;
}

const Candidate* find_candidate(std::span<const Candidate> list, PlayerRow row) {
  for (const Candidate& c : list) {
    if (c.row == row) return &c;
  }
  return nullptr;
}

bool contains(std::span<const PlayerRow> rows, PlayerRow row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// An item counts as harmful when either its best direct hit or its splash reaches the threshold,
// so a weapon with no direct damage can still pass on splash. No estimate at all counts as
// harmless.
bool can_hurt(const sim::Sim& sim, std::string_view item, sim::ObjectRow vehicle) {
  const std::optional<damage::DamageEstimate> e = damage::weapon_damage_estimate(sim, item, vehicle);
  return e && std::max(e->direct_max, e->splash) >= HURT_MIN;
}

// The player's soldier seated in a vehicle, as the Sim has it.
bool seated_in_sim(const sim::Sim& sim, PlayerRow row) {
  // Both row lookups are checked before indexing, because the row comes from the bot's view and
  // may name a player or soldier that the Sim does not hold.
  if (!sim.players.contains(row)) return false;
  const sim::Player& p = sim.players[row];
  return p.soldier && sim.control_objects.contains(*p.soldier) && sim.control_objects[*p.soldier].in_vehicle;
}

// Smooths the target's velocity by averaging the old value with the newest step. A target that
// starts moving 1 m every 0.1 s reads 5 m/s after one step and 7.5 m/s after two. A change of row
// or a dropped track starts again from zero, so one target's speed never carries over to another.
void update_velocity(FireState& state, PlayerRow row, Vec3 point, double now) {
  if (state.track && state.track->row == row) {
    const double dt = now - state.track->time;
    // Samples closer than this leave the velocity alone, since dividing by a tiny or zero time
    // would blow the step up. The sample below is still replaced.
    if (dt > 0.01) {
      const Vec3 step = (point - state.track->point) * static_cast<float>(1.0 / dt);
      state.target_velocity = state.target_velocity * 0.5f + step * 0.5f;
    }
  } else {
    state.target_velocity = {};
  }
  state.track = TrackSample{.row = row, .point = point, .time = now};
}

// Makes the pick the held target. The first block has to read has_target and last_acquired before
// the lines below overwrite them, otherwise no pick would ever count as a fresh acquisition and
// get a reaction delay.
void commit(FireState& state, const sim::BotView& view, RandomStream& random, sim::Vec3 eye,
            std::span<const PlayerView> views, const Candidate& pick) {
  const double now = view.time;
  if (!state.has_target && now - state.last_acquired > FRESH_AFTER_S) {
    double delay = 0;
    if (state.trained) {
      // A trained bot reacts in half the time to an enemy less than 20 degrees off its facing:
      // with a reaction time of 0.4 s the base is 0.2 s at 10 degrees and 0.4 s at 30. The random
      // factor then scales it, and only this branch caps the delay at 1.5 s.
      const float off = std::fabs(yaw_to(view.axes, pick.point - eye));
      const double base_s = off < 20.0f ? 0.5 * state.reaction_time : state.reaction_time;
      delay = std::min(base_s * random.log_normal(0.35), 1.5);
    } else {
      delay = state.reaction_time * random.log_normal(0.7);
    }
    state.react_until = now + delay;
    // This draw and the ones around it share one random stream, so adding, dropping or reordering
    // a draw shifts all that follow.
    state.pistol_wish = random.uniform() < 0.05f;
    redraw_aim_offset(state, random);
    state.acquired_at = now;
  }
  // In passage mode the pick's point is the probe's free point, not the raised position. Its
  // offset from the player's position is kept so that tracking between full choices can rebuild
  // the same point as he moves.
  if (state.passage_probe) {
    const PlayerView* v = find_view(views, pick.row);
    state.aim_offset_point = v ? pick.point - v->position : Vec3{0, CANDIDATE_RAISE_M, 0};
  }
  // The counter rises only when the remembered enemy himself is picked again, but a commit to
  // anyone clears the memory.
  if (state.lost && state.lost->row == pick.row) ++state.reacquired_count;
  state.lost.reset();
  state.has_target = true;
  state.target_row = pick.row;
  state.target_point = pick.point;
  state.target_distance = pick.distance;
  state.last_acquired = now;
  update_velocity(state, pick.row, pick.point, now);
}

// Only a target held until now is remembered, so repeated empty scans do not renew the time of
// loss. Dropping the track makes the next commit start its velocity at zero.
void lose_target(FireState& state, const sim::BotView& view) {
  if (state.remember_lost && state.has_target && state.target_distance < LOST_MEMORY_M) {
    state.lost = LostTarget{.row = state.target_row, .time = view.time, .point = state.target_point,
                            .velocity = state.target_velocity};
    ++state.lost_count;
  }
  state.has_target = false;
  state.track.reset();
}

// The keep rule of the score and lane passes on a measure where lower is better.
template <class Measure>
const Candidate* best_with_keep(const FireState& state, const sim::BotView& view, std::span<const Candidate> visible,
                                Measure measure) {
  const Candidate* best = nullptr;
  float best_value = 0;
  for (const Candidate& c : visible) {
    const float m = measure(c);
    // The row comparison settles equal measures. The list arrives in distance order, which need
    // not be the order of this measure or of the rows.
    if (!best || m < best_value || (m == best_value && c.row < best->row)) {
      best = &c;
      best_value = m;
    }
  }
  // The result points into the visible list, which the next scan refills, so callers copy it at
  // once.
  if (!best || !state.has_target) return best;
  const Candidate* current = find_candidate(visible, state.target_row);
  if (!current) return best;
  if (view.time < state.alert_until && current->distance < KEEP_CLOSE_M) return current;
  // The margin stops the bot flickering between near-equal enemies: against a current measure of
  // 20, a rival must come below 14. If the best is the current target itself, either branch gives
  // the same one.
  return best_value < 0.7f * measure(*current) ? best : current;
}

// The eye sees the candidate's point and the gun reaches it past the vehicles' hulls: the gun on foot is the held
// weapon's fire point, seated the seat's gun point the choice sees from.
bool in_clear_line(const sim::BotView& view, Vec3 eye, const Candidate& c, std::vector<sim::HitRecord>& hull_hits) {
  // The sight test runs first, and the hull test is skipped when it fails. The Sim pointer is not
  // checked here, so callers must have ruled out null.
  return !sim::sight_blocked(view.sim->level, eye, c.point) &&
         !hull_between(view, view.seat ? eye : view.fire_point, c.point, c.row, hull_hits);
}

bool looks_away(const sim::Sim& sim, PlayerRow row, Vec3 point, Vec3 eye) {
  if (!sim.players.contains(row)) return false;
  const sim::Player& p = sim.players[row];
  if (!p.in_play || !p.soldier || !sim.control_objects.contains(*p.soldier)) return false;
  const sim::ControlObject& s = sim.control_objects[*p.soldier];
  if (s.removed || s.in_vehicle || !s.soldier_anim || s.soldier_anim->dead) return false;
  const Vec3 fwd = forward_of(soldier::eye_frame(*s.soldier_anim, s.mover.body).axes);
  const float f = ground_length(fwd.x, fwd.z);
  // Someone looking straight up or down has no usable ground direction. The negated form also
  // rejects a length that is not a number.
  if (!(f > 0.001f)) return false;
  const float dx = eye.x - point.x;
  const float dz = eye.z - point.z;
  const float g = std::max(ground_length(dx, dz), 0.001f);
  // This is the cosine of the ground angle between his facing and the direction to the eye. Below
  // -0.5 means he faces more than 120 degrees away; an enemy side-on gives about 0 and does not
  // count.
  return (fwd.x * dx + fwd.z * dz) / (f * g) < -0.5f;
}

}  // namespace

void filter_items(const sim::BotView& view, ItemKind kind, std::vector<std::string_view>& out) {
  out.clear();
  // Weapons and ammo are parallel lists, so walking only the shorter length keeps both indices
  // valid.
  const size_t n = std::min(view.weapons.size(), view.ammo.size());
  for (size_t i = 0; i < n; ++i) {
    const bool grenade_slot = view.weapons[i].item_index == SLOT_GRENADE;
    if (grenade_slot != (kind == ItemKind::Grenades)) continue;
    // The widening to 64 bits keeps magazine plus spare from wrapping round to zero. The output
    // holds string views, which are good only as long as the names they refer to.
    if (uint64_t(view.ammo[i].in_magazine) + view.ammo[i].spare > 0) out.push_back(view.weapons[i].name);
  }
}

void enemy_candidates(FireState& state, const sim::BotView& view, Vec3 eye, std::span<const PlayerView> views,
                      std::vector<PlayerView>& out) {
  // Cleared before the early return, so a bot with the filter off keeps no rows or threat from an
  // earlier tick.
  state.grenade_only_rows.clear();
  state.armour_threat.reset();
  out.clear();
  if (!state.armour_filter || view.sim == nullptr) {
    out.insert(out.end(), views.begin(), views.end());
    return;
  }
  const sim::Sim& sim = *view.sim;
  filter_items(view, ItemKind::Guns, state.lists.guns);
  state.lists.grenades.clear();
  // With grenades barred the list stays empty, and the grenade loop below then keeps nobody.
  if (!state.no_grenades) filter_items(view, ItemKind::Grenades, state.lists.grenades);
  std::optional<ArmourThreat> threat;
  float threat_d = 0;
  for (const PlayerView& v : views) {
    if (v.team == view.team || !v.in_vehicle) {
      out.push_back(v);
      continue;
    }
    // An enemy with a gun position is kept without a damage test. Only the copy's position is
    // replaced, so later range, angle and sight tests aim at the gun.
    if (v.gun_position) {
      out.push_back(v);
      out.back().position = *v.gun_position;
      continue;
    }
    // When the Sim does not have him seated, the vehicle row is not used for a damage estimate and
    // he is kept.
    if (!seated_in_sim(sim, v.player)) {
      out.push_back(v);
      continue;
    }
    bool keep = false;
    for (std::string_view gun : state.lists.guns) {
      if (can_hurt(sim, gun, v.vehicle)) {
        keep = true;
        break;
      }
    }
    const float d = length(v.position - eye);
    if (!keep) {
      for (std::string_view grenade : state.lists.grenades) {
        if (!can_hurt(sim, grenade, v.vehicle)) continue;
        // Reached only when no gun can hurt the vehicle. The range limits are the same for all
        // grenades, so the first harmful one decides and the loop ends even if the distance fails.
        if (d >= GRENADE_ARMOUR_MIN_M && d < GRENADE_MAX_M) {
          keep = true;
          state.grenade_only_rows.push_back(v.player);
        }
        break;
      }
    }
    if (keep) {
      out.push_back(v);
      continue;
    }
    if (state.armour_threat_scan && d <= ARMOUR_THREAT_M && (!threat || d < threat_d)) {
      threat = ArmourThreat{.row = v.player, .position = v.position};
      threat_d = d;
    }
  }
  // Only the nearest unhurtable vehicle gets the sight test, once, after the loop. If it is
  // hidden, no farther one takes its place.
  if (threat && !sim::sight_blocked(sim.level, eye, threat->position + Vec3{0, ARMOUR_SIGHT_RAISE_M, 0})) {
    state.armour_threat = threat;
  }
}

void filter_candidates(std::vector<PlayerView>& views, const sim::BotView& view, std::optional<PlayerRow> current,
                       Vec3 eye) {
  std::erase_if(views, [&](const PlayerView& v) {
    if (v.team == view.team) return false;
    if (current && v.player == *current) return false;
    const Vec3 d = v.position + Vec3{0, CANDIDATE_RAISE_M, 0} - eye;
    const float distance = length(d);
    if (distance <= FOV_CLOSE_M) return false;
    // The half angle shrinks linearly with distance: 55 degrees up to 15 m, 50 at 30 m, 40 from 60
    // m on.
    const float half = 55.0f - 15.0f * std::min(1.0f, std::max(0.0f, (distance - 15.0f) / 45.0f));
    // Written as a negation so that an angle that is not a number removes the enemy.
    return !(std::fabs(yaw_to(view.axes, d)) <= half);
  });
}

void enemies_in_range(std::span<const PlayerView> views, const sim::BotView& view, Vec3 eye, float range,
                      std::vector<Candidate>& out) {
  out.clear();
  for (const PlayerView& v : views) {
    if (v.team == view.team) continue;
    const Vec3 point = v.position + Vec3{0, CANDIDATE_RAISE_M, 0};
    const float d = length(point - eye);
    if (d < range) out.push_back(Candidate{.row = v.player, .distance = d, .point = point});
  }
}

void sort_candidates(std::vector<Candidate>& candidates) {
  // std::sort is not stable, so without the row comparison equal distances could come out in any
  // order. It also needs a consistent ordering, which distances that are not numbers would break.
  std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.distance < b.distance || (a.distance == b.distance && a.row < b.row);
  });
}

void target_candidates(std::span<const Candidate> candidates, size_t n, bool passage, const sim::BotView& view,
                       Vec3 eye, std::vector<sim::HitRecord>& hull_hits, std::vector<Candidate>& out) {
  out.clear();
  if (view.sim == nullptr) return;
  // The limit counts tests, not hits. If the first n are all blocked the result is empty, even
  // when a farther enemy stands in the open.
  const size_t tested = std::min(n, candidates.size());
  for (size_t i = 0; i < tested; ++i) {
    const Candidate& c = candidates[i];
    if (passage) {
      // The probe is given the player's unraised position. The candidate keeps its distance to the
      // raised point, although its point becomes the free one.
      const std::optional<Vec3> free =
          bot_api::probe_passage(view, eye, c.point - Vec3{0, CANDIDATE_RAISE_M, 0});
      if (free) out.push_back(Candidate{.row = c.row, .distance = c.distance, .point = *free});
    } else if (in_clear_line(view, eye, c, hull_hits)) {
      out.push_back(c);
    }
  }
}

float candidate_score(const Candidate& candidate, const ScoreContext& context) {
  const FireState& state = context.state;
  bool favoured = state.priority_rows && contains(*state.priority_rows, candidate.row);
  if (!favoured) {
    for (const SeenRow& seen : state.seen_rows) {
      // Riders are stamped with the current time on each scoring scan, so an older stamp on a
      // player now on foot means he has left his vehicle. Each row is listed at most once, hence
      // the break.
      if (seen.row != candidate.row || !(context.view.time - seen.time > 0.1)) continue;
      const PlayerView* v = find_view(context.views, candidate.row);
      if (v && !v->in_vehicle) favoured = true;
      break;
    }
  }
  if (!favoured && state.prefer_unaware && context.view.sim != nullptr) {
    favoured = looks_away(*context.view.sim, candidate.row, candidate.point, context.eye);
  }
  const float k = favoured ? 1.0f : 0.0f;
  // At weight 0.5 a favoured enemy 40 m away scores 40 × 0.6 = 24 and beats an ordinary one at 30
  // m.
  return candidate.distance * (1.0f - 0.8f * state.priority_weight * k);
}

float segment_distance(Vec3 a, Vec3 b, Vec3 p) {
  const float bx = b.x - a.x;
  const float bz = b.z - a.z;
  const float bb = bx * bx + bz * bz;
  float t = 0;
  // The clamp keeps the nearest point on the segment: for a (0, 0), b (10, 0) and p (13, 4), t is
  // cut from 1.3 to 1 and the distance is 5. A segment of almost no length keeps t at 0 and
  // measures from a, avoiding a division by zero.
  if (!(bb < 0.000001f)) t = std::clamp(((p.x - a.x) * bx + (p.z - a.z) * bz) / bb, 0.0f, 1.0f);
  return ground_length(a.x + t * bx - p.x, a.z + t * bz - p.z);
}

void choose_target(FireState& state, const sim::BotView& view, RandomStream& random, Vec3 eye, float range,
                   std::span<const PlayerView> views) {
  const double now = view.time;
  // Between full choices the held target is only followed: no sight test runs and no rival is
  // considered. A target gone from the views is dropped here without entering the lost memory.
  if (now < state.next_scan) {
    if (!state.has_target) {
      state.track.reset();
      return;
    }
    const PlayerView* v = find_view(views, state.target_row);
    if (!v) {
      state.has_target = false;
      state.track.reset();
      return;
    }
    state.target_point = v->position + (state.passage_probe ? state.aim_offset_point : Vec3{0, CANDIDATE_RAISE_M, 0});
    state.target_distance = length(eye - state.target_point);
    update_velocity(state, state.target_row, state.target_point, now);
    return;
  }
  state.next_scan = now + SCAN_PERIOD_S;
  std::vector<Candidate>& candidates = state.lists.candidates;
  std::vector<Candidate>& visible = state.lists.visible;
  enemies_in_range(views, view, eye, range, candidates);
  sort_candidates(candidates);

  std::optional<Candidate> close_pick;
  // Looks for the nearest enemy rider within close range and gives up after two blocked lines. A
  // hit overrides each mode below: the score and team-safe conditions exclude it, and the lane
  // branch takes it directly.
  if (state.close_range > 0 && view.sim != nullptr) {
    int tests = 0;
    for (const Candidate& c : candidates) {
      if (!(c.distance < state.close_range)) continue;
      const PlayerView* v = find_view(views, c.row);
      if (!v || !v->in_vehicle) continue;
      if (in_clear_line(view, eye, c, state.lists.hull_hits)) {
        close_pick = c;
        break;
      }
      if (++tests == 2) break;
    }
  }

  std::optional<Candidate> pick;
  if (state.priority_rows && state.priority_weight > 0 && !close_pick) {
    for (const Candidate& c : candidates) {
      const PlayerView* v = find_view(views, c.row);
      if (!v || !v->in_vehicle) continue;
      // Erasing before adding keeps one entry per row with its newest time, which the scoring loop
      // relies on.
      std::erase_if(state.seen_rows, [&](const SeenRow& s) { return s.row == c.row; });
      state.seen_rows.push_back(SeenRow{.row = c.row, .time = now});
    }
    std::erase_if(state.seen_rows, [&](const SeenRow& s) { return now - s.time >= SEEN_MEMORY_S; });
    target_candidates(candidates, 5, state.passage_probe, view, eye, state.lists.hull_hits, visible);
    const ScoreContext context{.state = state, .view = view, .views = views, .eye = eye};
    if (const Candidate* c =
            best_with_keep(state, view, visible, [&](const Candidate& x) { return candidate_score(x, context); })) {
      pick = *c;
    }
  } else if (state.lane) {
    if (close_pick) {
      pick = close_pick;
    } else {
      target_candidates(candidates, 5, state.passage_probe, view, eye, state.lists.hull_hits, visible);
      const sim::Vec3 a = state.lane->first;
      const sim::Vec3 b = state.lane->second;
      // Ranks by distance from the lane, not from the bot, though only the five candidates nearest
      // to the bot are tested.
      if (const Candidate* c = best_with_keep(state, view, visible,
                                              [&](const Candidate& x) { return segment_distance(a, b, x.point); })) {
        pick = *c;
      }
    }
  } else if (state.team_safe && !close_pick) {
    friend_points(views, view, state.lists.mates);
    target_candidates(candidates, 8, state.passage_probe, view, eye, state.lists.hull_hits, visible);
    const auto clear = [&](const Candidate& c) { return !friend_in_cone(eye, c.point, state.lists.mates); };
    const Candidate* first_clear = nullptr;
    for (const Candidate& c : visible) {
      if (clear(c)) {
        first_clear = &c;
        break;
      }
    }
    if (first_clear) {
      pick = *first_clear;
      const Candidate* current = state.has_target ? find_candidate(visible, state.target_row) : nullptr;
      // The current target stays while its own line is clear of friends and it is at most 1.3
      // times as far as the nearest clear one. With that one at 20 m, a current target at 25 m is
      // kept and one at 30 m is given up.
      if (current && clear(*current) && 1.3f * first_clear->distance >= current->distance) pick = *current;
    } else if (!visible.empty()) {
      // When friends stand in the cone toward every visible enemy, the nearest is still taken, so
      // a pick does not promise a clear line of fire.
      pick = visible.front();
    }
  } else if (close_pick) {
    pick = close_pick;
  } else {
    target_candidates(candidates, 3, state.passage_probe, view, eye, state.lists.hull_hits, visible);
    if (!visible.empty()) pick = visible.front();
  }
  if (pick) {
    commit(state, view, random, eye, views, *pick);
  } else {
    lose_target(state, view);
  }
}

std::optional<Vec3> recall_point(FireState& state, const sim::BotView& view, std::span<const PlayerView> views) {
  if (state.lost && view.time - state.lost->time < LOST_MEMORY_S && find_view(views, state.lost->row)) {
    // The point moves on at the last known ground velocity for at most 0.8 s. A target lost 2 s
    // ago while running 5 m/s is placed 4 m on, and its height stays as it was.
    const float lead = static_cast<float>(std::min(view.time - state.lost->time, RECALL_LEAD_MAX_S));
    Vec3 p = state.lost->point;
    p.x += state.lost->velocity.x * lead;
    p.z += state.lost->velocity.z * lead;
    return p;
  }
  // Clearing here also means that a later pick of the same enemy no longer counts as reacquired.
  state.lost.reset();
  return std::nullopt;
}

void friend_points(std::span<const PlayerView> views, const sim::BotView& view, std::vector<Vec3>& out) {
  out.clear();
  base::ensure_room(out, views.size());
  for (const PlayerView& v : views) {
    if (v.team == view.team) out.push_back(v.position);
  }
}

void friend_points_off_board(std::span<const PlayerView> views, const sim::BotView& view, std::vector<Vec3>& out) {
  out.clear();
  for (const PlayerView& v : views) {
    if (v.team != view.team) continue;
    // The seat is tested first, so a bot on foot leaves out no team-mate. The vehicle row is
    // compared only for players who are riding.
    if (view.seat && v.in_vehicle && v.vehicle == view.seat->vehicle) continue;
    out.push_back(v.position);
  }
}

void team_points_on_foot_near(std::span<const PlayerView> views, const sim::BotView& view, std::vector<Vec3>& out) {
  out.clear();
  for (const PlayerView& v : views) {
    // The bot itself is not excluded here, so if the views list it on foot, its own position is
    // among the points. Height is ignored in the distance, and a mate on another floor counts as
    // near.
    if (v.team != view.team || v.in_vehicle) continue;
    if (ground_length(v.position.x - view.position.x, v.position.z - view.position.z) < 50.0f) {
      out.push_back(v.position);
    }
  }
}

void team_points_near(std::span<const PlayerView> views, const sim::BotView& view, std::vector<Vec3>& out) {
  out.clear();
  for (const PlayerView& v : views) {
    // Unlike the on-foot collector above, this one leaves out the bot and counts mates in
    // vehicles.
    if (v.team != view.team || v.player == view.player) continue;
    if (ground_length(v.position.x - view.position.x, v.position.z - view.position.z) < 20.0f) {
      out.push_back(v.position);
    }
  }
}

}  // namespace life
