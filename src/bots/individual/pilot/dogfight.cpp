// One tick of the dogfight: the rates, the tracks of the aircraft seen, the threat from behind, the lock kept or
// taken (only on an aircraft over the combat area), then the manoeuvre of the mode (break, run, chase, extend) overridden by traffic (pass, avoid) and by the
// terrain (pull out, chase low), and the sticks, throttle and triggers. The tracks live in the Dogfight record and
// are pruned in place, so a steady fight allocates nothing.
#include "bots/individual/pilot/dogfight.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "bots/individual/pilot/intercept.h"
#include "bots/individual/pilot/pilot_internal.h"

namespace pilot {

using namespace detail;

namespace {

// Flies one tick of air combat from what the last ticks left in the Dogfight and AirLock records.
// Sightings become tracks, and the decisions work on each track's position carried forward to now.
// Threats are judged before the lock, as a threat can break or redirect it, and the lock decides
// between attack and defence. The chosen manoeuvre is a direction D, a turn rate W, a throttle and
// two trigger wishes, which traffic and then terrain may overwrite, so the order of the stages is
// their priority. The stick controller sees just the final values.
Vec3 predicted(const AirTrack& t, double now) { return t.position + t.velocity * static_cast<float>(now - t.seen); }

// Refreshes known tracks, adds new aircraft, then prunes. Tracks are matched by vehicle, so a crew
// shares one track, which keeps the player it was first seen with.
void update_tracks(Dogfight& fight, const sim::BotView& view, const sim::SeatView& seat,
                   std::span<const sim::PlayerView> players, double t) {
  for (const sim::PlayerView& p : players) {
    if (!p.vehicle_known || !p.in_vehicle || p.vehicle == seat.vehicle) continue;
    auto it = std::find_if(fight.tracks.begin(), fight.tracks.end(),
                           [&](const AirTrack& k) { return k.vehicle == p.vehicle; });
    if (it != fight.tracks.end()) {
      // Samples closer than 0.1 s are skipped, which also stops a second crew member from updating
      // the track again in the same tick.
      if (t - it->seen >= 0.1 && t > it->seen) {
        const Vec3 sample = (p.position - it->position) * static_cast<float>(1.0 / (t - it->seen));
        // The first sample is taken whole because there is no earlier velocity to blend with.
        // Later ones move it halfway: 60 m/s with a sample of 80 gives 70.
        if (it->seen == it->first_seen) {
          it->velocity = sample;
        } else {
          it->velocity = it->velocity + (sample - it->velocity) * 0.5f;
        }
        it->position = p.position;
        it->seen = t;
      }
      continue;
    }
    // The vehicle's kind is looked up only while it has no track; ground vehicles are dropped
    // here.
    if (!bot_api::soldier_view(view, p.vehicle, fight.scratch)) continue;
    const craft::VehicleKind k = fight.scratch.kind;
    if (k != craft::VehicleKind::Plane && k != craft::VehicleKind::Helicopter && k != craft::VehicleKind::Airship) {
      continue;
    }
    fight.tracks.push_back(AirTrack{.vehicle = p.vehicle,
                                    .player = p.player,
                                    .first_seen = t,
                                    .position = p.position,
                                    .seen = t,
                                    .enemy = p.team != view.team,
                                    .slow = k != craft::VehicleKind::Plane});
  }
  // A track goes at once when its player is no longer listed in a vehicle, even if someone else
  // still flies the aircraft; that aircraft then gets a new track on a later tick. The 4 s limit
  // ends tracks whose player is still listed but which get no new sample.
  std::erase_if(fight.tracks, [&](const AirTrack& k) {
    if (!(t - k.seen < 4.0)) return true;
    return std::none_of(players.begin(), players.end(),
                        [&](const sim::PlayerView& p) { return p.player == k.player && p.in_vehicle; });
  });
}

// Returns the part itself, as its velocity is needed for the lead. The pointer refers into
// seat.parts and is good only as long as that is.
const sim::PartView* first_usable(const sim::SeatView& seat, uint64_t input) {
  for (const sim::PartView& p : seat.parts) {
    if (p.fire_input == input && !p.no_velocity && p.velocity > 0 &&
        (p.endless || static_cast<uint64_t>(p.in_magazine) + p.spare > 0)) {
      return &p;
    }
  }
  return nullptr;
}

float angle_deg(Vec3 a, Vec3 b) {
  const float l = std::max(len(a) * len(b), 1.0e-12f);
  // Rounding can push the cosine just past 1, where acos gives NaN, hence the clamp. A zero vector
  // comes out as 90°.
  return deg(std::acos(clampf(base::dot(a, b) / l, -1.0f, 1.0f)));
}

}  // namespace

// Swaps sides every 2.5 s of game time: +0.45 at t = 1, −0.45 at t = 3, +0.45 at t = 6. Added
// sideways to a unit heading, it swings the course by about 24°.
float weave(double t) {
  const double n = std::floor(t / 2.5);
  return std::fmod(n, 2.0) == 0 ? 0.45f : -0.45f;
}

// Allows one degree of climb for each m/s above 65, up to 60°: 20° at 85 m/s, none at 65 or below.
// Only the vertical part is lowered, so the heading stays; dives pass untouched. Returns true when
// it changed the direction.
bool climb_limit(Vec3& direction, float speed) {
  if (!(direction.y > 0)) return false;
  const float h = hlen(direction.x, direction.z);
  const float limit = clampf(speed - 65.0f, 0.0f, 60.0f);
  if (!(deg(std::atan2(direction.y, h)) > limit)) return false;
  direction.y = std::tan(rad(limit)) * std::max(h, 0.001f);
  return true;
}

// Returns false only when there is neither a target nor a threat, and then before any input is
// pushed; tracks and lock have been updated all the same.
bool dogfight(Dogfight& fight, AirLock& lock, const sim::BotView& view, const sim::SeatView& seat,
              std::span<const sim::PlayerView> players, life::RandomStream& random, const AirOrders& orders,
              uint64_t player, std::vector<sim::ControlInput>& out) {
  const double t = view.time;
  const sim::Mat3& m = seat.rotation;
  const std::array<Vec3, 3> axes{Vec3{m[0], m[1], m[2]}, Vec3{m[3], m[4], m[5]}, Vec3{m[6], m[7], m[8]}};
  const Vec3 R = axes[0];
  const Vec3 U = axes[1];
  const Vec3 F = axes[2];
  const Vec3 P = seat.position;
  const Vec3 V = seat.velocity;
  const float speed = len(V);
  // 1. to 3.
  track_rates(fight, axes, t);
  update_tracks(fight, view, seat, players, t);
  const auto height_of = [&](Vec3 q) { return q.y - view_ground(view, q.x, q.z); };
  // A chase ends where its target leaves the combat area, and none starts on an aircraft outside it: following one
  // out, the bot would fly on until the game kills it for leaving the area.
  const Area area = combat_area(view);
  const auto over_area = [&](Vec3 q) { return area.inside(q.x, q.z); };
  // 4. Threat marks.
  for (AirTrack& k : fight.tracks) {
    const Vec3 q = predicted(k, t);
    const Vec3 to = q - P;
    const float dist = len(to);
    const float ks = len(k.velocity);
    // The distance and speed tests come first because both values are divided by below.
    bool threat = k.enemy && !k.slow && dist < 700.0f && dist > 0 && ks > 30.0f;
    if (threat) {
      const Vec3 dir = to * (1.0f / dist);
      // Behind means more than about 101° off the nose; attacking means its course points within
      // 35° of this plane.
      threat = base::dot(dir, F) < -0.2f && base::dot(k.velocity * (1.0f / ks), dir * -1.0f) > 0.819152f;
    }
    if (threat) {
      // The start time is set only when the mark goes up. An aircraft must then hold the position
      // for more than 0.5 s to count as the threat, so one merely crossing behind is ignored.
      if (!k.threat) k.threat_since = t;
      k.threat = true;
    } else {
      k.threat = false;
    }
  }
  // 5. The threat.
  std::optional<AirTrack> threat;
  float threat_d = 0;
  for (const AirTrack& k : fight.tracks) {
    if (!k.threat || !(t - k.threat_since > 0.5)) continue;
    const float d = len(predicted(k, t) - P);
    if (!threat || d < threat_d) {
      threat = k;
      threat_d = d;
    }
  }
  // 6. Guns.
  const sim::PartView* gun = first_usable(seat, IN_FIRE);
  // A plane with bombs takes no lock even when its gun works; it can only defend.
  const bool gun_ok = gun != nullptr && seat.alt_fire != 1;
  // 7. Keeping the lock.
  const auto locked_track = [&]() -> AirTrack* {
    for (AirTrack& k : fight.tracks) {
      if (k.player == lock.player) return &k;
      for (const sim::PlayerView& p : players) {
        // The track may name another member of the crew than the lock does, so the locked player's
        // own vehicle is compared as well.
        if (p.vehicle_known && p.player == lock.player && p.vehicle == k.vehicle) return &k;
      }
    }
    return nullptr;
  };
  bool take = gun_ok;
  if (lock.present) {
    AirTrack* k = locked_track();
    bool keep = k != nullptr;
    bool sights = false;
    if (k) {
      const Vec3 q = predicted(*k, t);
      const float dl = len(q - P);
      // A lock holds out to 1500 m but is taken unsent only within 900 m, so a target near the
      // limit does not flicker in and out.
      if (dl >= 1500.0f || !k->enemy || height_of(q) <= 25.0f || !over_area(q)) keep = false;
      sights = dl < 480.0f && dl > 0 && base::dot((q - P) * (1.0f / dl), F) > 0.97f;
    }
    if (!gun_ok) {
      lock.present = false;
      // A threat breaks the lock unless it is the target itself or the target is nearly in the
      // sights: under 480 m and within about 14° of the nose.
      take = false;
    } else if (keep && (!threat || sights || threat->vehicle == k->vehicle)) {
      take = false;
    } else {
      lock.present = false;
    }
  }
  // 8. Taking a lock.
  if (take && !lock.present) {
    const AirTrack* sent = nullptr;
    const AirTrack* best = nullptr;
    float best_score = 0;
    for (const AirTrack& k : fight.tracks) {
      if (!k.enemy) continue;
      const Vec3 q = predicted(k, t);
      if (!over_area(q)) continue;
      const float d = len(q - P);
      const float h = height_of(q);
      // The ordered target may be taken from as far as 1500 m and goes before any scored one.
      if (!sent && orders.target && k.player == *orders.target && d < 1500.0f && h > 25.0f) sent = &k;
      if (d < 900.0f && h > 25.0f) {
        // The penalties count as extra metres: a plane at 850 m beats a helicopter at 500 m, which
        // scores 900. A blocked player is still taken when nothing scores lower.
        float score = d + (k.slow ? 400.0f : 0.0f);
        if (std::find(orders.avoid_players.begin(), orders.avoid_players.end(), k.player.value) !=
            orders.avoid_players.end()) {
          score += 600.0f;
        }
        if (!best || score < best_score) {
          best = &k;
          best_score = score;
        }
      }
    }
    // A threat outside the area is fought off without a lock.
    const AirTrack* chosen = sent ? sent : best;
    // A threat overrides even the ordered target. The pointer refers to the local copy, which
    // outlives its use below.
    if (threat) chosen = over_area(predicted(*threat, t)) ? &*threat : nullptr;
    if (chosen) {
      // since starts the reaction time that must pass before the triggers may work.
      lock = AirLock{.present = true, .player = chosen->player, .since = t, .position = chosen->position,
                     .seen = chosen->seen, .velocity = chosen->velocity};
    }
  }
  // 9. Mode.
  const AirTrack* target = nullptr;
  if (lock.present) {
    for (const AirTrack& k : fight.tracks) {
      if (k.player == lock.player) {
        target = &k;
        break;
      }
    }
    // Falls back to the wider match when no track carries the locked player's own number.
    if (!target) target = locked_track();
  }
  if (target) {
    lock.position = target->position;
    lock.seen = target->seen;
    lock.velocity = target->velocity;
  } else if (!threat) {
    return false;
  }
  Vec3 D{};
  Vec3 W{};
  float throttle = 1.0f;
  bool fire = false;
  bool alt = false;
  std::string_view name = "chase";
  float range = -1.0f;
  if (!target) {
    // 10. Defend.
    const float hx = orders.home.x - P.x;
    const float hz = orders.home.z - P.z;
    const float hd = hlen(hx, hz);
    if (orders.has_home && hd > 400.0f) {
      name = "run";
      const Vec3 h{hx / hd, 0, hz / hd};
      // The weave is added at right angles to the way home, with the nose slightly down.
      const float w = weave(t);
      D = Vec3{h.x + w * h.z, -0.06f, h.z - w * h.x};
    } else {
      name = "break";
      const float fl = std::max(hlen(F.x, F.z), 0.001f);
      const float fx = F.x / fl;
      const float fz = F.z / fl;
      // Breaks toward the side the threat is on. One part sideways to 0.2 forward asks for a turn
      // of about 79°.
      const float k = base::dot(predicted(*threat, t) - P, R) >= 0 ? 1.0f : -1.0f;
      D = Vec3{0.2f * fx + k * fz, -0.08f, 0.2f * fz - k * fx};
    }
  } else {
    // 11. Attack.
    const Vec3 Q = lock.position + lock.velocity * static_cast<float>(t - lock.seen);
    const Vec3 Vq = lock.velocity;
    const Vec3 r = Q - P;
    const float d = len(r);
    range = d;
    Vec3 A = r;
    if (gun) {
      const InterceptSolution s = intercept(P, V, Q, Vq, gun->velocity, 0.0f);
      // Without an intercept solution the plane points straight at the target.
      if (s.found) A = s.aim - P;
    }
    if (t >= fight.aim_next_time) {
      // The old goal becomes the start of the next blend, so the aim error drifts without a jump.
      fight.aim_prev = fight.aim_next;
      const uint64_t base_state = random.state;
      // Moves the stream on by the four draws at once; each draw is then computed from the saved
      // state.
      random.state += 4 * life::STREAM_STEP;
      std::array<float, 4> u{};
      for (uint64_t i = 0; i < 4; ++i) {
        // The lower bound keeps the logarithm below finite, which caps an error at about 5.3 times
        // aim_spread.
        u[i] = std::max(life::uniform_of(base_state + (i + 1) * life::STREAM_STEP), 1.0e-6f);
      }
      const float two_pi = 2.0f * PI_F;
      fight.aim_next = {orders.aim_spread * std::sqrt(-2.0f * std::log(u[0])) * std::cos(two_pi * u[1]),
                        orders.aim_spread * std::sqrt(-2.0f * std::log(u[2])) * std::cos(two_pi * u[3])};
      fight.aim_next_time = t + 0.8;
    }
    const float bl = clampf(1.0f - static_cast<float>(fight.aim_next_time - t) / 0.8f, 0.0f, 1.0f);
    const float e1 = rad(fight.aim_prev[0] + bl * (fight.aim_next[0] - fight.aim_prev[0]));
    const float e2 = rad(fight.aim_prev[1] + bl * (fight.aim_next[1] - fight.aim_prev[1]));
    // An angle times the distance gives an offset in metres: 1° at 400 m moves the aim point by 7
    // m.
    const Vec3 Ap = A + (R * e1 + U * e2) * len(A);
    const Vec3 w = Vq - V;
    // The rate at which the line of sight turns. rr below is the change of range, negative while
    // closing.
    W = base::cross(r, w) * (1.0f / std::max(d * d, 1.0f));
    const float rr = base::dot(r * (1.0f / std::max(d, 1.0e-6f)), w);
    const float off = angle_deg(Ap, F);
    // With the nose far off, the plane slows to turn tighter: full throttle at 85 m/s, half at 95.
    // With the nose near the target it settles around 200 m: at 300 m with steady range it gives
    // full throttle, but closing at 40 m/s gives none.
    throttle = off > 40.0f ? clampf((95.0f - speed) / 20.0f + 0.5f, 0.3f, 1.0f)
                           : clampf(0.5f + (d - 200.0f) / 200.0f + rr / 40.0f, 0.0f, 1.0f);
    // Times a turning fight in which the nose does not come round. After 6 s plus a random part of
    // up to 10 s the plane breaks off for 5 s. Between 30° and 50° a running timer is left alone,
    // so a short gain does not reset it.
    if (d < 600.0f && off > 50.0f) {
      if (!fight.turn_timer.running) {
        fight.turn_timer = TurnTimer{.running = true, .start = t, .limit = 6.0f + 10.0f * random.uniform()};
      }
      if (t - fight.turn_timer.start > fight.turn_timer.limit) {
        fight.extend_until = t + 5.0;
        fight.turn_timer.running = false;
      }
    } else if (d > 600.0f || off < 30.0f) {
      fight.turn_timer.running = false;
    }
    if (t < fight.extend_until) {
      name = "extend";
      const float h = std::max(hlen(V.x, V.z), 0.001f);
      D = Vec3{V.x / h, -0.05f, V.z / h};
      W = Vec3{};
      throttle = 1.0f;
    } else {
      D = Ap;
      const bool ready = t - lock.since >= orders.reaction;
      const float al = std::max(len(Ap), 1.0e-6f);
      bool friend_in_line = false;
      for (const AirTrack& k : fight.tracks) {
        if (k.enemy) continue;
        const Vec3 s = predicted(k, t) - P;
        const float sl = len(s);
        // A friendly aircraft within about 3.6° of the aim line, up to 80 m beyond the target,
        // holds both triggers.
        if (sl < d + 80.0f && sl > 0 && base::dot(s * (1.0f / sl), Ap * (1.0f / al)) > 0.998f) friend_in_line = true;
      }
      // The angle that 4 m fills at this distance, about 1.1° at 200 m.
      const float cone = std::max(std::atan(4.0f / std::max(d, 1.0f)), 0.004f);
      if (d < 480.0f && gun && ready && rad(angle_deg(Ap, F)) < cone) fire = !friend_in_line;
      const sim::PartView* alt_gun = first_usable(seat, IN_ALT_FIRE);
      if (alt_gun) {
        const bool seen = bot_api::soldier_view(view, target->vehicle, fight.scratch);
        // seen is tested first, because after a failed lookup the scratch record may still
        // describe another vehicle.
        const bool big = seen && (fight.scratch.size >= 12.0f || len(Vq) < 35.0f);
        if (target->slow || big || rr < -120.0f) {
          const InterceptSolution s = intercept(P, V, Q, Vq, alt_gun->velocity * 0.5f, 0.0f);
          if (s.found) {
            const float c2 = std::max(std::atan(5.5f / std::max(d, 1.0f)), 0.004f);
            alt = ready && d < 450.0f && rad(angle_deg(s.aim - P, F)) < c2 && !friend_in_line &&
                  t >= fight.alt_next;
          }
        }
      }
    }
  }
  // 12. Climb limit.
  {
    bool changed = !(std::isfinite(D.x) && std::isfinite(D.y) && std::isfinite(D.z));
    // A direction that is not finite would spoil everything computed after it, so the nose
    // direction stands in.
    if (changed) D = F;
    if (climb_limit(D, speed)) changed = true;
    if (changed) {
      // W belongs to the direction just replaced and would steer toward it; later overrides clear
      // it for the same reason.
      W = Vec3{};
      throttle = 1.0f;
    }
  }
  // 13. Traffic.
  for (const AirTrack& k : fight.tracks) {
    const Vec3 q = predicted(k, t);
    const Vec3 s = q - P;
    const float dist = len(s);
    if (!(dist > 0)) continue;
    const Vec3 u = s * (1.0f / dist);
    const Vec3 w = k.velocity - V;
    const float ks = len(k.velocity);
    const float wu = base::dot(w, u);
    const bool head_on = speed > 0 && base::dot(u, V * (1.0f / speed)) > 0.5f && ks > 30.0f &&
                         base::dot(k.velocity * (1.0f / ks), u) < -0.5f && wu < -90.0f && dist < -1.6f * wu;
    if (head_on) {
      const float hz = hlen(s.x, s.z);
      // The sidestep is to the right of the line between the two, so two planes that both do this
      // pass clear of each other. When the other is nearly straight above or below, that line has
      // no useful level part and the wing axis serves.
      const Vec3 L = hz > 0.3f * dist ? Vec3{s.z / hz, 0, -s.x / hz} : R;
      D = s + L * 70.0f;
      name = "pass";
    } else {
      // Time of closest approach, looked for no more than 1.8 s ahead. mm is where the other will
      // then be relative to this plane.
      const float tc = clampf(-base::dot(s, w) / std::max(base::dot(w, w), 0.001f), 0.0f, 1.8f);
      const Vec3 mm = s + w * tc;
      const float ml = len(mm);
      if (!(ml < 28.0f && base::dot(s, w) < 0 && dist < 400.0f)) continue;
      // Steers away from the point of closest approach. At 6 m or less its direction means little,
      // so the plane goes right.
      const Vec3 away = ml > 6.0f ? mm * (-1.0f / ml) : R;
      D = F * 0.5f + away;
      name = "avoid";
    }
    W = Vec3{};
    fire = false;
    alt = false;
  }
  // 14. Terrain.
  float floor = -std::numeric_limits<float>::infinity();
  for (int k = 0; k <= 5; ++k) {
    const float fk = static_cast<float>(k);
    // Takes the highest ground under the present course, now and at each second up to 5 s ahead.
    floor = std::max(floor, view_ground(view, P.x + fk * V.x, P.z + fk * V.z));
  }
  floor += 55.0f;
  // The line of sight is tested every 0.2 s and the answer kept in between.
  if (t >= fight.terrain_next) {
    fight.terrain_next = t + 0.2;
    fight.blocked = sight_blocked(view, P, P + V * 3.0f);
  }
  const float c = clampf(-V.y / std::max(speed, 1.0f), 0.0f, 1.0f);
  // The lowest height a pull-out would reach: 2 s of the present sink plus the height lost in
  // rounding out. At 100 m/s in a 30° dive that is 100 m plus about 67 m.
  const float y_low =
      P.y - (2.0f * std::max(-V.y, 0.0f) + (1.0f - std::sqrt(1.0f - c * c)) * (speed / 0.3f) * 1.5f);
  // Each trigger renews the pull-out for 1 s, so it does not stop the moment the forecast clears.
  if (y_low < floor - 20.0f || fight.blocked) fight.pull_out_until = t + 1.0;
  if (t < fight.pull_out_until) {
    name = "pull out";
    const float fl = std::max(hlen(F.x, F.z), 0.001f);
    float y0 = fight.blocked ? 0.6f : 0.3f;
    // Allows 25° more climb than climb_limit, as the ground matters more than speed here. At 60
    // m/s the limit is 20°, so the steep 31° climb is cut to 20° while the gentle 17° one passes.
    const float limit = clampf(speed + 25.0f - 65.0f, 0.0f, 60.0f);
    if (deg(std::atan2(y0, 1.0f)) > limit) y0 = std::tan(rad(limit));
    D = Vec3{F.x / fl, y0, F.z / fl};
    W = Vec3{};
    throttle = 1.0f;
    fire = false;
    alt = false;
  } else {
    const float dl = std::max(len(D), 1.0e-6f);
    if (y_low < floor + 15.0f || floor > P.y + 2.0f * speed * D.y / dl) {
      // The required climb grows with the shortfall: y_low 5 m above the floor asks for a slope of
      // 0.1, and 0.25 is the most.
      const float least = clampf((floor + 15.0f - y_low) / 100.0f, 0.0f, 0.25f) * std::max(hlen(D.x, D.z), 0.001f);
      if (D.y < least) {
        D.y = least;
        // Leaves only the turn about the vertical axis, so the lead cannot pull the nose back
        // down.
        W.x = 0;
        W.z = 0;
        throttle = std::max(throttle, 0.7f);
        // The new name still begins with "chase", which keeps the gun working below.
        if (name == "chase") name = "chase low";
      }
    }
  }
  // Comes after every manoeuvre, so none of them can hold the throttle back this close to the
  // stall.
  if (speed < 55.0f) throttle = 1.0f;
  // 15. and 16.
  const Stick s = stick(fight, axes, V, D, W, std::max(view.dt, 0.001f));
  push(out, IN_THROTTLE, throttle);
  push(out, IN_PITCH, -s.pitch);
  push(out, IN_ROLL, s.roll);
  push(out, IN_YAW, s.yaw);
  if (fire) fight.fire_until = t + 0.5;
  // The 0.5 s hold carries a burst over small aiming gaps, but the name test cuts it as soon as
  // another manoeuvre takes over.
  if (t < fight.fire_until && name.starts_with("chase")) push(out, IN_FIRE, 1.0f);
  if (alt) {
    push(out, IN_ALT_FIRE, 1.0f);
    fight.alt_next = t + 1.5;
  }
  // 17. Trace.
  if (air_trace() && t >= fight.trace_last + 1.0) {
    fight.trace_last = t;
    say(fmt::format("air t={:.0f} {} fight {} h {:.0f} v {:.0f} range {:.0f} off {:.1f} throttle {:.1f} stick "
                    "{:.2f} {:.2f} {:.2f} rates {:.0f} {:.0f} {:.0f} seen {} tail {} fire {}{} lock {} sent after {}\n",
                    t, player, name, height_of(P), speed, range, angle_deg(D, F), throttle, s.pitch, s.roll, s.yaw,
                    fight.pitch_rate, fight.yaw_rate, fight.roll_rate, fight.tracks.size(), threat ? 1 : 0,
                    fire ? 1 : 0, alt ? 1 : 0,
                    opt_text(lock.present ? std::optional<uint64_t>(lock.player.value) : std::nullopt),
                    opt_text(orders.target ? std::optional<uint64_t>(orders.target->value) : std::nullopt)));
  }
  return true;
}

}  // namespace pilot
