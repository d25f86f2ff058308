// The fire trace's observation and its lines. JSON objects are ordered maps (members in byte order of their
// names), doubles in their shortest form with ".0" kept, and null for what is absent or not finite.
#include "bots/individual/fire_trace.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "bots/api/views.h"
#include "bots/individual/aim.h"
#include "bots/items/item_class.h"
#include "physics/soldier/view.h"
#include "sim/damage_estimate.h"
#include "sim/env_switches.h"
#include "sim/segment_queries.h"
#include "sim/sim.h"

namespace fire_trace {
namespace {

using nlohmann::json;
using sim::Vec3;

// The trace's own reason texts, run together as the firing's are.
constexpr std::string_view TRACE_REASONS = "fireno_target_fovno_target_rankno_target_look";
// Each offset is the sum of the lengths before it: 4, then 4 + 13 = 17, then 17 + 14 = 31. A text
// changed or inserted in the joined string shifts every cut behind it.
constexpr std::string_view FIRE = TRACE_REASONS.substr(0, 4);
constexpr std::string_view NO_TARGET_FOV = TRACE_REASONS.substr(4, 13);
constexpr std::string_view NO_TARGET_RANK = TRACE_REASONS.substr(17, 14);
constexpr std::string_view NO_TARGET_LOOK = TRACE_REASONS.substr(31, 14);

float length(Vec3 v) { return std::sqrt(base::dot(v, v)); }

float angle_deg(Vec3 f, Vec3 v) {
  const float c = base::dot(f, v) / (std::max(length(f), 0.001f) * std::max(length(v), 0.001f));
  return std::acos(std::clamp(c, -1.0f, 1.0f)) * life::DEG_PER_RAD;
}

json optional_rounded(const std::optional<double>& x) { return x ? rounded(*x) : json(nullptr); }

// Looks up player, then soldier, checking each row before it is indexed; null when either is gone.
// The pointer refers into the sim's own table, so use it within the tick and don't keep it.
const sim::ControlObject* soldier_of(const sim::Sim& sim, uint64_t player) {
  const sim::PlayerRow row(player);
  if (!sim.players.contains(row)) return nullptr;
  const sim::Player& p = sim.players[row];
  if (!p.soldier || !sim.control_objects.contains(*p.soldier)) return nullptr;
  return &sim.control_objects[*p.soldier];
}

// The vehicle a player's soldier sits in, with the seat, or none.
struct Seated {
  const sim::ControlObject* vehicle = nullptr;
  sim::ObjectRow row;
  uint64_t seat = 0;
  bool exposed = false;
};
std::optional<Seated> seated(const sim::Sim& sim, uint64_t player) {
  const sim::ControlObject* s = soldier_of(sim, player);
  if (!s || !s->in_vehicle || !sim.control_objects.contains(*s->in_vehicle)) return std::nullopt;
  const sim::ControlObject& v = sim.control_objects[*s->in_vehicle];
  // A seat counts as exposed when it has an animation. The bounds check comes first because the
  // seat number is used as an index.
  const bool exposed = s->seat < v.seats.size() && v.seats[s->seat].animation.has_value();
  return Seated{.vehicle = &v, .row = *s->in_vehicle, .seat = s->seat, .exposed = exposed};
}

// Whether the candidate looks towards the eye, judged on the ground plane only: the signed angle
// between its horizontal view direction and the line from it to the eye must stay under FACED_DEG.
// Players who are inactive, dead, removed or in a vehicle never count as facing.
bool faces(const sim::Sim& sim, const FireCandidate& c, Vec3 eye) {
  const sim::PlayerRow row(c.player);
  if (!sim.players.contains(row) || !sim::active(sim.players[row])) return false;
  const sim::ControlObject* s = soldier_of(sim, c.player);
  if (!s || s->removed || s->in_vehicle || !s->soldier_anim || s->soldier_anim->dead) return false;
  if (s->armour && s->armour->destroyed) return false;
  const Vec3 fwd = life::forward_of(soldier::eye_frame(*s->soldier_anim, s->mover.body).axes);
  const float gx = fwd.x, gz = fwd.z;
  // Someone looking straight up or down has no horizontal direction to compare. Written as a
  // negated "greater than", the test also rejects NaN.
  if (!(std::sqrt(gx * gx + gz * gz) > 0.001f)) return false;
  const float vx = eye.x - c.point.x, vz = eye.z - c.point.z;
  const float a = std::atan2(gx * vz - gz * vx, gx * vx + gz * vz) * life::DEG_PER_RAD;
  return std::fabs(a) < FACED_DEG;
}

// Adds a closed contact's sums to the lifetime's. A new field in FireStats needs a line here and
// one in record(), or it is missing from the life's line.
void add_stats(FireStats& into, const FireStats& from) {
  into.s += from.s;
  into.clear_s += from.clear_s;
  into.clear_idle_s += from.clear_idle_s;
  into.moving_s += from.moving_s;
  into.moving_fire_s += from.moving_fire_s;
  into.not_easiest_s += from.not_easiest_s;
  into.blocked_alt_s += from.blocked_alt_s;
  into.pistol_s += from.pistol_s;
  into.pistol_loaded_s += from.pistol_loaded_s;
  into.pistol_far_s += from.pistol_far_s;
  into.armour_s += from.armour_s;
  into.armour_shots += from.armour_shots;
  into.grenades += from.grenades;
  into.shots += from.shots;
  for (const auto& [k, v] : from.why) into.why[k] += v;
}

void identity(json& j, const FireRecorder& r) {
  j["mind"] = r.mind;
  j["seed"] = r.seed;
  j["team"] = r.team;
  j["player"] = r.player;
}

// Rust's debug form of a text: quoted, with the escapes of quotes, backslashes and control characters.
std::string debug_text(std::string_view s) {
  std::string out = "\"";
  for (const char ch : s) {
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(ch) < 0x20) {
          out += fmt::format("\\u{{{:x}}}", static_cast<unsigned>(static_cast<unsigned char>(ch)));
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

// The optional end of the fireme line: the vehicle and seat of the held target, then each seated
// candidate as player:seat, with a star for an exposed seat, such as " riders=12:0,15:2*". Each
// part brings its own leading space, and the result is empty when nobody concerned sits in a
// vehicle.
std::string tail_of(const sim::Sim& sim, const life::FireState& state, const std::vector<FireCandidate>& candidates) {
  std::string target_part;
  if (state.has_target) {
    if (const std::optional<Seated> s = seated(sim, state.target_row.value)) {
      target_part = fmt::format(" in={} seat={}{}", std::string_view(s->vehicle->template_name), s->seat,
                                s->exposed ? " exposed" : "");
    }
  }
  std::string riders;
  for (const FireCandidate& c : candidates) {
    if (const std::optional<Seated> s = seated(sim, c.player)) {
      if (!riders.empty()) riders += ',';
      riders += fmt::format("{}:{}{}", c.player, s->seat, s->exposed ? "*" : "");
    }
  }
  return riders.empty() ? target_part : fmt::format("{} riders={}", target_part, riders);
}

}  // namespace

// Rounds halves away from zero: 0.25 to one decimal is 2.5, then 3, then 0.3. The finite test
// comes after the scaling, so a value that overflows there also becomes null.
json rounded(double x, int decimals) {
  const double scale = std::pow(10.0, decimals);
  const double r = std::round(x * scale) / scale;
  if (!std::isfinite(r)) return json(nullptr);
  return json(r);
}

// Adds no newline, so callers end their text with one.
void write_line(const std::string& line) { std::fwrite(line.data(), 1, line.size(), stderr); }

json record(const FireStats& s) {
  json j = json::object();
  j["s"] = rounded(s.s);
  j["clear_s"] = rounded(s.clear_s);
  j["clear_idle_s"] = rounded(s.clear_idle_s);
  j["moving_s"] = rounded(s.moving_s);
  j["moving_fire_s"] = rounded(s.moving_fire_s);
  j["not_easiest_s"] = rounded(s.not_easiest_s);
  j["blocked_alt_s"] = rounded(s.blocked_alt_s);
  j["pistol_s"] = rounded(s.pistol_s);
  j["pistol_loaded_s"] = rounded(s.pistol_loaded_s);
  j["pistol_far_s"] = rounded(s.pistol_far_s);
  j["armour_s"] = rounded(s.armour_s);
  j["shots"] = s.shots;
  j["armour_shots"] = s.armour_shots;
  j["grenades"] = s.grenades;
  json why = json::object();
  // Unlike the sums above, the seconds per reason are written unrounded, so their total can differ
  // slightly from "s".
  for (const auto& [k, v] : s.why) why[std::string(k)] = std::isfinite(v) ? json(v) : json(nullptr);
  j["why"] = std::move(why);
  return j;
}

// Ends the open contact, if there is one: adds it to the lifetime and writes its line. Repeated
// calls do no harm, since the contact is taken out of the recorder first.
void close_contact(FireRecorder& r) {
  if (!r.contact) return;
  const FireContact c = std::move(*r.contact);
  r.contact.reset();
  r.contacts += 1;
  add_stats(r.lifetime, c.stats);
  json j = record(c.stats);
  identity(j, r);
  j["t"] = rounded(c.start);
  // The end is the last tick with an enemy in sight or a target held, not the time of closing.
  // Short gaps inside the contact lie between "t" and "end" but are not counted in "s".
  j["end"] = rounded(c.last);
  j["most"] = c.most;
  j["d0"] = c.d0 ? rounded(*c.d0) : json(nullptr);
  j["faced0"] = c.faced0 ? json(*c.faced0) : json(nullptr);
  j["to_target"] = optional_rounded(c.to_target);
  j["to_aimed"] = optional_rounded(c.to_aimed);
  j["to_fire"] = optional_rounded(c.to_fire);
  j["to_shot"] = optional_rounded(c.to_shot);
  j["turn0"] = c.turn0 ? rounded(*c.turn0) : json(nullptr);
  j["switches"] = c.switches;
  j["weapon"] = c.weapon ? json(*c.weapon) : json(nullptr);
  write_line("fire " + j.dump() + "\n");
}

void trace_line(FireRecorder& r) {
  // Must come before the lifetime is recorded, or the contact still open at the end would be
  // missing from the totals.
  close_contact(r);
  // A recorder that never saw a tick has no times to report and writes nothing.
  if (!r.started) return;
  json j = record(r.lifetime);
  identity(j, r);
  j["t"] = rounded(r.start_time);
  j["end"] = rounded(r.last_time);
  j["foot_s"] = rounded(r.foot_s);
  j["contacts"] = r.contacts;
  j["lost"] = r.lost;
  j["found"] = r.found;
  j["recall_s"] = rounded(r.recall_s);
  j["quiet_s"] = rounded(r.quiet_s);
  json still = json::object();
  for (const auto& [k, v] : r.still) still[k] = std::isfinite(v) ? json(v) : json(nullptr);
  j["still"] = std::move(still);
  json stops = json::object();
  for (const auto& [k, v] : r.stops) stops[k] = v;
  j["stops"] = std::move(stops);
  write_line("firelife " + j.dump() + "\n");
}

FireRecorder::~FireRecorder() { trace_line(*this); }

void decide_fire(FireRecorder& r, const sim::BotView& view, std::string_view mind, const life::FireState& state,
                 std::string_view label, float range, const std::vector<sim::ControlInput>& inputs) {
  if (view.sim == nullptr) return;
  const sim::Sim& sim = *view.sim;
  const double t = view.time;
  if (!r.started) {
    r.started = true;
    r.start_time = r.last_time = t;
    r.team = static_cast<uint32_t>(view.team);
    // The count is dropped on purpose: shots from before the first recorded tick belong to no
    // contact.
    bot_api::own_shots_since(view, r.shot_cursor);
  }
  r.mind.assign(mind);
  double dt = t - r.last_time;
  // Moved on before the early returns below, so that time spent in a vehicle or without enemies is
  // not charged to the next tick that counts. On the first tick dt is 0.
  r.last_time = t;
  const weapons::ItemClass held_class =
      weapons::item_class(view.weapon_name.value_or(std::string_view()),
                          view.fire_once ? weapons::ItemClass::FireOnce : weapons::ItemClass::Repeating);
  // Read ahead of the seat check, so that shots made in a vehicle are not counted as shots on foot
  // after getting out.
  const uint32_t raw = bot_api::own_shots_since(view, r.shot_cursor);
  const uint32_t shots = held_class == weapons::ItemClass::Gear ? 0 : raw;
  if (view.seat) {
    // Sitting in any seat ends the contact at once, without waiting for the gap, and the tick adds
    // nothing to the time on foot.
    close_contact(r);
    r.quiet = false;
    return;
  }
  dt = std::max(dt, 0.0);
  r.foot_s += dt;
  // These are running totals of the life's state, so they are copied, not added.
  r.lost = state.lost_count;
  r.found = state.reacquired_count;
  if (label == "recall") r.recall_s += dt;

  const std::vector<sim::PlayerView>& views = bot_api::player_views(view);
  const Vec3 eye = view.eye;
  const Vec3 fwd = life::forward_of(view.axes);
  r.mates.clear();
  for (const sim::PlayerView& v : views) {
    if (v.team == view.team && v.player != view.player) r.mates.push_back(v.position);
  }
  r.candidates.clear();
  for (const sim::PlayerView& v : views) {
    if (v.team == view.team) continue;
    const Vec3 point = v.position + Vec3{0, 0.3f, 0};
    const Vec3 d = point - eye;
    const float distance = length(d);
    // The cheap range test runs first and spares the sight query for distant enemies. In its
    // negated form it also drops a NaN distance.
    if (!(distance < range) || sim::sight_blocked(sim.level, eye, point)) continue;
    FireCandidate c{.player = v.player.value, .point = point, .distance = distance, .angle = angle_deg(fwd, d)};
    c.clear = true;
    // A candidate is clear unless a team-mate stands within 1.5 m (2.25 squared) of the line to
    // it. k is the mate's place along that line, 0 at the eye and 1 at the enemy; up to 1.05
    // counts, so a mate just behind the enemy blocks too. With an enemy at 20 m, a mate 10 m ahead
    // and 1 m aside has k 0.5 and blocks, but 2 m aside does not. The zero test guards the
    // division.
    const float vv = base::dot(d, d);
    if (vv > 0) {
      for (const Vec3& m : r.mates) {
        const Vec3 w = m + Vec3{0, 0.3f, 0} - eye;
        const float k = base::dot(w, d) / vv;
        const Vec3 off = w - d * k;
        if (k >= 0 && k <= 1.05f && base::dot(off, off) < 2.25f) {
          c.clear = false;
          break;
        }
      }
    }
    r.candidates.push_back(c);
  }
  r.quiet = r.candidates.empty() && !state.has_target;
  r.branch.assign(label);
  if (r.candidates.empty() && !state.has_target) {
    // A short loss of sight does not split a contact: it stays open until CONTACT_GAP_S has passed
    // since its last active tick, and the ticks between add nothing to its sums.
    if (r.contact && t - r.contact->last >= CONTACT_GAP_S) close_contact(r);
    return;
  }

  // Firing means that the fire input is pressed this tick, whether or not a round leaves; shots
  // are counted separately. Gear in hand never counts as firing.
  const bool firing = held_class != weapons::ItemClass::Gear &&
                      std::any_of(inputs.begin(), inputs.end(), [](const sim::ControlInput& c) {
                        return c.input == life::INPUT_FIRE && c.value > 0;
                      });
  std::string_view why;
  if (firing) {
    why = FIRE;
  } else if (state.has_target) {
    // Only the fight branches refresh the firing's reason, so in any other branch the label itself
    // tells why the bot holds fire.
    why = (label.size() >= 5 && label.starts_with("fight")) ? state.reason : label;
  } else {
    // No target although enemies are in sight: sorts out why. This list holds every enemy in range
    // by distance, hidden ones included, unlike the candidates.
    r.in_range.clear();
    for (const sim::PlayerView& v : views) {
      if (v.team == view.team) continue;
      const float distance = length(v.position + Vec3{0, 0.3f, 0} - eye);
      if (distance < range) r.in_range.emplace_back(distance, v.player.value);
    }
    std::sort(r.in_range.begin(), r.in_range.end());
    bool in_cone = false;
    for (const FireCandidate& c : r.candidates) {
      const float dx = c.point.x - eye.x, dz = c.point.z - eye.z;
      const float a = std::fabs(std::atan2(fwd.x * dz - fwd.z * dx, fwd.x * dx + fwd.z * dz)) * life::DEG_PER_RAD;
      // Half the width of the view cone: 55 degrees up to 15 m, narrowing to 40 at 60 m and
      // beyond; at 30 m it is 55 - 15 / 3 = 50. The angle is horizontal only, and an enemy nearer
      // than 2.5 m counts as in view from any side.
      const float half = 55.0f - 15.0f * std::clamp((c.distance - 15.0f) / 45.0f, 0.0f, 1.0f);
      if (c.distance < 2.5f || a <= half) in_cone = true;
    }
    if (state.field_of_view && !in_cone) {
      why = NO_TARGET_FOV;
    } else {
      bool look = false;
      // Only the three nearest are looked at. If one of them is in sight the reason is "look"; if
      // the visible enemy is fourth behind three hidden ones it is "rank".
      for (size_t i = 0; i < r.in_range.size() && i < 3; ++i) {
        for (const FireCandidate& c : r.candidates) look = look || c.player == r.in_range[i].second;
      }
      why = look ? NO_TARGET_LOOK : NO_TARGET_RANK;
    }
  }
  const bool moving = label == "fight_to_spot" || label == "fight_walk";
  const bool aimed = state.has_target && label.starts_with("fight") && std::fabs(state.aim_error[0]) < 3.0f &&
                     std::fabs(state.aim_error[1]) < 4.0f;

  const FireCandidate* nearest = nullptr;
  for (const FireCandidate& c : r.candidates) {
    if (!nearest || c.distance < nearest->distance) nearest = &c;
  }
  if (!r.contact) {
    r.contact.emplace();
    r.contact->start = r.contact->last = t;
    if (view.weapon_name) r.contact->weapon = std::string(*view.weapon_name);
  }
  FireContact& c = *r.contact;
  // A contact can open on a held target that is out of sight. The first distance and facing then
  // wait for the first tick with a candidate, which may be later than the start.
  if (!c.d0 && nearest) {
    c.d0 = nearest->distance;
    c.faced0 = faces(sim, *nearest, eye);
  }
  c.last = t;
  c.most = std::max<uint64_t>(c.most, r.candidates.size());
  const double e = t - c.start;
  const float target_angle = angle_deg(fwd, state.target_point - eye);
  if (state.has_target) {
    if (!c.to_target) {
      c.to_target = e;
      c.turn0 = target_angle;
    }
    // The last target is kept while none is held, so losing a target and taking the same one again
    // is no switch.
    if (c.target && *c.target != state.target_row.value) c.switches += 1;
    c.target = state.target_row.value;
  }
  if (aimed && !c.to_aimed) c.to_aimed = e;
  if (firing && !c.to_fire) c.to_fire = e;
  if (shots > 0 && !c.to_shot) c.to_shot = e;

  FireStats& st = c.stats;
  st.s += dt;
  st.shots += shots;
  // Each counted tick books its whole dt under exactly one reason, so a contact's reasons add up
  // to its "s".
  st.why[why] += dt;
  const bool any_clear = std::any_of(r.candidates.begin(), r.candidates.end(), [](const FireCandidate& x) { return x.clear; });
  if (any_clear) {
    st.clear_s += dt;
    if (!firing) st.clear_idle_s += dt;
  }
  if (view.weapon_name && weapons::is_pistol(*view.weapon_name)) {
    st.pistol_s += dt;
    for (size_t i = 0; i < view.weapons.size(); ++i) {
      // Finds the first item of index 3 that is no launcher and stops there. The pistol time
      // counts as "loaded" when that weapon still has rounds in the magazine or spare; the sum is
      // widened to 64 bits so that it cannot wrap.
      if (view.weapons[i].item_index != 3 || weapons::is_launcher(view.weapons[i].name)) continue;
      if (i < view.ammo.size() && uint64_t(view.ammo[i].in_magazine) + view.ammo[i].spare > 0) st.pistol_loaded_s += dt;
      break;
    }
    if (state.has_target && state.target_distance > 15.0f) st.pistol_far_s += dt;
  }
  if (state.has_target) {
    // Time spent on a target that the held weapon cannot hurt: it sits in an unexposed seat, and
    // both the direct and the splash estimate against its vehicle are below 0.01. Without an
    // estimate nothing is counted.
    if (const std::optional<Seated> s = seated(sim, state.target_row.value); s && !s->exposed && view.weapon_name) {
      if (const auto est = damage::weapon_damage_estimate(sim, *view.weapon_name, s->row)) {
        if (std::fmax(est->direct_max, est->splash) < 0.01f) {
          st.armour_s += dt;
          st.armour_shots += shots;
        }
      }
    }
  }
  if (held_class == weapons::ItemClass::Grenade) st.grenades += raw;
  if (moving) {
    st.moving_s += dt;
    if (firing) st.moving_fire_s += dt;
  }
  const bool line_reason = why == life::reason::FRIEND || why == life::reason::WALL_EYE ||
                           why == life::reason::WALL_GUN || why == life::reason::WALL_AHEAD;
  // Fire was held because of a wall or a friend in the line, while another enemy had a clear one.
  if (line_reason && state.has_target &&
      std::any_of(r.candidates.begin(), r.candidates.end(),
                  [&](const FireCandidate& x) { return x.player != state.target_row.value && x.clear; })) {
    st.blocked_alt_s += dt;
  }
  if (state.has_target && !r.candidates.empty()) {
    const FireCandidate* easiest = nullptr;
    for (const FireCandidate& x : r.candidates) {
      if (!easiest || x.angle < easiest->angle) easiest = &x;
    }
    // Counts only when another enemy lies more than 10 degrees nearer to the view direction than
    // the target: with the target at 25 degrees, one at 12 counts and one at 18 does not.
    if (easiest->player != state.target_row.value && target_angle - easiest->angle > 10.0f) st.not_easiest_s += dt;
  }

  // The per-tick line for the one player chosen by the environment switch. It sits behind the
  // early returns, so it appears only on foot and with an enemy in sight or a target held; d is
  // -1.0 without a target.
  const std::optional<uint64_t> me = sim::env_switches().bots_me;
  if (me && *me == r.player) {
    const size_t clear = std::count_if(r.candidates.begin(), r.candidates.end(), [](const FireCandidate& x) { return x.clear; });
    write_line(fmt::format(
        "fireme seed={} team={} p={} t={:.2f} seen={} clear={} target={} d={:.1f} why={} aim=({:.1f},{:.1f}) "
        "fire={} branch={} pose={} weapon={} rounds={}{}\n",
        r.seed, r.team, r.player, t, r.candidates.size(), clear,
        state.has_target ? fmt::format("Some({})", state.target_row.value) : std::string("None"),
        state.has_target ? state.target_distance : -1.0f, why, state.aim_error[0], state.aim_error[1], firing,
        r.branch, view.stance, view.weapon_name ? fmt::format("Some({})", debug_text(*view.weapon_name)) : "None",
        static_cast<int32_t>(view.rounds), tail_of(sim, state, r.candidates)));
  }
}

}  // namespace fire_trace
