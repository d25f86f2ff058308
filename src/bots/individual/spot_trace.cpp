// The spot trace's observation and its lines, written as the fire trace writes its own (ordered members, shortest
// doubles, null for the absent and the not finite).
#include "bots/individual/spot_trace.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "bots/individual/aim.h"
#include "bots/individual/fire_trace.h"
#include "bots/items/item_class.h"
#include "bots/plans/split_keys.h"
#include "sim/env_switches.h"
#include "sim/segment_queries.h"
#include "sim/sim.h"

namespace spot_trace {
namespace {

using fire_trace::rounded;
using nlohmann::json;
using sim::Vec3;

// Turns a bot's ticks into episodes, one for each stay with one chosen point, and into totals for
// the whole life. observe does the measuring, opens an episode through open_episode and closes it
// through spot; spot_pass closes what is still open and writes the totals. All state sits in the
// SpotRecorder, where fight, pending_reason and pending_query are handed in before a tick and used
// up by it. The letters here are indexed by letter_index and share their order with shots_by, so
// the three must change together.
constexpr std::string_view LETTERS = "SPWO";

// Standing still wins over to_spot: a fight with moving false is S even when to_spot is set. P is
// moving to the spot, W any other movement, O no fight state this tick.
size_t letter_index(const std::optional<FightState>& f) {
  if (!f) return 3;
  if (!f->moving) return 0;
  return f->to_spot ? 1 : 2;
}

void open_episode(SpotRecorder& r, const sim::BotView& view, const SpotChoice& c, Vec3 target, bool attacks) {
  r.episodes += 1;
  SpotEpisode e;
  e.from = std::string(c.from);
  e.point = c.point;
  e.rays = c.rays;
  e.crouch = c.crouch;
  e.stand = c.stand;
  e.roof = c.roof;
  // The pending query is used up here, so a later episode opened without a fresh one is marked as
  // resumed.
  e.resumed = !r.pending_query.has_value();
  e.query = r.pending_query ? *r.pending_query : "resumed";
  r.pending_query.reset();
  e.attacks = attacks;
  e.start = e.end = e.next_sample = view.time;
  e.start_d = split::ground_distance(view.position, c.point);
  e.enemy_d = split::ground_distance(view.position, target);
  // Placeholders only: observe goes on to measure the distance in the same tick, before any line
  // can be written.
  e.min_d = e.last_d = FLT_MAX;
  e.position = view.position;
  r.episode = std::move(e);
}

json one_decimal(float x) { return rounded(x, 1); }

}  // namespace

// The episode is taken out of the recorder before writing, so a second call does nothing and
// observe can open the next episode straight after.
void spot(SpotRecorder& r, std::string_view reason) {
  if (!r.episode) return;
  const SpotEpisode e = std::move(*r.episode);
  r.episode.reset();
  json j = json::object();
  j["seed"] = r.seed;
  j["team"] = r.team;
  j["player"] = r.player;
  j["t"] = rounded(e.start);
  j["end"] = rounded(e.end);
  j["query"] = e.query;
  j["resumed"] = e.resumed;
  j["from"] = e.from;
  // Without a roof answer the choice carried no cover figures, so null is written to keep them
  // apart from a measured 0.
  j["crouch"] = e.roof ? json(e.crouch) : json(nullptr);
  j["stand"] = e.roof ? json(e.stand) : json(nullptr);
  j["roof"] = e.roof ? json(*e.roof) : json(nullptr);
  j["pos"] = json::array({one_decimal(e.point.x), one_decimal(e.point.y), one_decimal(e.point.z)});
  j["rays"] = e.rays;
  j["start_d"] = one_decimal(e.start_d);
  j["enemy_d"] = one_decimal(e.enemy_d);
  j["min_d"] = one_decimal(e.min_d);
  j["last_d"] = one_decimal(e.last_d);
  j["walked"] = one_decimal(e.walked);
  j["attacks"] = e.attacks;
  j["arrive"] = e.arrived ? rounded(*e.arrived - e.start) : json(nullptr);
  j["at_s"] = rounded(e.at_s);
  j["push_s"] = rounded(e.push_s);
  j["shots_at"] = e.shots_at;
  j["shots"] = e.shots;
  j["samples"] = e.samples;
  j["sees_stand"] = e.sees_stand;
  j["hidden_crouch"] = e.hidden_crouch;
  j["muzzle_sees"] = e.muzzle_sees;
  j["samples_in"] = e.samples_in;
  j["hidden_in"] = e.hidden_in;
  json toward = json::array();
  for (const Toward& t : e.toward) toward.push_back(json::array({rounded(t.sum), static_cast<double>(t.count)}));
  j["toward"] = std::move(toward);
  j["why"] = std::string(reason);
  fire_trace::write_line("spot " + j.dump() + "\n");
}

// started is not cleared, so every call on a started recorder writes a spotlife line; the
// destructor makes one such call.
void spot_pass(SpotRecorder& r) {
  spot(r, "gone");
  if (!r.started) return;
  json j = json::object();
  j["seed"] = r.seed;
  j["team"] = r.team;
  j["player"] = r.player;
  j["cover_fight"] = r.cover_fight;
  j["t"] = rounded(r.start_time);
  j["end"] = rounded(r.last_time);
  j["alive_s"] = rounded(r.alive_s);
  j["target_s"] = rounded(r.target_s);
  j["stopped_s"] = rounded(r.stopped_s);
  j["lying_s"] = rounded(r.lying_s);
  j["prone_s"] = rounded(r.prone_s);
  j["to_spot_s"] = rounded(r.to_spot_s);
  j["asked"] = r.asked;
  j["found"] = r.found;
  j["episodes"] = r.episodes;
  json by = json::object();
  for (size_t i = 0; i < 4; ++i) by[std::string(1, LETTERS[i])] = r.shots_by[i];
  j["shots_by"] = std::move(by);
  json stretches = json::array();
  for (const Stretch& s : r.stretches) {
    // The letter goes in as a one-character string because the json library would store a bare
    // char as a number.
    stretches.push_back(json::array({rounded(s.start), rounded(s.end), std::string(1, s.letter)}));
  }
  j["stretches"] = std::move(stretches);
  fire_trace::write_line("spotlife " + j.dump() + "\n");
}

SpotRecorder::~SpotRecorder() { spot_pass(*this); }

void observe(SpotRecorder& r, const sim::BotView& view, bool cover_fight, const std::optional<SpotChoice>& choice,
             std::optional<Vec3> target, bool attacks, const std::vector<sim::ControlInput>& inputs) {
  const double t = view.time;
  r.cover_fight = cover_fight;
  if (!r.started) {
    r.started = true;
    r.start_time = r.last_time = t;
    r.team = static_cast<uint32_t>(view.team);
  }
  // The first tick gives 0, since last_time was just set to t, and a clock that steps back adds
  // nothing rather than subtracting.
  const double dt = std::max(t - r.last_time, 0.0);
  r.last_time = t;

  uint32_t rounds = 0;
  const weapons::ItemClass held =
      weapons::item_class(view.weapon_name.value_or(std::string_view()),
                          view.fire_once ? weapons::ItemClass::FireOnce : weapons::ItemClass::Repeating);
  // Comparing the presence of both names first keeps the dereference of r.weapon valid; two absent
  // names count as the same weapon.
  const bool same_weapon = view.weapon_name.has_value() == r.weapon.has_value() &&
                           (!view.weapon_name || *view.weapon_name == *r.weapon);
  if (!same_weapon) {
    r.weapon = view.weapon_name ? std::optional<std::string>(std::string(*view.weapon_name)) : std::nullopt;
  } else if (held != weapons::ItemClass::Gear && r.rounds > view.rounds) {
    // Shots are read from the drop in loaded rounds: 30 to 27 is three. A reload raises the count
    // and a weapon change skips this branch, so neither counts, and the comparison keeps the
    // unsigned subtraction from wrapping.
    rounds = r.rounds - view.rounds;
  }
  r.rounds = view.rounds;

  const std::optional<FightState> fight = r.fight;
  // Cleared before the vehicle return, so a fight state counts for one tick only and must be set
  // anew for the next.
  r.fight.reset();
  // The clock, weapon and rounds are already updated, so time in a seat enters no total and the
  // first tick on foot does not carry the whole ride in dt.
  if (view.seat) {
    spot(r, "vehicle");
    return;
  }
  const size_t letter = letter_index(fight);
  if (target) {
    r.shots_by[letter] += rounds;
    // A stretch grows only while the letter stays and its end meets this tick's start; the small
    // margin absorbs rounding. With ticks 0.1 s apart, a stretch ending at 10.0 is not extended at
    // 10.2 if 10.1 had no target.
    if (!r.stretches.empty() && r.stretches.back().letter == LETTERS[letter] &&
        r.stretches.back().end >= t - dt - 0.000001) {
      r.stretches.back().end = t;
    } else {
      r.stretches.push_back(Stretch{.start = t - dt, .end = t, .letter = LETTERS[letter]});
    }
  }
  r.alive_s += dt;
  if (view.stance == 2) r.prone_s += dt;
  if (target) r.target_s += dt;
  // lying_s is the part of stopped_s spent in stance 2, while prone_s above counts that stance
  // with or without a fight.
  if (fight) {
    if (!fight->moving) {
      r.stopped_s += dt;
      if (view.stance == 2) r.lying_s += dt;
    }
    if (fight->to_spot) r.to_spot_s += dt;
  }

  if (!r.episode) {
    // A reason explains only a change of spot in its own tick; left standing, it would be given to
    // a later, unrelated one.
    r.pending_reason.reset();
    if (!choice || !target) return;
    // Exact equality of the point decides: new cover figures for the same point neither start an
    // episode nor update the open one.
    open_episode(r, view, *choice, *target, attacks);
  } else if (!choice || !(choice->point == r.episode->point)) {
    spot(r, r.pending_reason.value_or("dropped"));
    r.pending_reason.reset();
    if (!choice || !target) return;
    open_episode(r, view, *choice, *target, attacks);
  } else {
    r.pending_reason.reset();
  }

  SpotEpisode& e = *r.episode;
  const float d = split::ground_distance(view.position, e.point);
  e.min_d = std::min(e.min_d, d);
  if (!e.arrived && d <= ARRIVE_M) e.arrived = t;
  const float mx = view.position.x - e.position.x, mz = view.position.z - e.position.z;
  const float m = std::sqrt(mx * mx + mz * mz);
  // Arrival is tested first, so the step that brings him within ARRIVE_M is not part of walked.
  if (!e.arrived) e.walked += m;
  e.position = view.position;
  e.shots += rounds;
  if (d <= AT_SPOT_M) {
    e.at_s += dt;
    e.shots_at += rounds;
  }
  const float speed = dt > 0 ? static_cast<float>(m / dt) : PUSH_SPEED;
  if (fight && fight->to_spot) {
    if (speed < PUSH_SPEED) {
      e.push_s += dt;
    } else if (d > ARRIVE_M) {
      const Vec3 fwd = life::forward_of(view.axes);
      const float dx = e.point.x - view.position.x, dz = e.point.z - view.position.z;
      const float a = std::fabs(std::atan2(fwd.x * dz - fwd.z * dx, fwd.x * dx + fwd.z * dz)) * life::DEG_PER_RAD;
      // The angle between facing and the spot, 0 to 180 degrees, picks ahead, sideways or behind:
      // 30 gives 0, 90 gives 1, 170 gives 2.
      const size_t sector = a < 45.0f ? 0 : a < 135.0f ? 1 : 2;
      // Adds the cosine between this tick's movement and the direction to the spot: 1 straight at
      // it, 0 across, -1 away. Sum and count are both written, so a reader can form the mean.
      e.toward[sector].sum += (mx * dx + mz * dz) / (std::max(d, 0.001f) * m);
      e.toward[sector].count += 1;
    }
  }
  // At most one sample a second. next_sample does not advance while he is away from the spot, so
  // the first tick there with a target is sampled at once.
  if (target && t >= e.next_sample && d <= AT_SPOT_M && view.sim != nullptr) {
    const sim::Level& level = view.sim->level;
    e.next_sample = t + 1;
    e.samples += 1;
    if (!sim::sight_blocked(level, view.position + Vec3{0, 0.6f, 0}, *target + Vec3{0, 0.3f, 0})) e.sees_stand += 1;
    // The line runs from above the target to 0.2 below the bot's position, so here a blocked line
    // is the good result, unlike the two tests that count clear lines.
    const bool hidden = sim::sight_blocked(level, *target + Vec3{0, 0.6f, 0}, view.position - Vec3{0, 0.2f, 0});
    if (hidden) e.hidden_crouch += 1;
    if (d <= ARRIVE_M) {
      e.samples_in += 1;
      if (hidden) e.hidden_in += 1;
    }
    if (!sim::sight_blocked(level, view.fire_point, *target + Vec3{0, 0.3f, 0})) e.muzzle_sees += 1;
  }
  e.end = t;
  e.last_d = d;
  const std::optional<uint64_t> me = sim::env_switches().bots_me;
  // Rounding 30 * t gives a whole tick number despite floating-point error, and every third is
  // written: 2.0 s is 60 and passes, 2.033 s is 61 and does not.
  if (me && *me == r.player && std::llround(30 * t) % 3 == 0) {
    // The last entry for an input wins, and an input that was not pressed reads as 0.
    const auto last_value = [&](uint64_t input) {
      float v = 0;
      for (const sim::ControlInput& c : inputs) {
        if (c.input == input) v = c.value;
      }
      return v;
    };
    const Vec3 fwd = life::forward_of(view.axes);
    const float dx = e.point.x - view.position.x, dz = e.point.z - view.position.z;
    const float angle = std::atan2(dx * fwd.z - dz * fwd.x, dx * fwd.x + dz * fwd.z) * life::DEG_PER_RAD;
    const auto r1 = [](float v) { return std::round(double(v) * 10) / 10; };
    fire_trace::write_line(fmt::format(
        "spotme seed={} team={} p={} t={:.2f} pos=({:.1f},{:.1f},{:.1f}) spot=({:.1f},{:.1f},{:.1f}) d={:.2f} "
        "angle={:.0f} vel=({:.1f},{:.1f}) fight={} target={} thr={} strafe={} crouch={} fire={}\n",
        r.seed, r.team, r.player, t, view.position.x, view.position.y, view.position.z, e.point.x, e.point.y,
        e.point.z, d, angle, view.velocity.x, view.velocity.z,
        fight ? fmt::format("Some(({}, {}))", fight->moving, fight->to_spot) : std::string("None"),
        target ? fmt::format("Some([{}, {}, {}])", r1(target->x), r1(target->y), r1(target->z)) : std::string("None"),
        last_value(life::INPUT_THROTTLE), last_value(life::INPUT_YAW), last_value(life::INPUT_CROUCH),
        last_value(life::INPUT_FIRE)));
  }
  if (target) {
    e.no_target_since.reset();
  } else {
    if (!e.no_target_since) e.no_target_since = t;
    // spot destroys the episode that e refers to, so this must stay the last use of e. A target
    // lost at 20.0 s closes the episode at the first tick from 23.0 s on, unless one is seen in
    // between.
    if (t - *e.no_target_since >= NO_TARGET_CLOSE_S) spot(r, "no_target");
  }
}

}  // namespace spot_trace
