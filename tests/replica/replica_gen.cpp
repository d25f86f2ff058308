// Random Replicas as captures make them, and their bytes bit for bit.
#include "replica_gen.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "base/byte_writer.h"
#include "replica/encoding.h"
#include "replica/quantise.h"

#include <gtest/gtest.h>

namespace replica::testing {

namespace {

using Rng = std::mt19937_64;

// Every random choice draws from the one generator passed down by reference, so a seed fixes the
// Replica as long as the order of draws stays the same. random_replica builds a Replica from
// nothing, while mutated copies one and redraws parts of it with the same helpers, so both yield
// the same kinds of value. bits and bytes_of then flatten a Replica or a delta into bytes, which
// lets tests compare whole states with one equality.
bool chance(Rng& rng, double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }

// The bound is exclusive: small(rng, 3) gives 0, 1 or 2. n must be at least 1, since n - 1 wraps
// round at 0.
uint32_t small(Rng& rng, uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(rng); }

// A raw value from the whole range a float can hold, corners included.
float raw_float(Rng& rng, bool nan) {
  // Six of the ten equally likely cases are corners; 6 to 9 fall to the default, so four draws in
  // ten are ordinary values.
  switch (small(rng, 10)) {
    case 0: return nan ? std::numeric_limits<float>::quiet_NaN() : 1.5f;
    case 1: return chance(rng, 0.5) ? 3.0e6f : -3.0e6f;  // saturates the position steps
    case 2: return chance(rng, 0.5) ? std::numeric_limits<float>::infinity() : -1e30f;
    case 3: return -0.0f;
    // An odd draw lands midway between two multiples of 1/1024: 1025 gives 1025/2048, between
    // 512/1024 and 513/1024, which exercises rounding.
    case 4: return static_cast<float>(small(rng, 2048)) / 2048.0f;  // half steps
    case 5: return 0.0f;
    default: return std::uniform_real_distribution<float>(-5000.0f, 5000.0f)(rng);
  }
}

// Passes true whatever GenOptions::nan says, as that option covers only the fields that are not
// quantised.
float q(Rng& rng, float steps) { return quantise(raw_float(rng, true), steps); }
// Braces evaluate left to right, so x, y and z take their draws in a fixed order; plain function
// arguments would not promise that.
Vec3 q3(Rng& rng, float steps) { return {q(rng, steps), q(rng, steps), q(rng, steps)}; }
Vec3 f3(Rng& rng, bool nan) { return {raw_float(rng, nan), raw_float(rng, nan), raw_float(rng, nan)}; }

std::string text(Rng& rng) {
  static const char* const words[] = {"", "USSoldier", "Sherman", "Tiger", "bf109", "Spitfire", "kit_pack"};
  // The bound must match the length of words: a larger one reads past the end, a smaller one never
  // picks the last entries.
  std::string t = words[small(rng, 7)];
  if (chance(rng, 0.1)) t += std::string(300, 'x');  // a length beyond one byte
  return t;
}

// Half the draws are one of the two limits of int16_t, which a uniform draw would hardly ever hit.
int16_t component(Rng& rng) {
  switch (small(rng, 4)) {
    case 0: return 32767;
    case 1: return -32768;
    default: return static_cast<int16_t>(std::uniform_int_distribution<int>(-32768, 32767)(rng));
  }
}

template <class T>
std::optional<T> maybe(Rng& rng, T value) {
  // The caller has already drawn the value, so the generator advances equally whether it is kept
  // or dropped.
  return chance(rng, 0.5) ? std::optional<T>(value) : std::nullopt;
}

uint32_t wide_u32(Rng& rng) {
  switch (small(rng, 4)) {
    case 0: return 0;
    case 1: return 0xFFFFFFFFu;
    case 2: return small(rng, 300);
    default: return static_cast<uint32_t>(rng());
  }
}

ReplicaObject random_object(Rng& rng, const GenOptions& o) {
  ReplicaObject obj{
      .template_name = text(rng),
      .position = q3(rng, POSITION_STEPS),
      .rotation = {component(rng), component(rng), component(rng), component(rng)},
      .velocity = q3(rng, VELOCITY_STEPS),
      .spin = q3(rng, SPIN_STEPS),
      .team = small(rng, 3),
      .hidden = chance(rng, 0.3),
      .serial = wide_u32(rng),
  };
  obj.parts.resize(small(rng, 5));
  // About half the parts stay at zero, so lists mix zero and non-zero angles.
  for (Vec3& p : obj.parts) p = chance(rng, 0.5) ? q3(rng, ANGLE_STEPS) : Vec3{};
  if (chance(rng, 0.7)) obj.hit_points = raw_float(rng, o.nan);
  // Vehicle and seat are set together; an object without a vehicle keeps the default seat.
  if (chance(rng, 0.3)) {
    obj.vehicle = small(rng, 1000);
    obj.seat = small(rng, 6);
  }
  return obj;
}

ReplicaPlayer random_player(Rng& rng, const GenOptions& o) {
  // The score reuses wide_u32 through a signed cast, so 0xFFFFFFFF becomes -1 and negative scores
  // occur.
  return ReplicaPlayer{
      .team = small(rng, 3),
      .is_bot = chance(rng, 0.5),
      .kit = small(rng, 6),
      .alive = chance(rng, 0.5),
      .soldier = maybe(rng, small(rng, 500)),
      .respawn_wait = raw_float(rng, o.nan),
      .stats = {.score = static_cast<int32_t>(wide_u32(rng)), .kills = wide_u32(rng), .deaths = small(rng, 50)},
      .killer = maybe(rng, small(rng, 500)),
  };
}

std::optional<ReplicaInputs> random_inputs(Rng& rng, const GenOptions& o) {
  if (chance(rng, 0.3)) return std::nullopt;
  ReplicaInputs in{.mask = rng()};
  // The count is drawn once, giving 0 to 5 entries. Slots are drawn independently, so they may
  // repeat and come in any order.
  for (uint32_t i = small(rng, 6); i > 0; --i) {
    in.hundredths.push_back({.slot = static_cast<uint8_t>(small(rng, 55)), .hundredths = component(rng)});
  }
  for (uint32_t i = small(rng, 4); i > 0; --i) {
    in.exact.push_back({.slot = static_cast<uint8_t>(small(rng, 55)), .value = raw_float(rng, o.nan)});
  }
  return in;
}

std::vector<ReplicaPlaced> random_placed(Rng& rng) {
  std::vector<ReplicaPlaced> placed;
  // Walking the rows upwards and skipping some keeps them ascending and unique; the list may also
  // end up empty.
  for (uint32_t row = 0; row < 12; ++row) {
    if (!chance(rng, 0.4)) continue;
    placed.push_back({.row = row,
                      .template_name = text(rng),
                      .position = q3(rng, POSITION_STEPS),
                      .rotation = {component(rng), component(rng), component(rng), component(rng)}});
  }
  return placed;
}

void random_modes(Replica& r, Rng& rng, const GenOptions& o) {
  r.tickets = {static_cast<int32_t>(wide_u32(rng)), static_cast<int32_t>(small(rng, 300))};
  r.control_points.resize(small(rng, 4));
  for (auto& p : r.control_points) p = {.team = small(rng, 3), .get_timer = raw_float(rng, o.nan), .lose_timer = 5};
  r.spawn_groups.resize(small(rng, 4));
  for (size_t i = 0; i < r.spawn_groups.size(); ++i) {
    // Groups run -3, 4, 11 and teams -1 to 2. Widening to int64_t before subtracting matters: in
    // uint32_t, 0 - 1 would be 4294967295.
    r.spawn_groups[i] = {.group = static_cast<int64_t>(i) * 7 - 3, .team = static_cast<int64_t>(small(rng, 4)) - 1};
  }
  r.flags.resize(small(rng, 3));
  for (auto& f : r.flags) {
    f = {.position = f3(rng, o.nan), .at_home = chance(rng, 0.5), .carrier = maybe(rng, small(rng, 64)),
         .return_timer = raw_float(rng, o.nan)};
  }
  r.flag_captures = {small(rng, 5), small(rng, 5)};
  r.objectives.resize(small(rng, 3));
  for (auto& ob : r.objectives) {
    ob = {.done = chance(rng, 0.5), .delay_timer = raw_float(rng, o.nan), .elapsed = raw_float(rng, o.nan)};
  }
}

void random_round(Replica& r, Rng& rng, const GenOptions& o) {
  r.start_countdown = chance(rng, 0.5) ? 0.0f : raw_float(rng, o.nan);
  r.start_delay = chance(rng, 0.5) ? 0.0f : raw_float(rng, o.nan);
  r.players_missing = small(rng, 4);
  r.settings = chance(rng, 0.5) ? ServerSettings{}
                                : ServerSettings{.soldier_friendly_fire = raw_float(rng, o.nan),
                                                 .kickback = 0.25f,
                                                 .allow_nose_cam = chance(rng, 0.5)};
}

void resize_players(Replica& r, size_t n, Rng& rng, const GenOptions& o) {
  // Taken before the resize, so that only added rows are filled below; when shrinking, the loop
  // does not run and the surviving rows keep their values.
  size_t old = r.players.size();
  r.players.resize(n);
  // names and inputs run parallel to players, and mutated indexes all three with one counter, so
  // their lengths must change together.
  r.names.resize(n);
  r.inputs.resize(n);
  for (size_t i = old; i < n; ++i) {
    r.players[i] = random_player(rng, o);
    r.names[i] = text(rng);
    r.inputs[i] = random_inputs(rng, o);
  }
}

void resize_objects(Replica& r, size_t n, Rng& rng, const GenOptions& o) {
  size_t old = r.objects.size();
  r.objects.resize(n);
  for (size_t i = old; i < n; ++i) r.objects[i] = random_object(rng, o);
}

}  // namespace

Replica random_replica(Rng& rng, const GenOptions& o) {
  // Shifting by 0 to 63 spreads ticks over all magnitudes, from full 64-bit values down to 0 or 1.
  // A shift of 64 would be undefined.
  Replica r{.tick = rng() >> small(rng, 64)};
  resize_players(r, small(rng, 8), rng, o);
  resize_objects(r, small(rng, 20), rng, o);
  if (chance(rng, 0.7)) random_modes(r, rng, o);
  r.placed = random_placed(rng);
  random_round(r, rng, o);
  return r;
}

Replica mutated(const Replica& base, Rng& rng, const GenOptions& o) {
  Replica r = base;
  r.tick = base.tick + 1 + small(rng, 3);
  // A baseline may carry deferred rows and still be catching up. The copy drops this, since bits
  // includes these fields and the current Replica stands for a complete state.
  r.deferred_objects.clear();
  r.deferred_players.clear();
  r.catching_up = false;
  // The new count is 0 to 9 whatever the old one was, so the list may shrink, grow or stay.
  // Resizing comes first so the loops below run over the final rows.
  if (chance(rng, 0.2)) resize_players(r, small(rng, 10), rng, o);
  if (chance(rng, 0.2)) resize_objects(r, small(rng, 24), rng, o);
  for (size_t i = 0; i < r.players.size(); ++i) {
    if (chance(rng, 0.1)) r.players[i] = random_player(rng, o);
    if (chance(rng, 0.05)) r.names[i] = text(rng);
    if (chance(rng, 0.1)) r.inputs[i] = random_inputs(rng, o);
  }
  for (ReplicaObject& obj : r.objects) {
    if (!chance(rng, 0.4)) continue;
    // A whole donor object is drawn before the case is chosen; the cases copy only some of its
    // fields.
    ReplicaObject other = random_object(rng, o);
    // Change a few fields, not all, so that deltas carry partial objects.
    switch (small(rng, 8)) {
      case 0: obj.position = other.position; break;
      // Nudges one axis by 1/1024 and quantises again, so the field still holds a quantised value.
      case 1: obj.position.x = quantise(obj.position.x + 1.0f / 1024.0f, POSITION_STEPS); break;
      case 2: obj.rotation = other.rotation; break;
      case 3: obj.velocity = other.velocity, obj.spin = other.spin; break;
      case 4: obj.parts = other.parts; break;
      // Seat travels with vehicle, so the pair stays as random_object drew it.
      case 5: obj.hit_points = other.hit_points, obj.vehicle = other.vehicle, obj.seat = other.seat; break;
      // Flipping hidden guarantees a change, whereas a redrawn team may equal the old one.
      case 6: obj.hidden = !obj.hidden, obj.team = other.team, obj.serial = other.serial; break;
      default: obj = other; break;
    }
  }
  if (chance(rng, 0.3)) random_modes(r, rng, o);
  if (chance(rng, 0.3)) r.placed = random_placed(rng);
  if (chance(rng, 0.3)) random_round(r, rng, o);
  return r;
}

namespace {

// Fields compared as floats do not keep the sign of a zero (0 equals -0, so a change of sign alone is not sent);
// every other bit counts.
void f32(base::ByteWriter& w, float v) { w.f32(v == 0.0f ? 0.0f : v); }

// Quantised vectors, bit for bit.
void put(base::ByteWriter& w, Vec3 v) {
  // Calls the writer directly rather than the f32 helper above, so 0 and -0 count as different
  // here.
  w.f32(v.x);
  w.f32(v.y);
  w.f32(v.z);
}
void put(base::ByteWriter& w, const std::string& s) {
  // The length goes first so that neighbouring strings cannot run together: "ab", "c" and "a",
  // "bc" give different bytes.
  w.u64(s.size());
  w.bytes(s);
}
void put_opt(base::ByteWriter& w, const std::optional<uint32_t>& v) {
  // The presence byte tells an empty optional from one holding 0.
  w.u8(v ? 1 : 0);
  if (v) w.u32(*v);
}
void put_opt(base::ByteWriter& w, const std::optional<float>& v) {
  w.u8(v ? 1 : 0);
  if (v) f32(w, *v);
}

}  // namespace

std::vector<uint8_t> bytes_of(const ReplicaDelta& delta) {
  auto bytes = encode(delta);
  // The check is not fatal: on an encoding error the test is marked failed, and the caller goes on
  // with an empty vector.
  EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error().text());
  return bytes ? *bytes : std::vector<uint8_t>{};
}

// Fields are written in a fixed order with each variable list preceded by its size, so equal bytes
// mean equal fields. A field added to Replica must be written here too, or comparisons will not
// notice it differing.
std::vector<uint8_t> bits(const Replica& r) {
  base::ByteWriter w;
  w.u64(r.tick);
  w.i32(r.tickets[0]), w.i32(r.tickets[1]);
  w.u64(r.control_points.size());
  for (const auto& p : r.control_points) w.u32(p.team), f32(w, p.get_timer), f32(w, p.lose_timer);
  w.u64(r.spawn_groups.size());
  for (const auto& g : r.spawn_groups) w.i64(g.group), w.i64(g.team);
  w.u64(r.players.size());
  for (const auto& p : r.players) {
    w.u32(p.team), w.u8(p.is_bot), w.u32(p.kit), w.u8(p.alive);
    put_opt(w, p.soldier);
    f32(w, p.respawn_wait), w.i32(p.stats.score), w.u32(p.stats.kills), w.u32(p.stats.deaths);
    put_opt(w, p.killer);
  }
  w.u64(r.names.size());
  for (const auto& n : r.names) put(w, n);
  w.u64(r.inputs.size());
  for (const auto& in : r.inputs) {
    w.u8(in ? 1 : 0);
    if (!in) continue;
    w.u64(in->mask);
    w.u64(in->hundredths.size());
    for (const auto& h : in->hundredths) w.u8(h.slot), w.i16(h.hundredths);
    w.u64(in->exact.size());
    for (const auto& x : in->exact) w.u8(x.slot), f32(w, x.value);
  }
  w.u64(r.objects.size());
  for (const auto& o : r.objects) {
    put(w, o.template_name);
    put(w, o.position);
    for (int16_t c : o.rotation) w.i16(c);
    put(w, o.velocity);
    put(w, o.spin);
    w.u64(o.parts.size());
    for (Vec3 p : o.parts) put(w, p);
    put_opt(w, o.hit_points);
    w.u32(o.team);
    put_opt(w, o.vehicle);
    w.u32(o.seat), w.u8(o.hidden), w.u32(o.serial);
  }
  w.u64(r.deferred_objects.size());
  for (uint32_t id : r.deferred_objects) w.u32(id);
  w.u64(r.deferred_players.size());
  for (uint32_t id : r.deferred_players) w.u32(id);
  w.u8(r.catching_up);
  w.u64(r.flags.size());
  for (const auto& f : r.flags) {
    // Flag positions are raw floats, unlike the object and placed positions, so they go through
    // the helper that folds -0 into 0.
    f32(w, f.position.x), f32(w, f.position.y), f32(w, f.position.z);
    w.u8(f.at_home);
    put_opt(w, f.carrier);
    f32(w, f.return_timer);
  }
  w.u32(r.flag_captures[0]), w.u32(r.flag_captures[1]);
  w.u64(r.objectives.size());
  for (const auto& o : r.objectives) w.u8(o.done), f32(w, o.delay_timer), f32(w, o.elapsed);
  w.u64(r.placed.size());
  for (const auto& p : r.placed) {
    w.u32(p.row);
    put(w, p.template_name);
    put(w, p.position);
    for (int16_t c : p.rotation) w.i16(c);
  }
  f32(w, r.start_countdown), f32(w, r.start_delay), w.u32(r.players_missing);
  const ServerSettings& s = r.settings;
  f32(w, s.soldier_friendly_fire), f32(w, s.vehicle_friendly_fire), f32(w, s.soldier_friendly_fire_on_splash);
  f32(w, s.vehicle_friendly_fire_on_splash), f32(w, s.kickback), f32(w, s.kickback_on_splash);
  w.u8(s.allow_nose_cam);
  return w.take();
}

}  // namespace replica::testing
