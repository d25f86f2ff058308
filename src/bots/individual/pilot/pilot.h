// The pilot bodies: what a bot in the pilot seat of an aircraft keeps between ticks (PilotState), the flight
// picture of a tick, the order the moves step hands over, and the three bodies that fly planes, helicopters and
// airships by appending control inputs. A body reads the world only through the bot's view and probes; every
// value it appends is finite, and its lists live in the PilotState, so a flying bot's step allocates nothing.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "bots/api/views.h"
#include "bots/individual/pilot/combat.h"
#include "bots/individual/pilot/dogfight.h"
#include "bots/individual/random.h"
#include "sim/bot_controller.h"
#include "sim/bot_view.h"

namespace body {
struct BodyWorld;
}

namespace pilot {

using sim::Vec3;

inline constexpr uint64_t IN_YAW = 0;        // c_PIYaw
inline constexpr uint64_t IN_PITCH = 1;      // c_PIPitch
inline constexpr uint64_t IN_ROLL = 2;       // c_PIRoll
inline constexpr uint64_t IN_THROTTLE = 3;   // c_PIThrottle: also a VTOL plane's lift and a helicopter's collective
inline constexpr uint64_t IN_FIRE = 8;       // c_PIFire
inline constexpr uint64_t IN_ALT_FIRE = 23;  // c_PIAltFire

inline constexpr float LOWEST = -std::numeric_limits<float>::max();  // a height off the terrain
inline constexpr double NEVER = -std::numeric_limits<double>::max();  // a time before every tick

// The aircraft as the pilot sees it at the start of a tick. Angles in degrees, rates in degrees per second.
struct FlightState {
  Vec3 position{};
  Vec3 velocity{};
  float speed = 0;
  Vec3 forward{};
  Vec3 right{};
  Vec3 up{};
  float pitch = 0;       // asin of forward.y
  float roll = 0;        // atan2(right.y, up.y)
  float pitch_rate = 0;
  float roll_rate = 0;
  float ground = 0;      // the ground height under the aircraft (terrain or water, whichever is higher)
  float height = 0;      // above that ground
};

// The air tasks the moves step hands out.
struct PlanOver {};  // fly to the goal point and patrol it
struct PlanLand {};  // the goal point is a landing point
struct PlanPass {    // attack passes on a target point
  Vec3 target{};
  std::optional<uint64_t> weapon;
};
struct PlanEngage {  // air combat against one player
  sim::PlayerRow player;
};
using FlightPlan = std::variant<PlanOver, PlanLand, PlanPass, PlanEngage>;

struct FlightOrder {
  FlightPlan plan = PlanOver{};
  Vec3 goal{};
  bool hold = false;  // keep station over the aircraft's own position
};

// The steps of a vertical take-off.
struct ManRise {};  // rise straight up by the rise step
struct ManOut {     // slide along dir at hover height until open sky or for `until` metres; leg counts the slides
  std::array<float, 2> dir{};
  std::optional<float> until;
  uint8_t leg = 0;
};
struct ManClimb {  // climb clear of the terrain ahead, drifting along dir
  std::array<float, 2> dir{};
};
struct ManGo {};  // forward flight to build speed
struct ManHold {  // hover in place until the time
  double until = 0;
};
struct ManFailed {};  // the take-off is given up
using Manoeuvre = std::variant<ManRise, ManOut, ManClimb, ManGo, ManHold, ManFailed>;

struct VtolRun {
  std::optional<double> waiting_since;  // another aircraft blocks the slide since then
  Manoeuvre manoeuvre = ManRise{};
  float leg_x = 0;
  float leg_z = 0;
  double clock = 0;       // time of entry or of the last progress
  double next_check = 0;  // every 0.25 s
  float start_y = 0;
  float rise_step = 0;
  float progress = 0;     // along dir [m]
  float hover_floor = 0;
  float clearance = 0;
  float extra_climb = 0;
  uint8_t attempts = 0;
};

enum class PassTag : uint32_t { Out = 0, In = 1, None = 2 };

struct PassRecord {
  double run_start = 0;
  double drop_time = NEVER;
  Vec3 target{};
  float best_miss = std::numeric_limits<float>::max();
  PassTag leg = PassTag::None;
  std::array<float, 2> dir{};  // the run-in direction of leg Out
  bool lined_up = false;
};

struct Memory {  // attitude or heading at a time
  bool valid = false;
  double time = 0;
  float a = 0;
  float b = 0;
};

struct TargetTrack {
  bool valid = false;
  sim::PlayerRow player;
  Vec3 last{};
  double time = 0;
};

struct HoverRecord {
  double next_check = 0;
  float wanted = 0;
  float floor_below = 0;
  bool hanging = false;
  bool blocked = false;
};

struct PilotState {
  Memory attitude;                           // pitch (a) and roll (b)
  std::optional<double> stuck_since;         // on the ground below 2 m/s since
  std::optional<std::pair<double, float>> steer_sample;  // time, heading error [deg]
  std::optional<uint64_t> goal_flag;         // flag index
  Memory heading;                            // heading (a)
  TargetTrack track;
  AirLock lock;
  Dogfight dogfight;
  std::optional<VtolRun> vtol;
  std::optional<FlightOrder> order;
  PassRecord pass;
  HoverRecord hover;
  double dive_after = 0;
  double fire_until = 0;
  double next_steer = 0;
  double next_obstacle = 0;
  double alt_ready = 0;
  double goal_expiry = 0;
  std::array<uint64_t, 6> dogfight_block{~0ull, ~0ull, ~0ull, ~0ull, ~0ull, ~0ull};
  double next_trace = NEVER;
  std::optional<std::array<float, 2>> takeoff;   // the take-off heading
  std::optional<std::array<float, 2>> override_goal;
  float steer_sign = 1.0f;
  Vec3 target_velocity{};
  bool flying = false;
  bool obstacle = false;
  bool order_given = false;
  bool dogfight_allowed = false;
  bool airship_mode = false;
  bool vtol_allowed = false;

  // Lists refilled each time they are asked for, kept so that their room stays.
  std::vector<bot_api::FlagView> flags;
  std::vector<sim::PlayerView> candidates;
  std::vector<bot_api::SoldierView> objects;
  bool trace_due = false;  // this tick may print the periodic lines
};

// Everything a body is handed besides its state and output.
struct PilotContext {
  const sim::BotView& view;
  const sim::SeatView& seat;
  std::span<const sim::PlayerView> players;
  life::RandomStream& random;
  Combat& combat;
  uint64_t player = 0;  // the bot's player index
};

// The bot's state as when it is on foot again after riding.
void reset(PilotState& state);

FlightState flight_state(PilotState& state, const sim::BotView& view, const sim::SeatView& seat);
// The ground point to fly to, from the aircraft's (x, z) and its horizontal nose.
std::array<float, 2> goal(PilotState& state, const sim::BotView& view, life::RandomStream& random,
                          std::array<float, 2> position, std::array<float, 2> direction);
uint64_t nearest_flag(std::span<const uint64_t> candidates, uint64_t first, std::optional<uint64_t> previous,
                      std::span<const bot_api::FlagView> flags, std::array<float, 2> position);

// Planes (and airships outside airship mode): true when the bot should leave the aircraft.
bool fly(PilotState& state, const sim::BotView& view, const sim::SeatView& seat, std::vector<sim::ControlInput>& out,
         std::span<const sim::PlayerView> players, life::RandomStream& random, Combat& combat,
         const body::BodyWorld& world, uint64_t player);
void fly_helicopter(PilotState& state, const sim::BotView& view, const sim::SeatView& seat,
                    std::vector<sim::ControlInput>& out, std::span<const sim::PlayerView> players,
                    life::RandomStream& random, Combat& combat, uint64_t player);
void fly_airship(PilotState& state, const sim::BotView& view, const sim::SeatView& seat,
                 std::vector<sim::ControlInput>& out, life::RandomStream& random, uint64_t player);

// The next step of a vertical take-off out from where the aircraft hangs at height `height`; counts an attempt.
Manoeuvre plan_out(PilotState& state, const sim::BotView& view, const sim::SeatView& seat, float height, uint8_t leg,
                   uint8_t& attempts);
// Pitch and roll that bring the horizontal velocity to `speed` along `direction` while hovering.
void hover_attitude(Vec3 forward, Vec3 right, Vec3 velocity, float lift, float pitch, float pitch_rate, float roll,
                    float roll_rate, std::array<float, 2> direction, float speed, std::vector<sim::ControlInput>& out);
// The "go" event line of a vertical take-off.
void vtol_note(const sim::BotView& view, const sim::SeatView& seat, uint64_t player, float height, float speed);

}  // namespace pilot
