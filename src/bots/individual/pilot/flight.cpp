// The pilots' shared pieces: the flight picture with its attitude rates, the ground point to fly to (the order's,
// the override, or a flag held for 30 to 60 s), the pilot state's reset, and the helpers the bodies share. The
// flag goal draws one number from the life's stream whenever it chooses, and every tick when there is no flag.
#include "bots/individual/pilot/pilot.h"

#include <algorithm>
#include <cstdio>

#include <fmt/format.h>

#include "bots/api/probes.h"
#include "bots/individual/pilot/pilot_internal.h"
#include "sim/env_switches.h"
#include "sim/level.h"
#include "sim/segment_queries.h"
#include "sim/sim.h"

namespace pilot {

namespace detail {

float wrap180(float d) {
  // Infinity would keep the loops below running forever, and NaN would pass through into the
  // controls. Both ends stay as they are: 180 remains 180, while 190 becomes -170.
  if (!std::isfinite(d)) return 0;
  while (d > 180.0f) d -= 360.0f;
  while (d < -180.0f) d += 360.0f;
  return d;
}

Area combat_area(const sim::BotView& view) {
  // Without a simulation a fixed square stands in. With one, the level's own combat area comes
  // first, then the whole world square.
  if (!view.sim) return Area{0, 0, 2048, 2048};
  const world::World& w = view.sim->level.world;
  if (w.combat_area) {
    const auto& a = *w.combat_area;
    return Area{static_cast<float>(a.min_x), static_cast<float>(a.min_z), static_cast<float>(a.min_x + a.extent_x),
                static_cast<float>(a.min_z + a.extent_z)};
  }
  const float s = static_cast<float>(w.world_size);
  return Area{0, 0, s, s};
}

std::optional<std::array<float, 2>> back_into_area(const sim::BotView& view, const FlightState& f) {
  const Area a = combat_area(view);
  const std::array<float, 2> middle{(a.x0 + a.x1) * 0.5f, (a.z0 + a.z1) * 0.5f};
  const float x = f.position.x;
  const float z = f.position.z;
  const float vx = f.velocity.x;
  const float vz = f.velocity.z;
  // Outside now, or outside after AREA_LOOK_S seconds on the present course, both answer with the
  // middle. No value means the caller may keep its goal.
  if (!a.inside(x, z) || !a.inside(x + AREA_LOOK_S * vx, z + AREA_LOOK_S * vz)) return middle;
  // Closer to an edge than the radius of its turn and flying toward it: a plane running along the edge turns
  // back too late by the look ahead alone.
  const float r = std::min((vx * vx + vz * vz) / AREA_TURN_MPS2, AREA_MARGIN_MAX_M);
  // Each edge is tested with the velocity component toward it, so a plane close to an edge but
  // leaving it is not turned back. The radius grows with the square of the speed, up to
  // AREA_MARGIN_MAX_M.
  if ((x < a.x0 + r && vx < 0) || (x > a.x1 - r && vx > 0) || (z < a.z0 + r && vz < 0) ||
      (z > a.z1 - r && vz > 0)) {
    return middle;
  }
  return std::nullopt;
}

std::array<float, 2> inside_orbit(const sim::BotView& view, std::array<float, 2> g) {
  const Area a = combat_area(view);
  const float m = ORBIT_MARGIN_M;
  // An area narrower than two margins would give std::clamp a lower bound above the upper one,
  // which is undefined; the middle is used instead.
  if (a.x1 - a.x0 < 2 * m || a.z1 - a.z0 < 2 * m) return {(a.x0 + a.x1) * 0.5f, (a.z0 + a.z1) * 0.5f};
  return {std::clamp(g[0], a.x0 + m, a.x1 - m), std::clamp(g[1], a.z0 + m, a.z1 - m)};
}

float ground_at(const sim::BotView& view, float x, float z) {
  if (!view.sim) return LOWEST;
  const std::optional<float> h = bot_api::ground_height(view, x, z);
  float g = h ? *h : LOWEST;
  const float water = static_cast<float>(view.sim->level.world.water_level);
  // A NaN water level means no water and must not reach std::max.
  if (!std::isnan(water)) g = std::max(g, water);
  return g;
}

std::optional<float> floor_below(const sim::BotView& view, float x, float z, float top) {
  if (!view.sim || !std::isfinite(x) || !std::isfinite(z) || !std::isfinite(top)) return std::nullopt;
  return bot_api::floor_height(view, x, z, top);
}

float floor_or_ground(const sim::BotView& view, float x, float z, float top) {
  const std::optional<float> f = floor_below(view, x, z, top);
  return f ? *f : ground_at(view, x, z);
}

namespace {
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

bool sight_blocked(const sim::BotView& view, Vec3 a, Vec3 b) {
  // With no simulation or a non-finite point the line counts as open. free_distance answers the
  // same case with 0, thus no room, so the two fallbacks lean opposite ways.
  if (!view.sim || !finite(a) || !finite(b)) return false;
  return sim::sight_blocked(view.sim->level, a, b);
}

float free_distance(const sim::BotView& view, Vec3 a, Vec3 b) {
  if (!view.sim || !finite(a) || !finite(b)) return 0;
  return bot_api::free_distance(*view.sim, a, b);
}

float half_span(const sim::BotView& view, const sim::SeatView& seat) {
  bot_api::SoldierView own;
  if (!view.sim || !bot_api::soldier_view(view, seat.vehicle, own)) return 6.0f;
  // Size 20 gives 12 m; anything up to size 10, or a size that is not finite, gives the floor of 6
  // m.
  const float s = 0.6f * own.size;
  return std::isfinite(s) ? std::max(s, 6.0f) : 6.0f;
}

void keep_room(PilotState& state) {
  // fly() calls this every tick; the capacity test makes it reserve just once, as reset() carries
  // the buffers over.
  if (state.flags.capacity() == 0) state.flags.reserve(32);
  if (state.candidates.capacity() == 0) state.candidates.reserve(64);
  if (state.objects.capacity() == 0) state.objects.reserve(64);
  if (state.dogfight.tracks.capacity() == 0) state.dogfight.tracks.reserve(16);
}

void push(std::vector<sim::ControlInput>& out, uint64_t input, float value) {
  // Appends without looking for an earlier entry of the same input. To replace a value, call
  // drop() first, as the throttle cuts in flight() and ground_run() do.
  out.push_back(sim::ControlInput{.input = input, .value = finite_or_zero(value)});
}

void drop(std::vector<sim::ControlInput>& out, uint64_t input) {
  std::erase_if(out, [input](const sim::ControlInput& i) { return i.input == input; });
}

float last_value(const std::vector<sim::ControlInput>& out, uint64_t input) {
  // Searched from the back, so the latest entry counts when an input was pushed twice. An input
  // that was not pushed reads as 0.
  for (auto it = out.rbegin(); it != out.rend(); ++it) {
    if (it->input == input) return it->value;
  }
  return 0;
}

bool air_trace() { return sim::env_switches().bots_air; }
bool vtol_fine() { return sim::env_switches().bots_air && sim::env_switches().vtol_fine; }

void say(const std::string& line) { (void)std::fputs(line.c_str(), stderr); }

std::string opt_text(std::optional<uint64_t> v) { return v ? fmt::format("Some({})", *v) : std::string("None"); }

std::string float_text(double v) {
  std::string s = fmt::format("{}", v);
  // Whole numbers get a decimal part, 5 becoming "5.0". A float argument is widened first and
  // prints the digits of the double: 0.1f does not come out as 0.1.
  if (std::isfinite(v) && s.find_first_of(".e") == std::string::npos) s += ".0";
  return s;
}

namespace {
std::string dir_text(const std::array<float, 2>& d) {
  return fmt::format("[{}, {}]", float_text(d[0]), float_text(d[1]));
}
}  // namespace

std::string manoeuvre_text(const Manoeuvre& m) {
  struct Text {
    std::string operator()(const ManRise&) const { return "Rise"; }
    std::string operator()(const ManOut& o) const {
      return fmt::format("Out {{ dir: {}, until: {}, leg: {} }}", dir_text(o.dir),
                         o.until ? fmt::format("Some({})", float_text(*o.until)) : std::string("None"), o.leg);
    }
    std::string operator()(const ManClimb& o) const { return fmt::format("Climb {{ dir: {} }}", dir_text(o.dir)); }
    std::string operator()(const ManGo&) const { return "Go"; }
    std::string operator()(const ManHold& o) const { return fmt::format("Hold {{ until: {} }}", float_text(o.until)); }
    std::string operator()(const ManFailed&) const { return "Failed"; }
  };
  // Each alternative needs its own overload in Text; a new one without it stops the build here.
  return std::visit(Text{}, m);
}

std::string pass_text(const PassRecord& pass) {
  switch (pass.leg) {
    case PassTag::Out: return fmt::format("Out {{ dir: {} }}", dir_text(pass.dir));
    case PassTag::In: return "In";
    case PassTag::None: return "None";
  }
  return "None";
}

bool is_pass(const std::optional<FlightOrder>& order) {
  return order && std::holds_alternative<PlanPass>(order->plan);
}
bool is_over(const std::optional<FlightOrder>& order) {
  return order && std::holds_alternative<PlanOver>(order->plan);
}
bool is_land(const std::optional<FlightOrder>& order) {
  return order && std::holds_alternative<PlanLand>(order->plan);
}

}  // namespace detail

using namespace detail;

void reset(PilotState& state) {
  // The buffers are taken out before the state is overwritten and put back empty afterwards, so a
  // new life starts clean but keeps their capacity. A further vector that should survive has to be
  // moved the same way at both ends.
  std::vector<bot_api::FlagView> flags = std::move(state.flags);
  std::vector<sim::PlayerView> candidates = std::move(state.candidates);
  std::vector<bot_api::SoldierView> objects = std::move(state.objects);
  std::vector<AirTrack> tracks = std::move(state.dogfight.tracks);
  flags.clear();
  candidates.clear();
  objects.clear();
  tracks.clear();
  state = PilotState{};
  state.flags = std::move(flags);
  state.candidates = std::move(candidates);
  state.objects = std::move(objects);
  state.dogfight.tracks = std::move(tracks);
}

FlightState flight_state(PilotState& state, const sim::BotView& view, const sim::SeatView& seat) {
  FlightState f;
  const sim::Mat3& m = seat.rotation;
  f.position = seat.position;
  f.velocity = seat.velocity;
  f.speed = len(f.velocity);
  // The rotation is read row by row: right, up, forward.
  f.right = Vec3{m[0], m[1], m[2]};
  f.up = Vec3{m[3], m[4], m[5]};
  f.forward = Vec3{m[6], m[7], m[8]};
  f.pitch = deg(std::asin(clampf(f.forward.y, -1.0f, 1.0f)));
  // Positive with the right wing up, the opposite sense to the roll rate of track_rates(). The
  // roll commands in fly.cpp and ground_run.cpp rely on this sign.
  f.roll = deg(std::atan2(f.right.y, f.up.y));
  // Rates need an earlier sample with an earlier time, so call this once per tick: a second call
  // at the same time skips the rates.
  if (state.attitude.valid && view.time > state.attitude.time) {
    const float dt = static_cast<float>(view.time - state.attitude.time);
    f.pitch_rate = finite_or_zero((f.pitch - state.attitude.a) / dt);
    // Only the roll difference is wrapped, since pitch stays within 90 degrees either way. From
    // 179 to -179 is a step of 2 degrees, not -358.
    f.roll_rate = finite_or_zero(wrap180(f.roll - state.attitude.b) / dt);
  }
  state.attitude = Memory{.valid = true, .time = view.time, .a = f.pitch, .b = f.roll};
  f.ground = ground_at(view, f.position.x, f.position.z);
  f.height = f.position.y - f.ground;
  return f;
}

uint64_t nearest_flag(std::span<const uint64_t> candidates, uint64_t first, std::optional<uint64_t> previous,
                      std::span<const bot_api::FlagView> flags, std::array<float, 2> position) {
  uint64_t best = first;
  float best_d = std::numeric_limits<float>::infinity();
  bool have = false;
  for (uint64_t i : candidates) {
    // The previous flag is passed over unless it is the sole candidate, so a new choice moves the
    // plane on.
    if (previous && i == *previous && candidates.size() != 1) continue;
    if (i >= flags.size()) continue;
    const float d = hlen(flags[i].position.x - position[0], flags[i].position.z - position[1]);
    // Equal distances go to the lower index, whatever the order of the candidates: flags 2 and 5
    // both 300 m away give 2. If no candidate qualifies, the result is `first`.
    if (!have || d < best_d || (d == best_d && i < best)) {
      best = i;
      best_d = d;
      have = true;
    }
  }
  return best;
}

namespace {

std::array<float, 2> flag_goal(PilotState& state, const sim::BotView& view, life::RandomStream& random,
                               std::array<float, 2> position, std::array<float, 2> direction) {
  if (view.sim) {
    bot_api::flag_views(view, state.flags);
  } else {
    state.flags.clear();
  }
  const std::span<const bot_api::FlagView> flags = state.flags;
  if (flags.empty()) {
    // With no flags the point lies ahead along the nose and moves with the plane. The held flag is
    // forgotten, so a choice is made as soon as flags exist again.
    state.goal_flag.reset();
    state.goal_expiry = view.time + 30.0 + 30.0 * random.uniform();
    return {position[0] + 100.0f * direction[0], position[1] + 100.0f * direction[1]};
  }
  // Candidates: the flags not held by the bot's side, else every flag. At most a handful; kept on the stack.
  std::array<uint64_t, 64> room{};
  size_t n = 0;
  for (uint64_t i = 0; i < flags.size() && n < room.size(); ++i) {
    if (flags[i].owner != view.team) room[n++] = i;
  }
  // When the bot's side holds every flag, all of them become candidates. Once another side takes
  // one, the list shrinks to that flag and a different held flag is given up at once.
  if (n == 0) {
    for (uint64_t i = 0; i < flags.size() && n < room.size(); ++i) room[n++] = i;
  }
  const std::span<const uint64_t> candidates(room.data(), n);
  const bool still = state.goal_flag && std::find(candidates.begin(), candidates.end(), *state.goal_flag) !=
                                            candidates.end();
  // A held flag is kept only while it is still a candidate and its time runs. Its capture by the
  // bot's side therefore ends the hold early.
  if (!(still && state.goal_expiry > view.time)) {
    // Fallback for nearest_flag(): the first candidate other than the held one, or the held one if
    // it stands alone.
    uint64_t first = candidates[0];
    for (uint64_t i : candidates) {
      if (!state.goal_flag || i != *state.goal_flag) {
        first = i;
        break;
      }
    }
    const uint64_t chosen = nearest_flag(candidates, first, state.goal_flag, flags, position);
    // A draw of 0.5 holds the flag for 45 s. The draw comes from the stream shared with the life's
    // other choices, so adding or moving one changes all later draws.
    state.goal_expiry = view.time + 30.0 + 30.0 * random.uniform();
    state.goal_flag = chosen;
  }
  // The index is valid on both paths: a kept flag was just found among the candidates, and a new
  // one was picked from them.
  const Vec3 p = flags[*state.goal_flag].position;
  return {p.x, p.z};
}

}  // namespace

std::array<float, 2> goal(PilotState& state, const sim::BotView& view, life::RandomStream& random,
                          std::array<float, 2> position, std::array<float, 2> direction) {
  if (state.order) {
    // The order of the tests is the priority: a pass target beats the override, the override beats
    // every other plan, and a landing uses the flag goal instead of the order's point. The returns
    // that skip flag_goal() draw no number and leave the held flag and its expiry untouched.
    if (const PlanPass* pass = std::get_if<PlanPass>(&state.order->plan)) return {pass->target.x, pass->target.z};
    if (state.override_goal) return *state.override_goal;
    if (std::holds_alternative<PlanLand>(state.order->plan)) {
      return flag_goal(state, view, random, position, direction);
    }
    return {state.order->goal.x, state.order->goal.z};
  }
  if (state.override_goal) return *state.override_goal;
  return flag_goal(state, view, random, position, direction);
}

}  // namespace pilot
