// What the pilot bodies' files share: angle and clamp helpers, the bearing convention, ground and floor heights
// over the bot's view, the output list's edits (every appended value finite), the trace's text forms, and the
// pieces of pilot::fly that live in their own files (ground run, attack, VTOL branch).
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bots/individual/pilot/pilot.h"

namespace pilot::detail {

inline constexpr float PI_F = 3.14159265358979f;
inline float deg(float rad) { return rad * (180.0f / PI_F); }
inline float rad(float d) { return d * (PI_F / 180.0f); }
// A NaN stays NaN; push() turns it into 0.
inline float clampf(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float finite_or_zero(float v) { return std::isfinite(v) ? v : 0.0f; }
inline float hlen(float x, float z) { return std::sqrt(x * x + z * z); }
inline float hdist(Vec3 a, Vec3 b) { return hlen(b.x - a.x, b.z - a.z); }
inline float len(Vec3 v) { return std::sqrt(base::dot(v, v)); }
// Wraps an angle difference into -180..180 by steps of 360.
float wrap180(float d);

// The bearing of (wx, wz) from the nose (fx, fz) in degrees; positive toward the aircraft's right.
inline float bearing(float wx, float wz, float fx, float fz) {
  return deg(std::atan2(wx * fz - wz * fx, wz * fz + wx * fx));
}
// (x, z) turned by `d` degrees toward positive bearing.
inline std::array<float, 2> turn(std::array<float, 2> v, float d) {
  const float c = std::cos(rad(d));
  const float s = std::sin(rad(d));
  return {v[0] * c + v[1] * s, v[1] * c - v[0] * s};
}

// The larger of the terrain height (the lowest float off the terrain) and the water level.
float ground_at(const sim::BotView& view, float x, float z);
// The floor below `top` at (x, z); none off the terrain.
std::optional<float> floor_below(const sim::BotView& view, float x, float z, float top);
// The floor below, or the ground height where there is none.
float floor_or_ground(const sim::BotView& view, float x, float z, float top);
bool sight_blocked(const sim::BotView& view, Vec3 a, Vec3 b);

// A box on the ground plane, its edges inside.
struct Area {
  float x0, z0, x1, z1;
  bool inside(float x, float z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
};
// The level's combat area: the low corner and extent "game.setactivecombatarea" gave, or the square from (0, 0)
// with the terrain's world size as its side; the square 0 to 2048 without a Sim.
Area combat_area(const sim::BotView& view);
// Seconds of its horizontal velocity a plane looks ahead for the combat area's edge: a half turn at 80 m/s and a
// 50-degree bank, with the roll into it, takes it some 500 m on, and out there the game wears its pilot down.
inline constexpr float AREA_LOOK_S = 8.0f;
// The sideways pull of a 50-degree bank (g × tan 50°) [m/s²]: the radius of a plane's turn is v² over it.
inline constexpr float AREA_TURN_MPS2 = 17.5f;
inline constexpr float AREA_MARGIN_MAX_M = 500.0f;  // the widest edge margin a turn is given
// The middle of the combat area when the plane lies outside the area, or where its horizontal velocity takes it
// in AREA_LOOK_S does, or it flies toward an edge that is nearer than the radius of its turn; none while it keeps
// inside.
std::optional<std::array<float, 2>> back_into_area(const sim::BotView& view, const FlightState& f);
// How far inside the combat area's edges the point lies that a patrolling plane circles: the circle, widened by
// the plane's turn to about 400 m, stays inside.
inline constexpr float ORBIT_MARGIN_M = 450.0f;
// The goal point moved inside the area by ORBIT_MARGIN_M on every side (the area's middle when it is smaller).
std::array<float, 2> inside_orbit(const sim::BotView& view, std::array<float, 2> g);
float free_distance(const sim::BotView& view, Vec3 a, Vec3 b);
// max(0.6 × the vehicle's size, 6); 6 without a view of it.
float half_span(const sim::BotView& view, const sim::SeatView& seat);

// Gives the state's kept lists their room on a body's first call, so that later ticks do not grow them.
void keep_room(PilotState& state);

void push(std::vector<sim::ControlInput>& out, uint64_t input, float value);
void drop(std::vector<sim::ControlInput>& out, uint64_t input);
// The last value of the input in the list, 0 without one.
float last_value(const std::vector<sim::ControlInput>& out, uint64_t input);

// Air trace: to standard error while CORVALISK_BOTS_AIR is set; a line that cannot be written is dropped.
bool air_trace();
bool vtol_fine();
void say(const std::string& line);
// "Some(n)" or "None".
std::string opt_text(std::optional<uint64_t> v);
// A float as its shortest form, with ".0" when it has no fraction.
std::string float_text(double v);
std::string manoeuvre_text(const Manoeuvre& m);
std::string pass_text(const PassRecord& pass);

bool is_pass(const std::optional<FlightOrder>& order);
bool is_over(const std::optional<FlightOrder>& order);
bool is_land(const std::optional<FlightOrder>& order);

// Ground run of a plane: true on the give-up rule.
bool ground_run(PilotState& state, const FlightState& f, const PilotContext& c, const body::BodyWorld& world,
                std::vector<sim::ControlInput>& out);

// What the attack pieces hand back to the flight.
struct AttackAim {
  float turn = 0;       // the turn command c [deg]
  bool dive = false;
  float slope = 0;      // to the aim point [deg]
};

// Dogfight hand-off: true when the dogfight flew this tick.
bool dogfight_hand_off(PilotState& state, const FlightState& f, const PilotContext& c,
                       std::vector<sim::ControlInput>& out);
// Pass set-up; the aim point of the flight while a pass runs.
std::optional<std::array<float, 2>> pass_setup(PilotState& state, const FlightState& f, const PilotContext& c);
// Target choice and the "no target" line.
void choose_air_target(PilotState& state, const FlightState& f, const PilotContext& c);
// The attack aim; `wanted` is the wanted height H, `flight_bearing` the bearing b.
AttackAim attack_aim(PilotState& state, const FlightState& f, const PilotContext& c, float flight_bearing,
                     float& wanted, std::vector<sim::ControlInput>& out);
bool bombing_run(const PilotState& state, const sim::SeatView& seat);

// The VTOL branch: true when it flew this tick.
bool vtol_branch(PilotState& state, const FlightState& f, const PilotContext& c,
                 std::vector<sim::ControlInput>& out);

}  // namespace pilot::detail
